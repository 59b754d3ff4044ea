#pragma once

#include <QWidget>

class QLabel;

namespace dovrenta {

class AppTranslations;

// The header of a section: a bold title, a smaller subtitle under it and an
// optional trailing widget at the right end, aligned with the bottom of the
// texts. Title and subtitle are English labels, shown translated under
// "section." (see translatedLabel).
class SectionHeader : public QWidget {
    Q_OBJECT

public:
    SectionHeader(const AppTranslations& texts, QString title, QString subtitle, QWidget* trailing = nullptr,
        QWidget* parent = nullptr);

    void retranslate(const AppTranslations& texts);

    QString shownTitle() const;
    QString shownSubtitle() const;

private:
    QString title_;
    QString subtitle_;
    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
};

} // namespace dovrenta
