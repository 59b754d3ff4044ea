#pragma once

#include <QString>

namespace dovrenta {

// Kitchen-ticket, POS and bill numbers for display: "KOT-2024-123" -> "KOT-000-123",
// "bill 12345678" -> "BILL-345-678". Any other text comes back trimmed and unchanged.
QString formatOperationalReference(const QString& reference);

} // namespace dovrenta
