/*
 * Reads the current row of a query by column index, through a statement the cursor refers to but
 * does not own; next() must have returned true before a value is read.
 */
#include "core/database/sql/cursor.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace dovrenta::sql {

int Cursor::indexOf(std::string_view name) const
{
    for (int index = 0; index < statement_.getColumnCount(); ++index) {
        if (name == statement_.getColumnName(index)) {
            return index;
        }
    }
    return -1;
}

bool Cursor::next()
{
    // Stepping a finished statement again makes SQLiteCpp throw, so the end is tested first.
    return !statement_.isDone() && statement_.executeStep();
}

bool Cursor::isNull(int index) const
{
    return statement_.isColumnNull(index);
}

qint64 Cursor::integer(int index) const
{
    return statement_.getColumn(index).getInt64();
}

double Cursor::real(int index) const
{
    return statement_.getColumn(index).getDouble();
}

QString Cursor::text(int index) const
{
    const auto column = statement_.getColumn(index);
    // The text is fetched before its byte count, because fetching may convert the value and change
    // its length.
    const char* text = column.getText();
    return QString::fromUtf8(text, column.getBytes());
}

std::string_view Cursor::utf8(int index) const
{
    const auto column = statement_.getColumn(index);
    const char* text = column.getText();
    return { text, static_cast<size_t>(column.getBytes()) };
}

} // namespace dovrenta::sql
