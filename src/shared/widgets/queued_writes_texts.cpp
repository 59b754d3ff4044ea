#include "shared/widgets/queued_writes_texts.h"

#include <QLocale>
#include <QStringList>

namespace dovrenta {

namespace {

// How many writes a confirmation lists before "and N more".
constexpr qsizetype listedWrites = 8;

QString nameOrUnknown(const QString& name, const AppTranslations& texts)
{
    return name.isEmpty() ? texts.t("sync.queue.unknown_member", "Earlier sign-in") : name;
}

QString withCount(QString text, qsizetype count)
{
    return text.replace(QStringLiteral("{count}"), QString::number(count));
}

QString lineOf(const QueuedWrite& write, const AppTranslations& texts)
{
    const QString when
        = QLocale(texts.localeCode()).toString(write.createdAt.toLocalTime(), QLocale::ShortFormat);
    QString line = QStringLiteral("• %1 · %2 %3 · %4")
                       .arg(nameOrUnknown(write.owner ? write.owner->name : QString(), texts), write.method,
                           write.path, when);
    if (write.refused && !write.lastError.isEmpty()) {
        line += QStringLiteral("\n   ") + write.lastError;
    }
    return line;
}

} // namespace

QString memberName(const MemberWrites& member, const AppTranslations& texts)
{
    return nameOrUnknown(member.name, texts);
}

QString membersWithCounts(const QList<MemberWrites>& members, const AppTranslations& texts)
{
    QStringList parts;
    for (const MemberWrites& member : members) {
        parts.append(QStringLiteral("%1 (%2)").arg(memberName(member, texts)).arg(member.writes.size()));
    }
    return parts.join(QStringLiteral(", "));
}

ConfirmationTexts discardConfirmation(const QList<QueuedWrite>& writes, const AppTranslations& texts)
{
    QStringList lines { texts.t("sync.discard.message",
        "These changes are deleted from this device and never reach the restaurant:") };
    for (const QueuedWrite& write : writes.first(std::min(writes.size(), listedWrites))) {
        lines.append(lineOf(write, texts));
    }
    if (writes.size() > listedWrites) {
        lines.append(
            withCount(texts.t("sync.discard.more", "…and {count} more"), writes.size() - listedWrites));
    }
    return { texts.plural(
                 "sync.discard.title", writes.size(), "Discard {count} change?", "Discard {count} changes?"),
        lines.join(QLatin1Char('\n')), texts.t("common.cancel", "Cancel"),
        texts.t("sync.discard.action", "Discard") };
}

} // namespace dovrenta
