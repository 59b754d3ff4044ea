#pragma once

#include <QLabel>

#include <optional>

namespace dovrenta {

// The brand mark: a square of `size` px with the restaurant's logo file scaled
// to fit, or the application's own icon while there is no logo file, and when
// the file cannot be decoded. Announced as an image named "Restaurant logo"
// with a file, "Dovrenta" without one.
class DovrentaMark : public QLabel {
    Q_OBJECT

public:
    explicit DovrentaMark(
        int size, std::optional<QString> logoFile = std::nullopt, QWidget* parent = nullptr);

    void setLogoFile(const std::optional<QString>& logoFile);

    // Whether the restaurant's logo is shown (false: the application icon).
    bool showsLogo() const { return showsLogo_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    int size_;
    std::optional<QString> logoFile_;
    bool showsLogo_ = false;
    qreal renderedRatio_ = 0;
};

} // namespace dovrenta
