/*
 * Turns raw program arguments into text and picks out the first link among them. Decoding is
 * strict and comes first, so the link check works on valid text; the hand-over reader uses the
 * same decoder and check.
 */
#include "host/command_line.h"

#include <QStringDecoder>

#include <algorithm>

namespace dovrenta::host {

QStringList commandLineArgumentsUtf8(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index) {
        arguments.append(decodeUtf8Strictly(argv[index]).value_or(QString()));
    }
    return arguments;
}

std::optional<QString> decodeUtf8Strictly(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of something to finish in a
    // later call.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Assigning to a QString runs the conversion, so hasError() has an answer only after this
    // line.
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

bool looksLikeAppLink(QStringView text)
{
    static constexpr QStringView schemes[] = { u"dovrenta://", u"brasvella://", u"tervanedelivery://" };
    if (std::any_of(std::begin(schemes), std::end(schemes),
            [text](QStringView scheme) { return text.startsWith(scheme); })) {
        return true;
    }
    return (text.startsWith(u"https://") || text.startsWith(u"http://")) && text.contains(u"/open/tables/");
}

std::optional<QString> firstAppLink(const QStringList& arguments)
{
    const auto found = std::find_if(arguments.begin(), arguments.end(),
        [](const QString& argument) { return looksLikeAppLink(argument); });
    if (found == arguments.end()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace dovrenta::host
