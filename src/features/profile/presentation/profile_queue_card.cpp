#include "features/profile/presentation/profile_queue_card.h"

#include "core/localization/app_translations.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/queued_writes_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

QLabel* lineLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("profileQueueLine"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, TextStyle::bodyMedium, TextTone::variant);
    return label;
}

} // namespace

ProfileQueueCard::ProfileQueueCard(const AppTranslations& texts, const QueueSummary& queue,
    bool othersDiscardable, std::function<void(QList<QueuedWrite>)> onDiscard, QWidget* parent)
    : SurfaceCard(nullptr, parent)
{
    setObjectName(QStringLiteral("profileQueueCard"));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(6);
    auto* title = new QLabel(texts.t("profile.queue.title", "Changes waiting"));
    setTextStyle(title, TextStyle::titleMedium);
    column->addWidget(title);

    if (!queue.waiting.isEmpty() || !queue.refused.isEmpty()) {
        column->addWidget(
            lineLabel(texts.t("profile.queue.own", "Yours: {waiting} waiting, {refused} refused")
                          .replace(QStringLiteral("{waiting}"), QString::number(queue.waiting.size()))
                          .replace(QStringLiteral("{refused}"), QString::number(queue.refused.size()))));
    }
    const auto addMembers = [&](const QList<MemberWrites>& members, const char* key, const char* english) {
        for (const MemberWrites& member : members) {
            column->addWidget(
                lineLabel(texts.t(key, english)
                              .replace(QStringLiteral("{name}"), memberName(member, texts))
                              .replace(QStringLiteral("{count}"), QString::number(member.writes.size()))));
        }
    };
    addMembers(queue.others, "profile.queue.member", "{name}: {count} waiting");
    addMembers(queue.othersRefused, "profile.queue.member_refused", "{name}: {count} refused");

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 4, 0, 0);
    const auto addDiscard = [&](const char* key, const char* english, QList<QueuedWrite> writes) {
        auto* button = new QPushButton(texts.t(key, english));
        setButtonStyle(button, ButtonStyle::outlined);
        connect(button, &QPushButton::clicked, this, [onDiscard, writes] { onDiscard(writes); });
        actions->addWidget(button);
        return button;
    };
    if (!queue.refused.isEmpty()) {
        discardRefused_ = addDiscard("profile.queue.discard_refused", "Discard refused", queue.refused);
    }
    const QList<QueuedWrite> othersWrites = writesOf(queue.others) + writesOf(queue.othersRefused);
    if (othersDiscardable && !othersWrites.isEmpty()) {
        discardOthers_ = addDiscard("profile.queue.discard_others", "Discard others'", othersWrites);
    }
    actions->addStretch(1);
    column->addLayout(actions);
}

QStringList ProfileQueueCard::shownLines() const
{
    QStringList lines;
    for (const QLabel* label : findChildren<QLabel*>(QStringLiteral("profileQueueLine"))) {
        lines.append(label->text());
    }
    return lines;
}

} // namespace dovrenta

#include "moc_profile_queue_card.cpp"
