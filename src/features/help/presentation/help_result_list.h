#pragma once

#include "features/help/data/help_search.h"
#include "features/help/presentation/help_texts.h"

#include <QListView>

class QStandardItemModel;

namespace dovrenta {

// The ranked results of the help browser: one row per article with the
// type's icon, the title in bold and "category - summary", at most two lines
// each, thin dividers between rows; the shown article's row is highlighted.
class HelpResultList : public QListView {
    Q_OBJECT

public:
    enum Role { subtitleRole = Qt::UserRole + 1, articleIdRole };

    explicit HelpResultList(QWidget* parent = nullptr);

    void showResults(const QList<HelpSearchResult>& results, const HelpDocsCatalog& visible,
        const std::optional<QString>& shownArticleId, const HelpTexts& texts);

Q_SIGNALS:
    void articleChosen(const QString& articleId);

private:
    struct Row {
        QString id;
        HelpArticleType type;
        QString title;
        QString subtitle;
        bool operator==(const Row&) const = default;
    };

    QStandardItemModel* model_;
    QList<Row> rows_;
};

} // namespace dovrenta
