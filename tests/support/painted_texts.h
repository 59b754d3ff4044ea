#pragma once

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QPdfWriter>
#include <QString>

#include <memory>

namespace dovrenta::test {

// One run of text as a paint engine receives it: what it reads and the font
// it is painted in.
struct PaintedText {
    QString text;
    QFont font;
};

// A paged device of 72 dots per inch that keeps the texts painted on it, in
// the order they are painted, instead of a document; nothing else is kept.
class PaintedTexts : public QPdfWriter {
public:
    explicit PaintedTexts(const QPageLayout& layout);
    ~PaintedTexts() override;

    const QList<PaintedText>& texts() const;
    // Every text painted, one after the other, with nothing between them.
    QString joined() const;

protected:
    QPaintEngine* paintEngine() const override;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

} // namespace dovrenta::test
