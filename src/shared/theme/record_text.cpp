#include "shared/theme/record_text.h"

#include "shared/theme/app_theme.h"

#include <QLabel>
#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace dovrenta {

void showRecordText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    setFontForText(label, text);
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
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace dovrenta
