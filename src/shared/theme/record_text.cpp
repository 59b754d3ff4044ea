#include "shared/theme/record_text.h"

#include "shared/theme/app_theme.h"

#include <QLabel>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>

namespace dovrenta {

QString withoutBidiOverrides(const QString& text)
{
    const auto isOverride = [](QChar c) {
        return (c.unicode() >= 0x202A && c.unicode() <= 0x202E)
            || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
    };
    if (std::none_of(text.cbegin(), text.cend(), isOverride)) {
        return text;
    }
    QString shown = text;
    std::replace_if(shown.begin(), shown.end(), isOverride, QChar(QChar::ReplacementCharacter));
    return shown;
}

void showRecordText(QLabel* label, const QString& text)
{
    const QString shown = withoutBidiOverrides(text);
    label->setTextFormat(Qt::PlainText);
    label->setText(shown);
    setFontForText(label, shown);
}

QString initialOf(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

QString plainToolTip(const QString& text)
{
    // What Qt would show as plain text anyway stays as it is, so that the
    // tooltip still reads as its text (accessible names are made from it).
    const QString shown = withoutBidiOverrides(text);
    return Qt::mightBeRichText(shown) ? Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal) : shown;
}

} // namespace dovrenta
