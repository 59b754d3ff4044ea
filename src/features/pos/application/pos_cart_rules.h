#pragma once

#include "features/pos/data/pos_records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace dovrenta {

// The runs of ASCII digits in `text`, in order; every other character ends a run.
QStringList splitSeatNumberParts(const QString& text);
// The seat numbers typed in `text`: each run of digits that fits a number and
// is above 0, without repeats, in ascending order ("3, 1,1 x0 12" gives 1, 3, 12).
QList<qint64> parseSeatNumbers(const QString& text);

// The number after the highest "line_<digits>" local id of `lines` (passing
// over a number too large to count past); 1 when none has one.
qint64 nextLineIdAfter(const QList<PosCartItem>& lines);
// `lines` as cart lines: each keeps its local id unless that is blank, which
// becomes "line_" and the line's position counted from 1.
QList<PosCartItem> withLocalLineIds(QList<PosCartItem> lines);
// The lines `sent` with the service's id and status of each, from the lines
// of its answer in the same order; unchanged when the answer has other lines.
QList<PosCartItem> withServiceLineIds(QList<PosCartItem> sent, const QList<PosCartItem>& answered);

// The number WhatsApp is given: ten digits get "91" in front, eleven or more
// are used as they are, fewer give none.
std::optional<QString> normalizeWhatsappPhone(const std::optional<QString>& phone);
// The click-to-chat link that sends "Invoice <bill> from <store>: <address>"
// to `phone` (already normalised).
QUrl posInvoiceWhatsAppLink(
    const QString& phone, const QString& billNumber, const QString& storeName, const QString& address);

} // namespace dovrenta
