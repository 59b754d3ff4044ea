#include "features/pos/application/pos_interactions.h"

namespace dovrenta {

QString PosText::fill(const QString& pattern) const
{
    QString filled = pattern;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        filled.replace(u'{' + it.key() + u'}', it.value());
    }
    return filled;
}

PosText posText(const char* key, const char* english, QHash<QString, QString> arguments)
{
    return PosText { QString::fromLatin1(key), QString::fromUtf8(english), std::move(arguments) };
}

PosText tableTakenText(const std::optional<PosTableLock>& lock, const char* whenUnknown)
{
    // A fixed English text: it has no translation key.
    return PosText { QString(),
        lock ? u"This table is being taken by " + lock->displayOwner() + u'.'
             : QString::fromUtf8(whenUnknown),
        {} };
}

} // namespace dovrenta
