#include "features/help/presentation/help_article_view.h"

#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/circle_label.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/themed_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace dovrenta {

namespace {

constexpr int tagChips = 4;

QLabel* wrapped(const QString& text, TextStyle style, TextTone tone = TextTone::normal)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextStyle(label, style, tone);
    return label;
}

// An icon before a wrapped text, as in bullets and step outcomes.
QWidget* iconLine(
    AppIcon icon, QColor ThemeColors::*role, const QString& text, TextTone tone = TextTone::normal)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ThemeMetrics::spacing);
    row->addWidget(new ThemedIcon(icon, 18, role), 0, Qt::AlignTop);
    row->addWidget(wrapped(text, TextStyle::bodyMedium, tone), 1);
    return line;
}

QPushButton* chip(const QString& text, std::optional<AppIcon> icon = std::nullopt)
{
    auto* chip = new QPushButton(text);
    setButtonStyle(chip, ButtonStyle::chip);
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (icon) {
        chip->setIcon(AppIcons::icon(*icon, &ThemeColors::primary));
    }
    return chip;
}

QLabel* heading(const QString& text)
{
    QLabel* label = wrapped(text, TextStyle::titleMedium);
    label->setContentsMargins(0, ThemeMetrics::spacing, 0, 0);
    return label;
}

// A related article: its icon, title and summary; a press or Enter opens it.
class RelatedArticleRow : public QFrame {
public:
    RelatedArticleRow(const QString& title, const QString& summary, std::function<void()> open)
        : open_(std::move(open))
    {
        setObjectName(QStringLiteral("helpRelatedArticle"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(
            ThemeMetrics::spacing, ThemeMetrics::spacing, ThemeMetrics::spacing, ThemeMetrics::spacing);
        row->setSpacing(12);
        row->addWidget(new ThemedIcon(AppIcon::article, 20, &ThemeColors::primary), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* titleLabel = wrapped(title, TextStyle::titleSmall);
        QLabel* summaryLabel = wrapped(summary, TextStyle::bodySmall, TextTone::variant);
        for (QLabel* label : { titleLabel, summaryLabel }) {
            label->setTextInteractionFlags(Qt::NoTextInteraction);
            texts->addWidget(label);
        }
        row->addLayout(texts, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (rect().contains(event->position().toPoint())) {
            open_();
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space) {
            open_();
            return;
        }
        QFrame::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        if (hasFocus() || underMouse()) {
            const ThemeColors& colors = ThemeColors::of(this);
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor fill = colors.onSurface;
            fill.setAlphaF(hasFocus() ? 0.12f : 0.06f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(rect(), ThemeMetrics::iconBoxRadius, ThemeMetrics::iconBoxRadius);
        }
        QFrame::paintEvent(event);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    std::function<void()> open_;
};

} // namespace

HelpArticleView::HelpArticleView(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("helpArticlePane"));
    // The content is sized here: as wide as the viewport and as tall as its
    // wrapped texts need at that width.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QVBoxLayout* HelpArticleView::newContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("helpArticleContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ThemeMetrics::cardPadding, ThemeMetrics::cardPadding,
        ThemeMetrics::cardPadding, ThemeMetrics::cardPadding);
    column->setSpacing(ThemeMetrics::spacing);
    return column;
}

void HelpArticleView::setContent(QVBoxLayout* column)
{
    QWidget* content = column->parentWidget();
    // The old content may be the sender of the press that led here.
    if (QWidget* old = takeWidget()) {
        old->deleteLater();
    }
    // The content goes in filled: parts added to a widget already on screen
    // would show only on a later pass of the event loop, and until then the
    // pane would stand empty, sized without them.
    setWidget(content);
    content->installEventFilter(this);
    fitContent();
}

void HelpArticleView::fitContent()
{
    if (QWidget* content = widget()) {
        const int width = viewport()->width();
        const int needed
            = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        content->resize(width, std::max(needed, viewport()->height()));
    }
}

void HelpArticleView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitContent();
}

bool HelpArticleView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fitContent();
    }
    return QScrollArea::eventFilter(watched, event);
}

void HelpArticleView::showPlaceholder(QWidget* placeholder)
{
    QVBoxLayout* column = newContent();
    column->addStretch(1);
    column->addWidget(placeholder);
    column->addStretch(2);
    setContent(column);
}

void HelpArticleView::showArticle(const HelpArticle& article, const HelpDocsCatalog& visible,
    const HelpAccessFilter& filter, const HelpTexts& texts)
{
    QVBoxLayout* column = newContent();
    addChips(column, article, visible, texts);
    QLabel* title = wrapped(texts.title(article), TextStyle::titleLarge);
    title->setObjectName(QStringLiteral("helpArticleTitle"));
    column->addWidget(title);
    column->addWidget(wrapped(texts.summary(article), TextStyle::bodyMedium, TextTone::variant));
    if (const QString body = texts.body(article); !body.isEmpty()) {
        column->addWidget(wrapped(body, TextStyle::bodyLarge));
    }
    if (filter.hasLimitedAccess(article)) {
        QWidget* note = iconLine(AppIcon::lock, &ThemeColors::onSurfaceVariant,
            texts.t(
                "help.access.limited_note", "Some actions in this workflow are not available to your role."),
            TextTone::variant);
        note->setObjectName(QStringLiteral("helpLimitedAccess"));
        column->addWidget(note);
    }
    addSteps(column, article, filter, texts);
    if (!article.notes.isEmpty()) {
        column->addWidget(heading(texts.t("help.notes", "Notes")));
        for (int index = 0; index < article.notes.size(); ++index) {
            column->addWidget(iconLine(AppIcon::info, &ThemeColors::primary,
                texts.t(article.noteKey(index), article.notes.at(index))));
        }
    }
    addActions(column, article, filter, texts);
    addRelatedHelp(column, article, visible, texts);
    column->addStretch(1);
    setContent(column);
}

void HelpArticleView::addChips(
    QVBoxLayout* column, const HelpArticle& article, const HelpDocsCatalog& visible, const HelpTexts& texts)
{
    auto* row = new FlowLayout(nullptr, ThemeMetrics::spacing);
    row->addWidget(chip(texts.typeLabel(article.type), helpArticleTypeIcon(article.type)));
    if (const HelpCategory* category = visible.categoryById(article.categoryId)) {
        row->addWidget(chip(texts.label(*category)));
    }
    for (const QString& tag : article.tags.mid(0, tagChips)) {
        row->addWidget(chip(tag));
    }
    column->addLayout(row);
}

void HelpArticleView::addSteps(
    QVBoxLayout* column, const HelpArticle& article, const HelpAccessFilter& filter, const HelpTexts& texts)
{
    bool headed = false;
    for (int index = 0; index < article.steps.size(); ++index) {
        const HelpTutorialStep& step = article.steps.at(index);
        if (!filter.canShowStep(step)) {
            continue;
        }
        if (!headed) {
            column->addWidget(
                heading(article.type == HelpArticleType::tutorial ? texts.t("help.steps", "Steps")
                                                                  : texts.t("help.workflow", "Workflow")));
            headed = true;
        }
        auto* tile = new QFrame;
        tile->setObjectName(QStringLiteral("helpStep"));
        setCardStyle(tile);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        row->addWidget(new CircleLabel(QString::number(index + 1), 28, 13, QFont::Bold), 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(4);
        lines->addWidget(wrapped(
            texts.t(HelpTutorialStep::titleKey(article.id, index), step.title), TextStyle::titleSmall));
        if (const QString body = texts.t(HelpTutorialStep::bodyKey(article.id, index), step.body);
            !body.isEmpty()) {
            lines->addWidget(wrapped(body, TextStyle::bodyMedium));
        }
        if (step.expectedOutcome) {
            lines->addWidget(iconLine(AppIcon::check, &ThemeColors::primary,
                texts.t(HelpTutorialStep::expectedOutcomeKey(article.id, index), *step.expectedOutcome)));
        }
        if (step.warning) {
            lines->addWidget(iconLine(AppIcon::warning, &ThemeColors::error,
                texts.t(HelpTutorialStep::warningKey(article.id, index), *step.warning)));
        }
        row->addLayout(lines, 1);
        column->addWidget(tile);
    }
}

void HelpArticleView::addActions(
    QVBoxLayout* column, const HelpArticle& article, const HelpAccessFilter& filter, const HelpTexts& texts)
{
    bool headed = false;
    for (int index = 0; index < article.actions.size(); ++index) {
        const HelpRelatedAction& action = article.actions.at(index);
        if (!filter.canShowAction(action)) {
            continue;
        }
        if (!headed) {
            column->addWidget(heading(texts.t("help.related_actions", "Related actions")));
            headed = true;
        }
        auto* button = new QPushButton(texts.t(article.actionLabelKey(index), action.label));
        button->setObjectName(QStringLiteral("helpAction"));
        setButtonStyle(button, ButtonStyle::outlined);
        button->setIcon(
            AppIcons::icon(action.articleId ? AppIcon::article : AppIcon::openInNew, &ThemeColors::primary));
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (action.articleId) {
                Q_EMIT articleRequested(*action.articleId);
            } else if (action.routeName) {
                Q_EMIT routeRequested(*action.routeName);
            }
        });
        column->addWidget(button);
    }
}

void HelpArticleView::addRelatedHelp(
    QVBoxLayout* column, const HelpArticle& article, const HelpDocsCatalog& visible, const HelpTexts& texts)
{
    if (article.relatedArticleIds.isEmpty()) {
        return;
    }
    column->addWidget(heading(texts.t("help.related_help", "Related help")));
    for (const QString& id : article.relatedArticleIds) {
        if (const HelpArticle* related = visible.articleById(id)) {
            column->addWidget(new RelatedArticleRow(
                texts.title(*related), texts.summary(*related), [this, id] { Q_EMIT articleRequested(id); }));
        }
    }
}

} // namespace dovrenta

#include "moc_help_article_view.cpp"
