// RowListModel over a stream provider, checked by QAbstractItemModelTester,
// and the AsyncView that follows it.
#include "core/localization/app_translations.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/row_list_model.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace dovrenta {
namespace {

struct Item {
    QString id;
    QString name;

    bool operator==(const Item&) const = default;
};

const StreamProvider<std::vector<Item>> itemsProvider { [](Ref&) { return Stream<std::vector<Item>>(); } };

// "a b c" -> items a, b and c named after their ids; "a=x" names a "x".
std::vector<Item> items(const char* text)
{
    std::vector<Item> result;
    for (const QString& word : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts)) {
        const QStringList fields = word.split(u'=');
        result.push_back({ fields[0], fields.value(1, fields[0]) });
    }
    return result;
}

class RowListModelTest : public ::testing::Test {
protected:
    // Every run of the provider hands out a new stream in the test's hands.
    ProviderContainer container { { itemsProvider.overrideWith([this](Ref&) {
        sources.emplace_back();
        return sources.back().stream();
    }) } };
    std::vector<StreamController<std::vector<Item>>> sources;
    RowListModel<Item> model { container, itemsProvider, [](const Item& item) { return item.id; },
        [](const Item& item, int role) {
            return role == Qt::DisplayRole ? QVariant(item.name) : QVariant();
        } };
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };

    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row) {
            names.append(model.data(model.index(row), Qt::DisplayRole).toString());
        }
        return names;
    }
};

TEST_F(RowListModelTest, NewRowsAreAppliedByKeyWithInsertsMovesRemovalsAndChangesButNeverAReset)
{
    EXPECT_EQ(model.status(), RowListModelBase::Status::loading);
    const struct {
        const char* rows;
        const char* shown;
        int inserted;
        int removed;
        int moved;
        int changed;
    } steps[] = {
        { "a b c d", "a b c d", 4, 0, 0, 0 },
        { "d b e a=x", "d b e x", 1, 1, 2, 1 },
        { "d b e a=x", "d b e x", 0, 0, 0, 0 },
        { "d b e a=y", "d b e y", 0, 0, 0, 1 },
        { "a=y", "y", 0, 3, 0, 0 },
        { "", "", 0, 1, 0, 0 },
        { "f g f", "f g f", 3, 0, 0, 0 },
        { "g", "g", 0, 2, 0, 0 },
    };
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.rows);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        sources.back().add(items(step.rows));
        EXPECT_EQ(shown().join(u' '), QString::fromLatin1(step.shown));
        EXPECT_EQ(inserted.size(), step.inserted);
        EXPECT_EQ(removed.size(), step.removed);
        EXPECT_EQ(moved.size(), step.moved);
        EXPECT_EQ(changed.size(), step.changed);
        EXPECT_EQ(model.status(), RowListModelBase::Status::ready);
    }
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(RowListModelTest, AMovedRowKeepsItsPersistentIndexAndAFailureKeepsTheRowsUntilAReload)
{
    sources.back().add(items("a b c"));
    const QPersistentModelIndex c(model.index(2));
    sources.back().add(items("c a b"));
    EXPECT_EQ(c.row(), 0);
    EXPECT_EQ(model.rowAt(c.row()).id, u"c");

    sources.back().addError(std::runtime_error("Could not connect."));
    EXPECT_EQ(model.status(), RowListModelBase::Status::failed);
    EXPECT_EQ(model.errorMessage(), u"Could not connect.");
    EXPECT_EQ(shown(), (QStringList { u"c"_qs, u"a"_qs, u"b"_qs }));

    model.reload();
    ASSERT_EQ(sources.size(), 2u);
    sources.back().add(items("a"));
    EXPECT_EQ(model.status(), RowListModelBase::Status::ready);
    EXPECT_EQ(shown(), QStringList { u"a"_qs });
}

TEST_F(RowListModelTest, AnAsyncViewShowsLoadingTheFailureWithRetryTheEmptyStateAndTheRows)
{
    auto* list = new QListView;
    list->setModel(&model);
    auto* empty = new QLabel(u"No items"_qs);
    AsyncView view(AppTranslations(u"en"_qs), list, empty);
    view.follow(model);
    EXPECT_EQ(view.state(), AsyncView::State::loading);

    sources.back().addError(std::runtime_error("Could not connect."));
    EXPECT_EQ(view.state(), AsyncView::State::error);
    EXPECT_EQ(view.errorLabel()->text(), u"Could not connect.");
    EXPECT_EQ(view.retryButton()->text(), u"Retry");
    view.retryButton()->click();
    ASSERT_EQ(sources.size(), 2u) << "Retry loads the rows again";
    EXPECT_EQ(view.state(), AsyncView::State::loading);

    sources.back().add({});
    EXPECT_EQ(view.state(), AsyncView::State::empty);
    EXPECT_EQ(view.currentWidget(), empty);
    sources.back().add(items("a b"));
    EXPECT_EQ(view.state(), AsyncView::State::content);
    EXPECT_EQ(view.currentWidget(), list);
    sources.back().add({});
    EXPECT_EQ(view.state(), AsyncView::State::empty);
}

} // namespace
} // namespace dovrenta
