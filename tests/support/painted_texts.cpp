/*
 * Records the text that is painted on a PDF device without producing a document. A QPainter opened
 * on PaintedTexts asks it for paintEngine() and gets the Engine, whose drawTextItem() appends each
 * run to a list that texts() and joined() read back. Page size and resolution still come from the
 * QPdfWriter base.
 */
#include "painted_texts.h"

#include <QPaintEngine>
#include <QTextItem>

namespace dovrenta::test {

class PaintedTexts::Engine : public QPaintEngine {
public:
    // With all features claimed, QPainter hands its drawing over as it is instead of emulating
    // what an engine lacks.
    Engine()
        : QPaintEngine(AllFeatures)
    { }

    QList<PaintedText> texts;

    // QPainter paints only after begin() succeeded, so this returns true although there is nothing
    // to open.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    Type type() const override { return User; }
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        texts.append({ item.text(), item.font() });
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawRects(const QRectF*, int) override { }
    void drawLines(const QLineF*, int) override { }
};

PaintedTexts::PaintedTexts(const QPageLayout& layout)
    : QPdfWriter(QString()) // never written: the engine below takes every paint
    , engine_(std::make_unique<Engine>())
{
    setResolution(72);
    setPageLayout(layout);
}

PaintedTexts::~PaintedTexts() = default;

const QList<PaintedText>& PaintedTexts::texts() const
{
    return engine_->texts;
}

QString PaintedTexts::joined() const
{
    QString all;
    for (const PaintedText& text : engine_->texts) {
        all += text.text;
    }
    return all;
}

QPaintEngine* PaintedTexts::paintEngine() const
{
    return engine_.get();
}

} // namespace dovrenta::test
