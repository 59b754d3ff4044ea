/*
 * Gathers the texts of a widget tree into one flat list. shownTextsOf() walks the root and its
 * descendants and hands the visible ones to ShownTexts, whose addWidget() decides by widget class
 * what to read. The other helpers end in add(), which trims, drops blanks and appends to the
 * caller's list. Repeated texts stay: a label whose accessible name equals its text is listed
 * twice.
 */
#include "shown_texts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>

namespace dovrenta::test {

namespace {

class ShownTexts {
public:
    explicit ShownTexts(QStringList& texts)
        : texts_(texts)
    { }

    void add(const QString& text)
    {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) {
            texts_.append(trimmed);
        }
    }

    // A tooltip as Qt shows it: rich text where it looks like markup.
    void addToolTip(const QString& tip)
    {
        // "<b>Half</b> plate" is added as "Half plate", while a tip without markup goes in
        // unchanged.
        add(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip);
    }

    void addLabel(const QLabel* label)
    {
        // The label's format decides first: a PlainText label that contains "<b>" shows those
        // characters, so its text must not be converted.
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        add(rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text());
    }

    void addMenu(const QMenu* menu)
    {
        // Goes depth first: a submenu's title comes before its entries. A separator without a text
        // drops out in add().
        for (const QAction* action : menu->actions()) {
            add(action->text());
            if (action->menu() != nullptr) {
                addMenu(action->menu());
            }
        }
    }

    // An invalid parent, the default, stands for the top level. The children of a cell are added
    // right after that cell, before the next column.
    void addModel(const QAbstractItemModel* model, const QModelIndex& parent = {})
    {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                add(index.data(Qt::DisplayRole).toString());
                addToolTip(index.data(Qt::ToolTipRole).toString());
                if (model->hasChildren(index)) {
                    addModel(model, index);
                }
            }
        }
    }

    void addHeader(const QHeaderView* header)
    {
        // A header whose view has no model returns null here, and headerData() below would
        // dereference it.
        if (header->isHidden() || header->model() == nullptr) {
            return;
        }
        for (int section = 0; section < header->count(); ++section) {
            add(header->model()->headerData(section, header->orientation()).toString());
        }
    }

    void addWidget(const QWidget* widget)
    {
        // What a widget that paints its own text shows, and what is read out for any.
        add(widget->accessibleName());
        add(widget->accessibleDescription());
        addToolTip(widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            addLabel(label);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            add(button->text());
            // QAbstractButton has no menu() of its own, so the two button classes that have one
            // are asked separately.
            if (const auto* tool = qobject_cast<const QToolButton*>(widget); tool && tool->menu()) {
                addMenu(tool->menu());
            } else if (const auto* push = qobject_cast<const QPushButton*>(widget); push && push->menu()) {
                addMenu(push->menu());
            }
        } else if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            add(line->placeholderText());
            // This is the text as typed, not as displayed, so a password field gives its content
            // rather than dots.
            add(line->text());
        } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
            add(plain->placeholderText());
            add(plain->toPlainText());
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
            add(rich->placeholderText());
            add(rich->toPlainText());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            // Items are read from the combo box itself because its popup list is not a visible
            // widget while it is closed.
            for (int index = 0; index < combo->count(); ++index) {
                add(combo->itemText(index));
            }
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int index = 0; index < tabs->count(); ++index) {
                add(tabs->tabText(index));
                addToolTip(tabs->tabToolTip(index));
            }
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            add(group->title());
        } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            // A QHeaderView is also a QAbstractItemView, so it has to be recognised before the
            // view branch; otherwise each header would add the whole model again.
            addHeader(header);
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model()) {
            addModel(view->model());
        }
    }

private:
    // Held by reference: the list must outlive this object.
    QStringList& texts_;
};

} // namespace

QStringList shownTextsOf(const QWidget* root)
{
    QStringList texts;
    ShownTexts shown(texts);
    // findChildren() returns descendants only, so the root is put in by hand, ahead of them.
    QList<const QWidget*> widgets { root };
    for (QWidget* child : root->findChildren<QWidget*>()) {
        widgets.append(child);
    }
    for (const QWidget* widget : widgets) {
        // isVisible() also needs every parent to be shown, so a root that was not shown yet gives
        // an empty list.
        if (widget->isVisible()) {
            shown.addWidget(widget);
        }
    }
    return texts;
}

} // namespace dovrenta::test
