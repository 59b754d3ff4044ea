#include "response_override.h"

#include <algorithm>

namespace dovrenta::sandbox {

ResponseOverride ResponseOverride::answer(SandboxReply reply)
{
    return { Action::Answer, std::move(reply), {}, 0 };
}

ResponseOverride ResponseOverride::hang()
{
    return { Action::Hang, {}, {}, 0 };
}

ResponseOverride ResponseOverride::closeConnection()
{
    return { Action::Close, {}, {}, 0 };
}

ResponseOverride ResponseOverride::loseAnswer()
{
    return { Action::LoseAnswer, {}, {} };
}

ResponseOverride ResponseOverride::delayed(std::chrono::milliseconds wait)
{
    return { Action::PassThrough, {}, wait, 0 };
}

ResponseOverride ResponseOverride::flood(qint64 bytes)
{
    return { Action::Flood, {}, {}, bytes };
}

ResponseOverride ResponseOverride::hold()
{
    return { Action::Hold, {}, {}, 0 };
}

ResponseOverride ResponseOverride::replaceAnswer(SandboxReply reply)
{
    return { Action::ReplaceAnswer, std::move(reply), {}, 0 };
}

void OverrideTable::set(const QString& path, const QByteArray& method, ResponseOverride override)
{
    const QByteArray upperMethod = method.toUpper();
    const auto it = std::find_if(entries_.begin(), entries_.end(),
        [&](const Entry& entry) { return entry.path == path && entry.method == upperMethod; });
    if (it != entries_.end()) {
        it->override = std::move(override);
    } else {
        entries_.push_back({ path, upperMethod, std::move(override) });
    }
}

std::optional<ResponseOverride> OverrideTable::find(const QByteArray& method, const QString& path) const
{
    const Entry* forEveryMethod = nullptr;
    for (const Entry& entry : entries_) {
        if (entry.path != path) {
            continue;
        }
        if (entry.method == method) {
            return entry.override;
        }
        if (entry.method.isEmpty()) {
            forEveryMethod = &entry;
        }
    }
    return forEveryMethod != nullptr ? std::optional(forEveryMethod->override) : std::nullopt;
}

} // namespace dovrenta::sandbox
