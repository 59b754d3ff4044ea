#pragma once

#include "features/help/data/help_access_filter.h"
#include "features/help/presentation/help_texts.h"

#include <QScrollArea>

class QVBoxLayout;

namespace dovrenta {

// The article pane of the help browser: chips, title, summary and body, the
// note on limited access, the steps and notes, the related actions and the
// related articles, scrolling in a card.
class HelpArticleView : public QScrollArea {
    Q_OBJECT

public:
    explicit HelpArticleView(QWidget* parent = nullptr);

    // Shows `article` of `visible` (the catalogue this user may see).
    void showArticle(const HelpArticle& article, const HelpDocsCatalog& visible,
        const HelpAccessFilter& filter, const HelpTexts& texts);
    // Shows `placeholder` in place of an article.
    void showPlaceholder(QWidget* placeholder);

Q_SIGNALS:
    void articleRequested(const QString& articleId);
    void routeRequested(const QString& routeName);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A new content column, out of the pane until setContent() puts it in.
    QVBoxLayout* newContent();
    void setContent(QVBoxLayout* column);
    void fitContent();
    void addChips(QVBoxLayout* column, const HelpArticle& article, const HelpDocsCatalog& visible,
        const HelpTexts& texts);
    void addSteps(QVBoxLayout* column, const HelpArticle& article, const HelpAccessFilter& filter,
        const HelpTexts& texts);
    void addActions(QVBoxLayout* column, const HelpArticle& article, const HelpAccessFilter& filter,
        const HelpTexts& texts);
    void addRelatedHelp(QVBoxLayout* column, const HelpArticle& article, const HelpDocsCatalog& visible,
        const HelpTexts& texts);
};

} // namespace dovrenta
