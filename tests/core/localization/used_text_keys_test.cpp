// Walks the application's sources for the translation keys that the code
// looks up and checks that every built-in language has a text for each: the
// keys of t("key", "English"), the keys written beside their English text in
// tables ({ "key", "English" }, trFromContext(context, "key", "English")) and
// the keys that screen titles and the shared components derive from their
// literal English labels ("page", "section", "empty", "stat", "action").
#include "core/localization/translation_key.h"
#include "core/utils/json.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dovrenta {
namespace {
namespace used_text_keys {

const QString kSourceDir = QStringLiteral(DOVRENTA_SOURCE_DIR);
const QStringList kLanguages { QStringLiteral("ml"), QStringLiteral("hi"), QStringLiteral("ta"),
    QStringLiteral("bn") };

const QString kKey = QStringLiteral(R"re([a-z][a-z0-9_]*(?:\.[a-z0-9_]+)+)re");
const QString kTextStart = QStringLiteral(R"re((?:QStringLiteral\(\s*|QString::fromUtf8\(\s*|u8?)?")re");

// t("key", ...), texts.t(QStringLiteral("key"), ...)
const QRegularExpression kLookup(QStringLiteral(R"re(\bt\(\s*)re") + kTextStart + u'(' + kKey + u")\"");
// texts.plural("key", count, "One", "More"): the key for more and the key with "_one" for one
const QRegularExpression kPlural(QStringLiteral(R"re(\bplural\(\s*)re") + kTextStart + u'(' + kKey + u")\"");
// "key", "English" (the key closed by its QStringLiteral or _qs, if any)
const QRegularExpression kKeyWithText(u"\"(" + kKey + QStringLiteral(R"re()"\s*\)?(?:_qs)?\s*,\s*)re")
    + kTextStart + QStringLiteral(R"re(((?:[^"\\]|\\.)*)")re"));
// { .title = QStringLiteral("Kitchen"), ... }: the screen's title, looked up under "page"
const QRegularExpression kScreenTitle(
    QStringLiteral(R"re(\.title\s*=\s*QStringLiteral\(\s*"([^"]+)"\s*\))re"));
// new SectionHeader(texts, QStringLiteral("Title"), QStringLiteral("Subtitle")): the shared
// components look their literal labels up under their own prefix.
struct ComponentLabels {
    QRegularExpression call;
    QString prefix;
};
const QString kLabelArgument = QStringLiteral(R"re(\s*,\s*QStringLiteral\(\s*"([^"]+)"\s*\))re");
ComponentLabels componentLabels(const char* component, const char* prefix)
{
    return { QRegularExpression(QStringLiteral(R"re(\bnew %1\(\s*[\w.()]+)re").arg(QLatin1String(component))
                 + kLabelArgument + u"(?:" + kLabelArgument + u")?"),
        QString::fromLatin1(prefix) };
}
const ComponentLabels kComponentLabels[] { componentLabels("SectionHeader", "section"),
    componentLabels("(?:Sync)?EmptyState", "empty"), componentLabels("StatCard", "stat"),
    componentLabels("ActionTile", "action") };
const QRegularExpression kWholeKey(u'^' + kKey + u'$');
// English text has a capital, a digit or a placeholder; permission tables and
// key-to-key maps do not.
const QRegularExpression kEnglishText(QStringLiteral(R"re([A-Z0-9{])re"));
const QRegularExpression kCommentLine(
    QStringLiteral(R"re(^\s*//.*$)re"), QRegularExpression::MultilineOption);

// Key -> the first source file (from the project root) that uses it.
using UsedKeys = QMap<QString, QString>;

void collect(const QString& file, const QString& source, UsedKeys& keys)
{
    const auto use = [&](const QString& key) {
        if (!keys.contains(key)) {
            keys.insert(key, file);
        }
    };
    for (const auto& match : kLookup.globalMatch(source)) {
        use(match.captured(1));
    }
    for (const auto& match : kPlural.globalMatch(source)) {
        use(match.captured(1));
        use(match.captured(1) + QStringLiteral("_one"));
    }
    for (const auto& match : kKeyWithText.globalMatch(source)) {
        const QString text = match.captured(2);
        if (kEnglishText.match(text).hasMatch() && !kWholeKey.match(text).hasMatch()) {
            use(match.captured(1));
        }
    }
    for (const auto& match : kScreenTitle.globalMatch(source)) {
        use(translationKeyFromLabel(QStringLiteral("page"), match.captured(1)));
    }
    for (const ComponentLabels& component : kComponentLabels) {
        for (const auto& match : component.call.globalMatch(source)) {
            for (const int label : { 1, 2 }) {
                if (const auto key = maybeTranslationKeyFromLabel(component.prefix, match.captured(label))) {
                    use(*key);
                }
            }
        }
    }
}

const UsedKeys& keysTheCodeUses()
{
    static const UsedKeys keys = [] {
        UsedKeys found;
        QStringList files;
        QDirIterator it(kSourceDir + QStringLiteral("/src"),
            { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
        files.sort();
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "cannot read " << path.toStdString();
                continue;
            }
            QString source = QString::fromUtf8(file.readAll());
            source.remove(kCommentLine);
            collect(path.mid(kSourceDir.size() + 1), source, found);
        }
        return found;
    }();
    return keys;
}

// Every key of a language's built-in texts, from both of its tables.
QSet<QString> builtInKeys(const QString& language)
{
    QFile file(kSourceDir + QStringLiteral("/src/core/localization/texts/builtin_%1.json").arg(language));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return {};
    }
    const std::optional<Json> json = json::parse(file.readAll());
    QSet<QString> keys;
    for (const char* table : { "login_and_language", "ui" }) {
        if (!json) {
            break;
        }
        for (const auto& [key, value] : json::readObject(*json, table).items()) {
            if (value.is_string() && !QString::fromStdString(value.get<std::string>()).trimmed().isEmpty()) {
                keys.insert(QString::fromStdString(key));
            }
        }
    }
    return keys;
}

TEST(UsedTextKeysTest, TheWalkFindsEveryFormOfLookup)
{
    const UsedKeys& keys = keysTheCodeUses();
    EXPECT_GT(keys.size(), 1000);
    // t("key", ...), a key beside its English text in a table, a screen title, a component's label.
    for (const char* key : { "common.save", "pos.send_kot", "permission.photos.title", "role.delivery_agent",
             "kitchen.kot_count", "kitchen.kot_count_one", "page.kitchen", "page.table.details",
             "section.today", "empty.no.customers.found",
             "empty.orders.matching.the.selected.filters.will.appear.here" }) {
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
    }
    // Keys of other tables (permissions, settings) are no texts.
    for (const char* key : { "orders.view_all", "kitchen.self_assign" }) {
        EXPECT_FALSE(keys.contains(QString::fromLatin1(key))) << key;
    }
}

// The keys that screens build at run time from a value the service sends: a
// status, a role, a type or a mode, each under its prefix.
struct RunTimeKeys {
    const char* what;
    const char* prefix;
    // The key is derived from the value as from a label ("needs_cleaning"
    // under "table.status" is "table.status.needs.cleaning"), else the value
    // is joined to the prefix with a dot.
    bool derived;
    QStringList values;
};

QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

const RunTimeKeys kRunTimeKeys[] {
    { "table states", "table.status", true, words("free occupied billed needs_cleaning") },
    { "bill statuses", "bill.status", true, words("generated final discarded settled") },
    { "POS bill statuses", "pos.bill.status", true, words("generated final discarded settled") },
    { "shift statuses", "pos.shift.status", true, words("open closed") },
    { "KOT line statuses", "item.status", true, words("pending new sent preparing prepared") },
    { "expense types", "expense.type", true, words("petrol parking toll other") },
    { "order statuses", "order.status", false,
        words("new_order preparing prepared packed assigned out_for_delivery delivered cancelled served") },
    { "KOT statuses", "kitchen.status", false, words("all new preparing ready served") },
    { "roles", "role", false,
        words("super_admin admin manager receptionist waiter table_runner chef delivery_agent cleaner") },
    { "order modes", "orders.type", false, words("eat_in takeaway delivery") },
    { "POS order modes", "pos.order_mode", false, words("eat_in takeaway delivery") },
    { "payment modes", "payment", false, words("cash upi card") },
    { "permission labels", "settings.roles.permission", true,
        words("view view_all view_dine_in view_ready_dine_in view_own_delivery create create_dine_in update "
              "update_dine_in assign_delivery self_assign_delivery change_status update_delivery_location "
              "mark_delivered access create_bill edit_bill discard_bill settle_bill view_cleaning "
              "assign_waiter mark_cleaning mark_free view_ready accept_kot self_assign assign_chef "
              "mark_ready print_kot handoff delete view_limited view_delivery manage create_own manage_own "
              "view_shift export layouts_manage store_manage roles_manage") },
    { "permission modules", "settings.roles.module", false,
        words("dashboard orders pos tables kitchen employees customers catalogue expenses payment_settings "
              "reports "
              "settings") },
};

TEST(UsedTextKeysTest, EveryBuiltInLanguageHasATextForEveryValueTheServiceMaySend)
{
    for (const QString& language : kLanguages) {
        const QSet<QString> present = builtInKeys(language);
        QStringList missing;
        for (const RunTimeKeys& keys : kRunTimeKeys) {
            for (const QString& value : keys.values) {
                const QString prefix = QString::fromLatin1(keys.prefix);
                const QString key
                    = keys.derived ? translationKeyFromLabel(prefix, value) : prefix + u'.' + value;
                if (!present.contains(key)) {
                    missing.append(
                        QStringLiteral("    %1    (%2: %3)").arg(key, QLatin1String(keys.what), value));
                }
            }
        }
        EXPECT_TRUE(missing.isEmpty()) << "builtin_" << language.toStdString() << ".json lacks "
                                       << missing.size() << " key(s) of values the service sends:\n"
                                       << missing.join(u'\n').toStdString();
    }
}

TEST(UsedTextKeysTest, EveryBuiltInLanguageHasATextForEveryKeyTheCodeUses)
{
    const UsedKeys& keys = keysTheCodeUses();
    for (const QString& language : kLanguages) {
        const QSet<QString> present = builtInKeys(language);
        QStringList missing;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            if (!present.contains(it.key())) {
                missing.append(QStringLiteral("    %1    (%2)").arg(it.key(), it.value()));
            }
        }
        EXPECT_TRUE(missing.isEmpty()) << "builtin_" << language.toStdString() << ".json lacks "
                                       << missing.size() << " key(s) that the code looks up:\n"
                                       << missing.join(u'\n').toStdString();
    }
}

} // namespace used_text_keys
} // namespace
} // namespace dovrenta
