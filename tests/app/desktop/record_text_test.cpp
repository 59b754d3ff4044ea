// Names from records shown as they are written: a name that looks like markup,
// an entity or a placeholder is neither rendered as rich text (nor are the
// local pictures it names read) by any widget or printed document that shows
// record text.
#include "core/api/http_client.h"
#include "core/localization/app_translations.h"
#include "features/auth/data/app_user.h"
#include "features/catalogue/presentation/catalog_image_cache.h"
#include "features/catalogue/presentation/catalogue_entries_model.h"
#include "features/catalogue/presentation/catalogue_entry_delegate.h"
#include "features/customers/presentation/customer_list_view.h"
#include "features/kitchen/presentation/kot_ticket_card.h"
#include "features/orders/presentation/order_card.h"
#include "features/pos/presentation/pos_cart_lines.h"
#include "features/printing/application/print_documents.h"
#include "features/tables/presentation/table_status_card.h"
#include "painted_texts.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/record_text.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/queued_writes_texts.h"
#include "shared/widgets/role_navigation_rail.h"
#include "shared/widgets/sheet_parts.h"
#include "shown_texts.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace dovrenta {
namespace {

// Whether a file is opened while it lives (inotify).
class FileOpenWatch {
public:
    explicit FileOpenWatch(const QString& path)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0) {
            inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN);
        }
    }
    ~FileOpenWatch()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    bool watching() const { return fd_ >= 0; }
    // Whether the file was opened since the last call.
    bool opened() const
    {
        alignas(inotify_event) char events[4096];
        bool any = false;
        while (read(fd_, events, sizeof events) > 0) {
            any = true;
        }
        return any;
    }

private:
    int fd_;
};

// What a tooltip shows: Qt renders one that looks like markup as rich text.
QString shownToolTip(const QString& tip)
{
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

class RecordTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        picture_ = folder_.filePath(QStringLiteral("picture.png"));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(picture_));
    }

    // The names a member can give a customer, a table, a dish or themself.
    QStringList hostileNames() const
    {
        return { QStringLiteral("<b>x</b>"), QStringLiteral("<img src=\"file://%1\">ZeroCust").arg(picture_),
            QStringLiteral("&lt;"), QStringLiteral("%1") };
    }

    QTemporaryDir folder_;
    QString picture_;
};

// A widget that shows record text, built around `name`.
struct RecordWidget {
    const char* widget;
    std::function<std::unique_ptr<QWidget>(const QString& name)> build;
};

const AppTranslations& englishTexts()
{
    static const AppTranslations texts(QStringLiteral("en"));
    return texts;
}

std::unique_ptr<QWidget> orderCard(const QString& name)
{
    auto card = std::make_unique<OrderCard>(englishTexts());
    DeliveryOrder order;
    order.id = QStringLiteral("order-1");
    order.orderNumber = QStringLiteral("ORD-1");
    order.customerName = name;
    order.deliveryAddress = name;
    card->setOrder(order, {});
    return card;
}

std::unique_ptr<QWidget> tableCard(const QString& name)
{
    DiningTable table;
    table.id = QStringLiteral("table-1");
    table.name = name;
    return std::make_unique<TableStatusCard>(englishTexts(), TableCardInput { .table = table });
}

std::unique_ptr<QWidget> cartLine(const QString& name)
{
    // The line shows its name where a portion tells it from its group.
    const PosCartItem line { .localId = QStringLiteral("line-1"),
        .name = name,
        .portionName = QStringLiteral("Half"),
        .unitPrice = 120 };
    auto widget = std::make_unique<PosCartLineWidget>(line, PosCartLineActions {});
    widget->render(line, {});
    return widget;
}

std::unique_ptr<QWidget> kitchenTicket(const QString& name)
{
    KotTicket ticket;
    ticket.id = QStringLiteral("kot-1");
    ticket.kotNumber = QStringLiteral("KOT-1");
    ticket.items = { KotItem { .name = name } };
    return std::make_unique<KotTicketCard>(englishTexts(), ticket, KitchenPermissions {}, false);
}

std::unique_ptr<QWidget> sheetTitle(const QString& name)
{
    return std::make_unique<SheetHeader>(englishTexts(), name);
}

std::unique_ptr<QWidget> sheetSubtitle(const QString& name)
{
    auto header = std::make_unique<SheetHeader>(englishTexts(), QStringLiteral("Edit"));
    header->setSubtitle(name);
    return header;
}

std::unique_ptr<QWidget> sidebarAccount(const QString& name)
{
    AppUser user;
    user.name = name;
    return std::make_unique<AccountMenuButton>(user, englishTexts(), false);
}

std::unique_ptr<QWidget> recordTextLabel(const QString& name)
{
    auto label = std::make_unique<QLabel>();
    showRecordText(label.get(), name);
    return label;
}

const RecordWidget recordWidgets[] = {
    { "order card", orderCard },
    { "table status card", tableCard },
    { "POS cart line", cartLine },
    { "kitchen ticket", kitchenTicket },
    { "sheet title", sheetTitle },
    { "sheet subtitle", sheetSubtitle },
    { "sidebar account", sidebarAccount },
    { "showRecordText label", recordTextLabel },
};

TEST_F(RecordTextTest, EveryWidgetShowsAHostileNameAsItIsAndOpensNoFile)
{
    const FileOpenWatch watch(picture_);
    ASSERT_TRUE(watch.watching());
    for (const RecordWidget& shown : recordWidgets) {
        for (const QString& name : hostileNames()) {
            SCOPED_TRACE(std::string(shown.widget) + " / " + name.toStdString());
            const std::unique_ptr<QWidget> widget = shown.build(name);
            widget->resize(700, widget->sizeHint().height());
            widget->show();
            widget->grab(); // lays out and paints every label, as a window does
            const QStringList texts = test::shownTextsOf(widget.get());
            EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(), [&name](const QString& text) {
                return text.contains(name);
            })) << texts.join(u" | ").toStdString();
            for (const QLabel* label : widget->findChildren<QLabel*>()) {
                if (label->text().contains(name)) {
                    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
                }
            }
            EXPECT_FALSE(watch.opened());
        }
    }
}

// A printed document that shows `name` in `places` places.
struct PrintedDocument {
    const char* document;
    int places;
    std::function<std::unique_ptr<test::PaintedTexts>(const QString& name)> print;
};

// On the narrowest roll, where long names wrap.
constexpr ReceiptPrintSize roll = ReceiptPrintSize::mm58;

std::unique_ptr<test::PaintedTexts> receipt(const QString& name)
{
    PosOrder order { .orderNumber = u"ORD-1"_qs, .customerName = name };
    order.items = { PosCartItem { .name = name, .unitPrice = 120, .quantity = 1 } };
    const PosBill bill { .billNumber = u"INV-1"_qs, .grandTotal = 120, .order = order, .subtotal = 120 };
    const StoreConfig store { .storeName = name, .invoiceComments = name };
    auto page = std::make_unique<test::PaintedTexts>(receiptPageLayout(roll, bill, store));
    paintReceipt(*page, roll, bill, store);
    return page;
}

std::unique_ptr<test::PaintedTexts> kitchenTicketPrint(const QString& name)
{
    KotTicket ticket;
    ticket.kotNumber = u"KOT-1"_qs;
    ticket.order = KotOrder {
        .orderNumber = u"ORD-1"_qs, .table = DiningTable { .name = name }, .area = DiningArea { .name = name }
    };
    ticket.items = { KotItem { .name = name, .quantity = 2, .notes = name } };
    ticket.assignedChefName = name;
    ticket.acceptedByName = name;
    auto page = std::make_unique<test::PaintedTexts>(kotPageLayout(roll, ticket));
    paintKot(*page, roll, ticket, QDateTime(QDate(2026, 5, 1), QTime(19, 7, 3)));
    return page;
}

std::unique_ptr<test::PaintedTexts> tableQrPage(const QString& name)
{
    auto page = std::make_unique<test::PaintedTexts>(tableQrPageLayout());
    paintTableQrPage(*page, { .tableName = name, .areaName = name, .link = u"dovrenta://table/t1"_qs });
    return page;
}

const PrintedDocument printedDocuments[] = {
    { "receipt (store, customer, dish, comments)", 4, receipt },
    { "kitchen ticket (area, table, dish, notes, chef, accepted by)", 6, kitchenTicketPrint },
    { "table QR page (table, area)", 2, tableQrPage },
};

// A line that wraps breaks at a blank, which the printed line may keep or drop.
QString withoutBlanks(QString text)
{
    return text.remove(u' ');
}

TEST_F(RecordTextTest, EveryPrintedDocumentPrintsAHostileNameAsItIsAndOpensNoFile)
{
    const FileOpenWatch watch(picture_);
    ASSERT_TRUE(watch.watching());
    for (const PrintedDocument& printed : printedDocuments) {
        for (const QString& name : hostileNames()) {
            SCOPED_TRACE(std::string(printed.document) + " / " + name.toStdString());
            const QString painted = printed.print(name)->joined();
            EXPECT_EQ(withoutBlanks(painted).count(withoutBlanks(name)), printed.places)
                << painted.toStdString();
            EXPECT_FALSE(watch.opened());
        }
    }
}

// A name in another script is printed in its script's family first.
TEST_F(RecordTextTest, ANameInAnotherScriptIsPrintedInItsFamilyFirst)
{
    const QString tamil = QStringLiteral("அனில் குமார்");
    for (const PrintedDocument& printed : printedDocuments) {
        SCOPED_TRACE(printed.document);
        const std::unique_ptr<test::PaintedTexts> page = printed.print(tamil);
        int tamilRuns = 0;
        for (const test::PaintedText& run : page->texts()) {
            if (run.text.contains(tamil.front())) {
                ++tamilRuns;
                EXPECT_EQ(run.font.families().value(0), QStringLiteral("Noto Sans Tamil"))
                    << run.text.toStdString();
            }
        }
        EXPECT_GE(tamilRuns, printed.places);
    }
}

// A member's name in the line of members with queued writes stays as it is
// written, a placeholder included.
TEST_F(RecordTextTest, AMembersNameKeepsItsPlaceholders)
{
    for (const QString& name : hostileNames()) {
        MemberWrites member { .id = u"m1"_qs, .name = name };
        member.writes.resize(2);
        EXPECT_EQ(membersWithCounts({ member }, englishTexts()), name + u" (2)"_qs);
    }
}

// An elided label keeps its whole text as its tooltip, shown as it is written.
TEST_F(RecordTextTest, AnElidedLabelsTooltipShowsTheWholeNameAsItIs)
{
    const FileOpenWatch watch(picture_);
    for (const QString& name : hostileNames() + QStringList { QStringLiteral("Anil Kumar <i>Nair</i>") }) {
        SCOPED_TRACE(name.toStdString());
        ElidedLabel label(name + QStringLiteral(" of a long name that does not fit"));
        label.resize(40, label.sizeHint().height());
        label.show();
        label.grab();
        ASSERT_TRUE(label.isElided());
        EXPECT_EQ(shownToolTip(label.toolTip()), label.text());
        EXPECT_EQ(plainToolTip(label.text()), label.toolTip());
    }
    EXPECT_FALSE(watch.opened());
}

// A name that carries a bidirectional override ("\u202Eevil\u202C" would
// read "live") shows each override as a visible mark, in a label, an elided
// label and a tooltip alike; the marks of direction a right-to-left name
// needs stay.
TEST_F(RecordTextTest, ABidiOverrideInANameIsAVisibleMarkThatTurnsNothingAround)
{
    const QChar mark(QChar::ReplacementCharacter);
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        { u"\u202Eevil\u202C"_qs, mark + u"evil"_qs + mark },
        { u"Asha \u2067Nair\u2069 \u202Dx"_qs,
            u"Asha "_qs + mark + u"Nair"_qs + mark + u" "_qs + mark + u"x"_qs },
        { u"\u05E9\u05DC\u05D5\u05DD\u200F 5"_qs, u"\u05E9\u05DC\u05D5\u05DD\u200F 5"_qs },
        { u"Paneer Tikka"_qs, u"Paneer Tikka"_qs },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(withoutBidiOverrides(c.name), c.shown);
        QLabel label;
        showRecordText(&label, c.name);
        EXPECT_EQ(label.text(), c.shown);
        EXPECT_EQ(ElidedLabel(c.name).text(), c.shown);
        EXPECT_EQ(plainToolTip(c.name), c.shown);
    }
}

// A name in another script than the interface's takes its script's family
// first, however it reaches a label.
TEST_F(RecordTextTest, ANameInAnotherScriptTakesItsFamilyFirst)
{
    const QString tamil = QStringLiteral("அனில் குமார்");
    for (const RecordWidget& shown : recordWidgets) {
        SCOPED_TRACE(shown.widget);
        const std::unique_ptr<QWidget> widget = shown.build(tamil);
        QList<QLabel*> labels = widget->findChildren<QLabel*>();
        if (auto* self = qobject_cast<QLabel*>(widget.get())) {
            labels.prepend(self);
        }
        const auto named = std::find_if(labels.cbegin(), labels.cend(),
            [&tamil](const QLabel* label) { return label->text().contains(tamil); });
        ASSERT_NE(named, labels.cend());
        EXPECT_EQ((*named)->font().families().value(0), QStringLiteral("Noto Sans Tamil"));
    }
}

// A name of 10,000 combining marks, stacked upwards by the font, stays in its
// own row: the row above it is drawn as it is beside an ordinary name.
TEST_F(RecordTextTest, ACustomerRowKeepsItsTextInsideItself)
{
    const auto rowAbove = [](const QString& name) {
        CustomerListView list(false);
        list.show({ Customer { .id = u"c1"_qs, .name = u"Meera Nair"_qs, .mobileNumber = u"9847000001"_qs },
            Customer { .id = u"c2"_qs, .name = name, .mobileNumber = u"9847000002"_qs },
            Customer { .id = u"c3"_qs, .name = u"Ravi"_qs, .mobileNumber = u"9847000003"_qs } });
        list.resize(600, list.sizeHint().height());
        list.QWidget::show();
        const QImage shot = list.viewport()->grab().toImage();
        const QRect above = list.visualRect(list.model()->index(0, 0));
        const qreal ratio = shot.devicePixelRatio();
        return shot.copy(QRectF(above.topLeft() * ratio, above.size() * ratio).toRect());
    };
    const QImage beside = rowAbove(u"Anu"_qs);
    ASSERT_FALSE(beside.isNull());
    EXPECT_EQ(rowAbove(u"Anu"_qs + QString(10000, QChar(0x0301))), beside);
}

// A dish whose name stacks 10,000 combining marks draws inside its own row:
// the row above it looks as it does beside a plain name, as a table, as
// cards and as tiles.
TEST_F(RecordTextTest, ACatalogueRowKeepsItsTextInsideItself)
{
    using Mode = CatalogueEntryDelegate::Mode;
    for (const Mode mode : { Mode::tableCell, Mode::card, Mode::tile }) {
        const auto rowAbove = [mode](const QString& name) {
            CatalogueEntriesModel model(std::make_shared<CatalogImageCache>(
                                            std::make_shared<HttpClient>(HttpClientSettings {}), nullptr),
                true);
            QList<CatalogueProductEntry> entries;
            for (const QString& each : { u"Masala Dosa"_qs, name, u"Idli"_qs }) {
                CatalogueProductEntry entry;
                entry.item.id = each.left(8);
                entry.item.name = each;
                entry.category.name = u"Breakfast"_qs;
                entries.append(entry);
            }
            model.setEntries(entries);
            QTableView view;
            view.setModel(&model);
            view.setItemDelegate(new CatalogueEntryDelegate(mode, false, nullptr, &view));
            view.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
            view.resize(1000, 600);
            view.show();
            const QImage shot = view.viewport()->grab().toImage();
            const QRect above = view.visualRect(model.index(0, CatalogueEntriesModel::product));
            const qreal ratio = shot.devicePixelRatio();
            return shot.copy(QRectF(above.topLeft() * ratio, above.size() * ratio).toRect());
        };
        const QImage beside = rowAbove(u"Anu"_qs);
        ASSERT_FALSE(beside.isNull());
        EXPECT_EQ(rowAbove(u"Anu"_qs + QString(10000, QChar(0x0301))), beside) << int(mode);
    }
}

// An avatar takes the first character a reader sees of a name: a letter with
// its vowel signs and marks, never half of one.
TEST(RecordInitialTest, TheFirstGraphemeOfAName)
{
    const struct {
        QString name;
        QString initial;
    } cases[] = {
        { u"সৌমিত্র"_qs, u"সৌ"_qs },
        { u"meera"_qs, u"M"_qs },
        { u"e\u0301mile"_qs, u"E\u0301"_qs },
        { u"\U0001F600 Café"_qs, u"\U0001F600"_qs },
        { u"   "_qs, QString() },
    };
    for (const auto& item : cases) {
        EXPECT_EQ(initialOf(item.name), item.initial) << item.name.toStdString();
        EXPECT_EQ(AccountMenuButton::initialOf(item.name), item.initial) << item.name.toStdString();
    }
}

} // namespace
} // namespace dovrenta
