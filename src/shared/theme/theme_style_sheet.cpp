#include "shared/theme/theme_style_sheet.h"

#include "shared/theme/theme_colors.h"

#include <QHash>
#include <QRegularExpression>

namespace dovrenta {

namespace {

// `${role}` stands for a colour role, `${role@N}` for the role at N % opacity.
constexpr auto styleTemplate = R"qss(
QDialog, QMessageBox, QInputDialog { background: ${sheet}; }
QDialog[dvSurface="dialog"] { background: transparent; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }

QLabel[dvText="headline"] { font-size: 28px; font-weight: 800; }
QLabel[dvText="headlineSmall"] { font-size: 24px; font-weight: 800; }
QLabel[dvText="titleLarge"] { font-size: 20px; font-weight: 800; }
QLabel[dvText="titleMedium"] { font-size: 16px; font-weight: 700; }
QLabel[dvText="titleSmall"] { font-size: 14px; font-weight: 700; }
QLabel[dvText="bodyLarge"] { font-size: 16px; }
QLabel[dvText="bodyMedium"] { font-size: 14px; }
QLabel[dvText="bodySmall"] { font-size: 12px; }
QLabel[dvText="labelLarge"] { font-size: 14px; font-weight: 700; }
QLabel[dvTone="normal"] { color: ${onSurface}; }
QLabel[dvTone="variant"] { color: ${onSurfaceVariant}; }
QLabel[dvTone="primary"] { color: ${primary}; }
QLabel[dvTone="error"] { color: ${error}; }
QLabel:disabled { color: ${onSurface@38}; }

QFrame[dvSurface="card"] {
    background: ${card}; border: 1px solid ${outlineVariant}; border-radius: 18px;
}

QPushButton {
    min-height: 44px; padding: 0px 20px; border-radius: 14px; font-size: 14px; font-weight: 700;
    background: transparent; color: ${primary}; border: 1px solid ${outline};
}
QPushButton:hover { background: ${primary@8}; }
QPushButton:pressed { background: ${primary@12}; }
QPushButton:focus { border: 2px solid ${primary}; padding: 0px 19px; }
QPushButton:disabled { color: ${onSurface@38}; border-color: ${onSurface@12}; }
QPushButton[dvButton="filled"] {
    min-height: 46px; background: ${primary}; color: ${onPrimary}; border: 1px solid ${primary};
}
QPushButton[dvButton="filled"]:hover { background: ${primaryHover}; border-color: ${primaryHover}; }
QPushButton[dvButton="filled"]:pressed { background: ${primaryPressed}; border-color: ${primaryPressed}; }
/* A filled button keeps its edge; its ring is drawn inside it, in the colour of its label (AppStyle). */
QPushButton[dvButton="filled"]:focus { border: 1px solid ${primary}; padding: 0px 20px; }
QPushButton[dvButton="filled"]:disabled, QPushButton[dvButton="tonal"]:disabled {
    background: ${onSurface@12}; border-color: transparent; color: ${onSurface@38};
}
QPushButton[dvButton="tonal"] {
    min-height: 46px; background: ${secondaryContainer}; color: ${onSecondaryContainer};
    border: 1px solid ${secondaryContainer};
}
QPushButton[dvButton="tonal"]:hover { background: ${secondaryContainerHover}; }
QPushButton[dvButton="tonal"]:pressed { background: ${secondaryContainerPressed}; }
QPushButton[dvButton="tonal"]:focus { border: 2px solid ${onSecondaryContainer}; padding: 0px 19px; }
QPushButton[dvButton="text"] {
    min-height: 38px; padding: 0px 12px; border: 1px solid transparent; border-radius: 20px;
}
QPushButton[dvButton="text"]:focus { border: 2px solid ${primary}; padding: 0px 11px; }
QPushButton[dvButton="text"]:disabled { border-color: transparent; }
QPushButton[dvButton="chip"] {
    min-height: 30px; padding: 0px 14px; border-radius: 16px; font-size: 13px; font-weight: 600;
    color: ${onSurfaceVariant}; border: 1px solid ${outlineVariant}; background: transparent;
}
QPushButton[dvButton="chip"]:hover { background: ${onSurface@8}; }
QPushButton[dvButton="chip"]:pressed { background: ${onSurface@12}; }
QPushButton[dvButton="chip"]:focus { border: 2px solid ${primary}; padding: 0px 13px; }
QPushButton[dvButton="chip"]:disabled { color: ${onSurface@38}; border-color: ${onSurface@12}; }
QPushButton[dvButton="chip"]:checked {
    background: ${secondaryContainer}; color: ${onSecondaryContainer}; border-color: ${secondaryContainer};
}

QToolButton {
    background: transparent; border: 1px solid transparent; border-radius: 20px; padding: 7px;
    color: ${onSurfaceVariant};
}
QToolButton:hover { background: ${onSurface@8}; }
QToolButton:pressed { background: ${onSurface@12}; }
QToolButton:checked { background: ${primaryContainer}; color: ${onPrimaryContainer}; }
QToolButton:focus { border: 2px solid ${primary}; padding: 6px; }
QToolButton:checked:focus { border-color: ${onPrimaryContainer}; }
QToolButton::menu-indicator { image: none; width: 0px; }

QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox {
    background: ${field}; color: ${onSurface}; border: 1px solid ${outline}; border-radius: 14px;
    padding: 10px 14px; font-size: 14px;
    selection-background-color: ${primary}; selection-color: ${onPrimary};
}
QLineEdit, QAbstractSpinBox { min-height: 24px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus {
    border: 2px solid ${primary}; padding: 9px 13px;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled {
    border-color: ${outlineVariant}; color: ${onSurface@38};
}
/* Combo boxes are drawn by the application style like the fields above. */
QComboBox QLineEdit, QComboBox QLineEdit:focus { background: transparent; border: none; padding: 0px; }
QComboBox QAbstractItemView {
    background: ${sheet}; border: 1px solid ${outlineVariant}; border-radius: 8px; padding: 4px;
    selection-background-color: ${primaryContainer}; selection-color: ${onPrimaryContainer};
}
/* Number fields step with the keyboard and the wheel, like the other fields. */
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { border: none; width: 0px; }

QCheckBox, QRadioButton {
    spacing: 10px; color: ${onSurface}; font-size: 14px;
    border: 2px solid transparent; border-radius: 8px; padding: 2px 6px;
}
QCheckBox:hover, QRadioButton:hover { background: ${onSurface@8}; }
QCheckBox:focus, QRadioButton:focus { border-color: ${primary}; }
QCheckBox:disabled, QRadioButton:disabled { color: ${onSurface@38}; }

QMenu {
    background: ${sheet}; color: ${onSurface}; border: 1px solid ${outlineVariant}; padding: 6px;
}
QMenu::item { padding: 9px 24px 9px 12px; border-radius: 8px; font-size: 14px; }
QMenu::item:selected { background: ${onSurface@8}; }
QMenu::item:disabled { color: ${onSurface@38}; }
QMenu::separator { height: 1px; background: ${outlineVariant}; margin: 6px 8px; }
QMenu::icon { padding-left: 8px; }

QToolTip {
    background: ${inverseSurface}; color: ${onInverseSurface}; border: none; padding: 6px 8px;
    font-size: 12px;
}

QAbstractItemView {
    background: ${card}; alternate-background-color: ${surfaceContainerLowest};
    border: 1px solid ${outlineVariant}; border-radius: 12px; outline: none;
    selection-background-color: ${primaryContainer}; selection-color: ${onPrimaryContainer};
}
QAbstractItemView:focus { border: 1px solid ${primary}; }
QAbstractItemView::item { padding: 6px; }
QAbstractItemView::item:hover { background: ${onSurface@8}; }
QAbstractItemView::item:selected { background: ${primaryContainer}; color: ${onPrimaryContainer}; }
QHeaderView { background: transparent; border: none; }
QHeaderView::section {
    background: ${surfaceContainer}; color: ${onSurfaceVariant}; border: none;
    border-bottom: 1px solid ${outlineVariant}; padding: 8px 10px; font-weight: 700;
}
QTableView { gridline-color: ${outlineVariant}; }
QTableCornerButton::section { background: ${surfaceContainer}; border: none; }

QTabWidget::pane { border: none; }
QTabBar { qproperty-drawBase: 0; }
QTabBar::tab {
    background: transparent; color: ${onSurfaceVariant}; padding: 10px 16px; font-weight: 600;
    border: none; border-bottom: 2px solid transparent;
}
QTabBar::tab:hover { color: ${onSurface}; background: ${onSurface@8}; }
QTabBar::tab:selected { color: ${primary}; border-bottom-color: ${primary}; }
QTabBar:focus { border: 1px solid ${primary}; border-radius: 8px; }

QProgressBar {
    background: ${surfaceContainerHighest}; border: none; border-radius: 3px; max-height: 6px;
    text-align: center; color: transparent;
}
QProgressBar::chunk { background: ${primary}; border-radius: 3px; }

QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; }
QScrollBar::handle { background: ${outlineVariant}; border-radius: 4px; }
QScrollBar::handle:hover { background: ${outline}; }
QScrollBar::handle:vertical { min-height: 32px; margin: 0px 2px; }
QScrollBar::handle:horizontal { min-width: 32px; margin: 2px 0px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QScrollBar#railScrollBar:vertical { width: 6px; }
QScrollBar#railScrollBar::handle:vertical { margin: 0px; border-radius: 3px; }

QFrame[frameShape="4"], QFrame[frameShape="5"] { color: ${outlineVariant}; }
)qss";

QColor blend(const QColor& base, const QColor& over, double amount)
{
    const auto mix = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(
        mix(base.red(), over.red()), mix(base.green(), over.green()), mix(base.blue(), over.blue()));
}

QString cssColor(const QColor& color, int opacityPercent)
{
    if (opacityPercent >= 100) {
        return color.name(QColor::HexRgb);
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(255.0 * opacityPercent / 100.0));
}

QHash<QString, QColor> colorRoles(const ThemeColors& c)
{
    return {
        { QStringLiteral("primary"), c.primary },
        { QStringLiteral("onPrimary"), c.onPrimary },
        { QStringLiteral("primaryContainer"), c.primaryContainer },
        { QStringLiteral("onPrimaryContainer"), c.onPrimaryContainer },
        { QStringLiteral("primaryHover"), blend(c.primary, c.onPrimary, 0.08) },
        { QStringLiteral("primaryPressed"), blend(c.primary, c.onPrimary, 0.12) },
        { QStringLiteral("secondaryContainer"), c.secondaryContainer },
        { QStringLiteral("onSecondaryContainer"), c.onSecondaryContainer },
        { QStringLiteral("secondaryContainerHover"),
            blend(c.secondaryContainer, c.onSecondaryContainer, 0.08) },
        { QStringLiteral("secondaryContainerPressed"),
            blend(c.secondaryContainer, c.onSecondaryContainer, 0.12) },
        { QStringLiteral("surfaceContainerLowest"), c.surfaceContainerLowest },
        { QStringLiteral("surfaceContainer"), c.surfaceContainer },
        { QStringLiteral("surfaceContainerHighest"), c.surfaceContainerHighest },
        { QStringLiteral("onSurface"), c.onSurface },
        { QStringLiteral("onSurfaceVariant"), c.onSurfaceVariant },
        { QStringLiteral("outline"), c.outline },
        { QStringLiteral("outlineVariant"), c.outlineVariant },
        { QStringLiteral("inverseSurface"), c.inverseSurface },
        { QStringLiteral("onInverseSurface"), c.onInverseSurface },
        { QStringLiteral("error"), c.error },
        { QStringLiteral("card"), c.card },
        { QStringLiteral("sheet"), c.sheet },
        { QStringLiteral("field"), c.field },
    };
}

} // namespace

QString themeStyleSheet(const ThemeColors& colors)
{
    static const QRegularExpression token(QStringLiteral(R"(\$\{(\w+)(?:@(\d+))?\})"));
    const QHash<QString, QColor> roles = colorRoles(colors);
    const QString source = QString::fromUtf8(styleTemplate);

    QString sheet;
    sheet.reserve(source.size() + source.size() / 4);
    qsizetype copied = 0;
    for (auto it = token.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sheet += QStringView(source).mid(copied, match.capturedStart() - copied);
        const QColor color = roles.value(match.captured(1));
        Q_ASSERT_X(color.isValid(), "themeStyleSheet", "unknown colour role in the stylesheet");
        const int opacity = match.hasCaptured(2) ? match.captured(2).toInt() : 100;
        sheet += cssColor(color, opacity);
        copied = match.capturedEnd();
    }
    sheet += QStringView(source).mid(copied);
    return sheet;
}

} // namespace dovrenta
