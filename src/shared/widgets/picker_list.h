#pragma once

#include "shared/theme/app_icons.h"

#include <QColor>
#include <QListView>
#include <QString>

namespace dovrenta {

// One row of a picker: an icon (a check mark in a circle when marked), a
// title, muted lines below it and, at the right, an optional coloured badge.
// A row that is not enabled is shown muted and cannot be picked.
struct PickerRow {
    AppIcon icon = AppIcon::menu;
    QColor iconColor; // invalid: the theme's primary colour
    QString title;
    QString subtitle; // may hold line breaks
    QString badge;
    QColor badgeColor;
    bool marked = false;
    bool enabled = true;

    bool operator==(const PickerRow&) const = default;
};

// The list of a picker sheet over an item model of PickerRows, painted as
// cards: a click or Enter on the current row picks it. With a two-column
// width set, the rows stand in two columns of equal tiles from that width on.
class PickerList : public QListView {
    Q_OBJECT

public:
    explicit PickerList(QWidget* parent = nullptr);

    void setRows(QList<PickerRow> rows);
    const QList<PickerRow>& rows() const;
    // The list width from which the rows stand in two columns (whether a scroll
    // bar shows or not); 0: always one.
    void setTwoColumnWidth(int width);
    // The list as tall as its rows, without a frame, leaving the scrolling to
    // the page around it.
    void setFitsRows(bool fits);

    QSize sizeHint() const override;
    // The width of one row: the viewport's, or half of it in two columns.
    int cellWidth() const;

Q_SIGNALS:
    void picked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void pick(const QModelIndex& index);
    bool twoColumns() const;
    void placeRows();
    int rowsHeight();

    class Model;
    Model* model_;
    int twoColumnWidth_ = 0;
    bool fitsRows_ = false;
};

} // namespace dovrenta
