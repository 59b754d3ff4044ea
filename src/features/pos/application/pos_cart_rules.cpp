#include "features/pos/application/pos_cart_rules.h"

#include "core/utils/form_validators.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace dovrenta {

QStringList splitSeatNumberParts(const QString& text)
{
    QStringList parts;
    QString run;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            run.append(c);
        } else if (!run.isEmpty()) {
            parts.append(std::exchange(run, QString()));
        }
    }
    if (!run.isEmpty()) {
        parts.append(run);
    }
    return parts;
}

QList<qint64> parseSeatNumbers(const QString& text)
{
    QList<qint64> seats;
    for (const QString& part : splitSeatNumberParts(text)) {
        bool ok = false;
        const qint64 seat = part.toLongLong(&ok);
        if (ok && seat > 0 && !seats.contains(seat)) {
            seats.append(seat);
        }
    }
    std::sort(seats.begin(), seats.end());
    return seats;
}

qint64 nextLineIdAfter(const QList<PosCartItem>& lines)
{
    static const QRegularExpression lineId(QStringLiteral("^line_([0-9]+)$"));
    qint64 highest = 0;
    for (const PosCartItem& line : lines) {
        const QRegularExpressionMatch match = lineId.match(line.localId);
        if (match.hasMatch()) {
            bool ok = false;
            const qint64 number = match.captured(1).toLongLong(&ok);
            // An id too large to count past is passed over: the ids made after
            // the others stay far below it, so none of them meets it.
            highest = std::max(highest, ok && number < std::numeric_limits<qint64>::max() ? number : 0);
        }
    }
    return highest + 1;
}

QList<PosCartItem> withLocalLineIds(QList<PosCartItem> lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].localId.trimmed().isEmpty()) {
            lines[i].localId = u"line_" + QString::number(i + 1);
        }
    }
    return lines;
}

QList<PosCartItem> withServiceLineIds(QList<PosCartItem> sent, const QList<PosCartItem>& answered)
{
    const auto sameLine = [](const PosCartItem& a, const PosCartItem& b) {
        return a.name == b.name && a.quantity == b.quantity;
    };
    if (!std::equal(sent.cbegin(), sent.cend(), answered.cbegin(), answered.cend(), sameLine)) {
        return sent;
    }
    for (qsizetype i = 0; i < sent.size(); ++i) {
        sent[i].id = answered[i].id;
        sent[i].status = answered[i].status;
    }
    return sent;
}

std::optional<QString> normalizeWhatsappPhone(const std::optional<QString>& phone)
{
    const QString digits = FormValidators::asciiDigits(phone.value_or(QString()));
    if (digits.size() == 10) {
        return u"91" + digits;
    }
    if (digits.size() < 11) {
        return std::nullopt;
    }
    return digits;
}

QUrl posInvoiceWhatsAppLink(
    const QString& phone, const QString& billNumber, const QString& storeName, const QString& address)
{
    const QString message = u"Invoice " + billNumber + u" from " + storeName + u": " + address;
    // encodeURIComponent keeps the letters, digits and - _ . ! ~ * ' ( ).
    return QUrl::fromEncoded("https://wa.me/" + FormValidators::asciiDigits(phone).toLatin1()
            + "?text=" + QUrl::toPercentEncoding(message, "!~*'()"),
        QUrl::StrictMode);
}

} // namespace dovrenta
