#include "pdf_tools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>

namespace dovrenta::test {

namespace {

// Runs `tool` with `arguments` on the PDF written to a file; its output or none.
std::optional<QByteArray> runTool(
    const QString& tool, QStringList arguments, const QByteArray& pdf, const QString& outputFile = QString())
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        return std::nullopt;
    }
    QTemporaryDir folder;
    QFile input(folder.filePath(QStringLiteral("document.pdf")));
    if (!input.open(QIODevice::WriteOnly) || input.write(pdf) != pdf.size()) {
        return std::nullopt;
    }
    input.close();
    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("{in}"), input.fileName());
        argument.replace(QStringLiteral("{dir}"), folder.path());
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QByteArray();
    }
    if (outputFile.isEmpty()) {
        return process.readAllStandardOutput();
    }
    QFile output(folder.filePath(outputFile));
    return output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
}

std::optional<QString> asText(const std::optional<QByteArray>& bytes)
{
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

} // namespace

std::optional<QString> pdfText(const QByteArray& pdf)
{
    return asText(runTool(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QStringLiteral("{in}"), QStringLiteral("-") }, pdf));
}

std::optional<QString> pdfInfo(const QByteArray& pdf)
{
    return asText(
        runTool(QStringLiteral("pdfinfo"), { QStringLiteral("-box"), QStringLiteral("{in}") }, pdf));
}

std::optional<QString> pdfFonts(const QByteArray& pdf)
{
    return asText(runTool(QStringLiteral("pdffonts"), { QStringLiteral("{in}") }, pdf));
}

std::optional<QImage> pdfImage(const QByteArray& pdf, int dpi)
{
    const std::optional<QByteArray> png = runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"), QString::number(dpi),
            QStringLiteral("{in}"), QStringLiteral("{dir}/page") },
        pdf, QStringLiteral("page.png"));
    return png ? std::optional(QImage::fromData(*png, "PNG")) : std::nullopt;
}

std::optional<QList<PdfWord>> pdfWords(const QByteArray& pdf)
{
    const std::optional<QString> html = asText(runTool(QStringLiteral("pdftotext"),
        { QStringLiteral("-bbox"), QStringLiteral("{in}"), QStringLiteral("-") }, pdf));
    if (!html) {
        return std::nullopt;
    }
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    int pageIndex = -1;
    QSizeF pageSize;
    for (const QString& line : html->split(u'\n')) {
        if (const auto match = page.match(line); match.hasMatch()) {
            ++pageIndex;
            pageSize = QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
        } else if (const auto match = word.match(line); match.hasMatch()) {
            const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
            const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
            QString text = match.captured(5);
            text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
            words.append({ pageIndex, text, QRectF(topLeft, bottomRight), pageSize });
        }
    }
    return words;
}

QStringList decodeQrCodes(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    QStringList texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        texts.append(QString::fromStdString(result.text()));
    }
    return texts;
}

bool hasLinesInOrder(const QString& text, const QStringList& lines, QString* missing)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList squeezed;
    // Ligatures ("ﬀ") read as their letters.
    for (const QString& line : text.normalized(QString::NormalizationForm_KC).split(u'\n')) {
        squeezed.append(QString(line).replace(blanks, QStringLiteral(" ")).trimmed());
    }
    qsizetype at = 0;
    for (const QString& wanted : lines) {
        while (at < squeezed.size() && !squeezed[at].contains(wanted)) {
            ++at;
        }
        if (at == squeezed.size()) {
            *missing = wanted;
            return false;
        }
        ++at;
    }
    return true;
}

} // namespace dovrenta::test
