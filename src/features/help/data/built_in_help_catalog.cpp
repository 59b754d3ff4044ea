/*
 * Builds a help catalogue from a table of screens and from texts held in the code.
 * builtInHelpCatalog makes one Texts for the language and passes it to the helpers, which look up
 * translations and fall back to the English beside them. It adds two categories, then the offline
 * article, then one article per table entry. Articles and categories are tied together only by the
 * category ids below, and articles and screens only by route names.
 */
#include "features/help/data/built_in_help_catalog.h"

#include "core/localization/app_translations.h"
#include "core/localization/translation_key.h"
#include "shared/router/route_names.h"

#include <initializer_list>

namespace dovrenta {

namespace {

// A screen: its page title (English, translated under "page.") and the routes
// that show it.
struct BuiltInScreen {
    // Doubles as the source of the translation key and as the keyword, so changing the wording
    // also changes the key that is looked up.
    const char* title;
    // Holds the addresses of the route names, so no string is read until an article is built. At
    // least one is needed: screenArticle takes the article's id from the first, so reordering them
    // changes the id.
    std::initializer_list<const QString*> routes;
};

using namespace RouteNames;

// In the order of the route table; every route with a page of its own.
const BuiltInScreen screens[] = {
    { "Admin Dashboard", { &adminDashboard } },
    { "Deliveries", { &adminOrders } },
    { "Orders", { &adminAllOrders, &deliveryOrders } },
    { "Tables", { &tables } },
    { "Table Details", { &tableDetails } },
    { "Table History", { &tableHistory } },
    { "POS Billing", { &pos } },
    { "Bill Details", { &posBillDetails } },
    { "Kitchen", { &kitchen } },
    { "Ready Orders", { &readyOrders } },
    { "Assign Agent", { &assignAgent } },
    { "Pick Location", { &adminMapPicker } },
    { "Order Details", { &adminOrderDetails, &deliveryOrderDetails } },
    { "Edit Order", { &adminOrderEdit } },
    { "Delivery Agents", { &agents } },
    { "Employees", { &employees } },
    { "New Agent", { &agentCreate } },
    { "Agent Details", { &agentDetails } },
    { "Edit Agent", { &agentEdit } },
    { "Admins", { &admins } },
    { "New Admin", { &adminCreate } },
    { "Admin Details", { &adminDetails } },
    { "Edit Admin", { &adminEdit } },
    { "Receptionists", { &receptionists } },
    { "New Receptionist", { &receptionistCreate } },
    { "Receptionist Details", { &receptionistDetails } },
    { "Edit Receptionist", { &receptionistEdit } },
    { "Customers", { &customers, &deliveryCustomers } },
    { "New Customer", { &customerCreate } },
    { "Customer Details", { &customerDetails, &deliveryCustomerDetails } },
    { "Edit Customer", { &customerEdit } },
    { "New Location", { &customerLocationCreate } },
    { "Edit Location", { &customerLocationEdit } },
    { "Reports", { &reports, &deliveryReports } },
    { "Catalogue", { &catalogue, &deliveryCatalogue } },
    { "Category Items", { &catalogueCategoryItems, &deliveryCatalogueCategoryItems } },
    { "New Category", { &catalogueCategoryCreate } },
    { "Edit Category", { &catalogueCategoryEdit } },
    { "New Item", { &catalogueItemCreate } },
    { "Edit Item", { &catalogueItemEdit } },
    { "Expense History", { &adminExpenses, &expenses } },
    { "Add Expense", { &adminExpenseCreate, &expenseCreate } },
    { "Settings",
        { &settingsPreferences, &settingsStore, &settingsInvoices, &settingsUpi, &settingsPrinting,
            &settingsLayouts, &settingsRoles, &settingsCategories, &settingsKitchens } },
    { "Help Docs", { &help } },
    { "Profile", { &adminProfile } },
    { "Edit Profile", { &adminProfileEdit, &deliveryProfileEdit } },
    { "Agent Dashboard", { &deliveryDashboard } },
    { "Delivery Route", { &deliveryRoute } },
    { "Update Order Location", { &sharedLocationOrderPicker } },
    { "Assign to Me", { &deliveryOrderSelfAssign } },
    { "Start Delivery", { &deliveryOrderStartPhoto } },
    { "Menu", { &deliveryProfile } },
};

// Each id is used for the category and for its articles; HelpAccessFilter drops a category whose
// id no visible article carries.
constexpr char screensCategoryId[] = "screens";
constexpr char troubleshootingCategoryId[] = "troubleshooting";

class Texts {
public:
    explicit Texts(const QString& localeCode)
        : texts_(localeCode)
    { }

    QString operator()(const QString& key, const char* english) const
    {
        return texts_.t(key, QString::fromUtf8(english));
    }
    // The key is worked out from the English title. A title that yields no key is shown in English
    // as it stands.
    QString pageTitle(const char* english) const
    {
        const QString label = QString::fromUtf8(english);
        const std::optional<QString> key = maybeTranslationKeyFromLabel(QStringLiteral("page"), label);
        return key ? texts_.t(*key, label) : label;
    }

private:
    AppTranslations texts_;
};

// Every screen gets the same summary, steps and note; the id, title, routes and keyword come from
// its table entry. The Orders entry, for example, gives one article with two related routes and an
// id ending in the name held by adminAllOrders.
HelpArticle screenArticle(const BuiltInScreen& screen, const Texts& texts)
{
    HelpArticle article;
    article.id = QStringLiteral("screen-") + **screen.routes.begin();
    article.type = HelpArticleType::guide;
    article.title = texts.pageTitle(screen.title);
    article.summary = texts(QStringLiteral("help.page_fallback.summary"), "Basic help for this page.");
    article.categoryId = QString::fromLatin1(screensCategoryId);
    // The position of a step sets its key: index 0 is looked up as help.page_fallback.step.1.
    // Inserting a step in the middle therefore pairs the later ones with other translations.
    const char* const steps[] = {
        "Review the information shown on this page.",
        "Use the buttons on this page to add or change records.",
        "Refresh the page to load the latest data.",
    };
    for (int index = 0; index < int(std::size(steps)); ++index) {
        article.steps.append(
            { .title = texts(QStringLiteral("help.page_fallback.step.%1").arg(index + 1), steps[index]) });
    }
    article.notes = { texts(QStringLiteral("help.page_fallback.note.1"),
        "Some actions are shown only if your role allows them.") };
    // HelpAccessFilter shows the article when the user may open any one of these.
    for (const QString* route : screen.routes) {
        article.relatedRouteNames.append(*route);
    }
    // Stays English in every language, while the title is translated.
    article.keywords = { QString::fromUtf8(screen.title) };
    return article;
}

// Has no related routes, so HelpAccessFilter lets it through for everyone, even without a
// signed-in user.
HelpArticle offlineArticle(const Texts& texts)
{
    HelpArticle article;
    article.id = QString::fromLatin1(helpDocsOfflineArticleId);
    article.type = HelpArticleType::troubleshooting;
    article.title = texts(QStringLiteral("help.offline_article.title"), "Help Docs are syncing");
    article.summary = texts(QStringLiteral("help.offline_article.summary"),
        "Connect to the server to download the latest Help Docs for this workspace.");
    article.categoryId = QString::fromLatin1(troubleshootingCategoryId);
    article.body = texts(QStringLiteral("help.offline_article.body"),
        "Help Docs are now managed from the backend. If this message remains "
        "visible, check the API connection and refresh the page.");
    article.tags = { QStringLiteral("help"), QStringLiteral("offline"), QStringLiteral("sync") };
    article.keywords = { QStringLiteral("help"), QStringLiteral("docs"), QStringLiteral("offline"),
        QStringLiteral("sync") };
    article.priority = 10;
    return article;
}

HelpCategory category(
    const char* id, const char* label, const char* description, int priority, const Texts& texts)
{
    // The id is set first because labelKey and descriptionKey are called on this object; the texts
    // follow from them.
    HelpCategory category { .id = QString::fromLatin1(id), .priority = priority };
    category.label = texts(category.labelKey(), label);
    category.description = texts(category.descriptionKey(), description);
    return category;
}

} // namespace

HelpDocsCatalog builtInHelpCatalog(const QString& localeCode)
{
    const Texts texts(localeCode);
    HelpDocsCatalog catalog { .version = QString::fromLatin1(builtInHelpVersion), .locale = localeCode };
    catalog.categories = {
        category(troubleshootingCategoryId, "Troubleshooting",
            "Offline fallback while Help Docs sync from the server.", 10, texts),
        category(screensCategoryId, "Screens", "What each screen of the application is for.", 0, texts),
    };
    // The offline article comes first, so the catalogue holds one article more than the table has
    // screens.
    catalog.articles.append(offlineArticle(texts));
    for (const BuiltInScreen& screen : screens) {
        catalog.articles.append(screenArticle(screen, texts));
    }
    return catalog;
}

} // namespace dovrenta
