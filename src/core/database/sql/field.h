/*
 * Converts row fields to and from SQLite values, with one FieldTraits specialization per supported
 * type. The constants describe the column to the schema, toParam() produces the value to bind, and
 * read() takes the value at an index of the cursor's current row. The column name travels along
 * only for error messages. bool and QDateTime read through the qint64 specialization, while
 * std::optional wraps another specialization and settles NULL itself. A field type without a
 * specialization fails to compile.
 */
#pragma once

#include "core/database/sql/cursor.h"
#include "core/database/sql/error.h"
#include "core/database/sql/value.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>

#include <optional>
#include <string_view>

namespace dovrenta::sql {

namespace detail {

// Takes the length explicitly because a string_view need not end in a null character.
inline QString columnText(std::string_view column)
{
    return QString::fromUtf8(column.data(), qsizetype(column.size()));
}

[[noreturn]] inline void throwNull(std::string_view column)
{
    throw DataError(
        QStringLiteral("The column \"%1\" holds NULL but requires a value.").arg(columnText(column)));
}

// Covers a name for which Cursor::indexOf() gives -1; that index must not reach read(), which
// passes it straight on to the statement.
[[noreturn]] inline void throwMissing(std::string_view column)
{
    throw DataError(
        QStringLiteral("The result has no column \"%1\", which requires a value.").arg(columnText(column)));
}

} // namespace detail

// How a field type of a row maps to a column: its SQL type, the parameter it
// binds, how it is read back, and its text, JSON and hash forms.
template <class T> struct FieldTraits;

template <> struct FieldTraits<QString> {
    static constexpr Type type = Type::Text;
    static constexpr bool nullable = false;
    static constexpr bool boolean = false;

    // A null QString is bound as the empty text, never as NULL.
    static Param toParam(const QString& value, std::string_view) { return value; }
    static QString read(const Cursor& cursor, int index, std::string_view column)
    {
        // SQLite converts NULL to empty text, or to 0 for the numeric getters, so without this
        // test a NULL would pass for a stored value.
        if (cursor.isNull(index)) {
            detail::throwNull(column);
        }
        return cursor.text(index);
    }
    static QString describe(const QString& value) { return value; }
    static Json toJson(const QString& value) { return value.toStdString(); }
};

template <> struct FieldTraits<qint64> {
    static constexpr Type type = Type::Integer;
    static constexpr bool nullable = false;
    static constexpr bool boolean = false;

    static Param toParam(qint64 value, std::string_view) { return value; }
    static qint64 read(const Cursor& cursor, int index, std::string_view column)
    {
        if (cursor.isNull(index)) {
            detail::throwNull(column);
        }
        return cursor.integer(index);
    }
    static QString describe(qint64 value) { return QString::number(value); }
    static Json toJson(qint64 value) { return value; }
};

template <> struct FieldTraits<double> {
    static constexpr Type type = Type::Real;
    static constexpr bool nullable = false;
    static constexpr bool boolean = false;

    static Param toParam(double value, std::string_view) { return value; }
    static double read(const Cursor& cursor, int index, std::string_view column)
    {
        if (cursor.isNull(index)) {
            detail::throwNull(column);
        }
        return cursor.real(index);
    }
    static QString describe(double value)
    {
        // The shortest form that still reads back as the same double: 0.1 gives "0.1", not a run
        // of seventeen digits.
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    static Json toJson(double value) { return value; }
};

// Booleans are stored as 1 and 0; on reading every value but 0 is true.
template <> struct FieldTraits<bool> {
    static constexpr Type type = Type::Integer;
    static constexpr bool nullable = false;
    // The SQL type is Integer as for qint64, so this flag is what tells the two apart in a
    // ColumnSpec.
    static constexpr bool boolean = true;

    static Param toParam(bool value, std::string_view) { return qint64(value ? 1 : 0); }
    static bool read(const Cursor& cursor, int index, std::string_view column)
    {
        return FieldTraits<qint64>::read(cursor, index, column) != 0;
    }
    static QString describe(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    static Json toJson(bool value) { return value; }
};

// Date-times are whole seconds since the Unix epoch (the fraction of a second
// dropped) and are read back in the machine's local time.
template <> struct FieldTraits<QDateTime> {
    static constexpr Type type = Type::Integer;
    static constexpr bool nullable = false;
    static constexpr bool boolean = false;

    static Param toParam(const QDateTime& value, std::string_view column)
    {
        // An invalid QDateTime has no meaningful epoch value, so binding it would store an
        // arbitrary time.
        if (!value.isValid()) {
            throw DataError(QStringLiteral("The column \"%1\" was given an invalid date-time.")
                                .arg(detail::columnText(column)));
        }
        // Division truncates toward zero: 1999 ms is stored as 1, and -1500 ms, before 1970, as -1
        // and not -2.
        return qint64(value.toMSecsSinceEpoch() / 1000);
    }
    static QDateTime read(const Cursor& cursor, int index, std::string_view column)
    {
        qint64 milliseconds = 0;
        // The column may hold any 64-bit integer, and signed overflow is undefined in C++.
        // 9223372036854775 seconds still fit; 9223372036854776 would pass the qint64 limit and are
        // refused.
        if (__builtin_mul_overflow(
                FieldTraits<qint64>::read(cursor, index, column), qint64(1000), &milliseconds)) {
            throw DataError(QStringLiteral("The column \"%1\" holds a date-time out of range.")
                                .arg(detail::columnText(column)));
        }
        return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
    }
    static QString describe(const QDateTime& value) { return value.toString(Qt::ISODateWithMs); }
    // JSON carries milliseconds, unlike the column: 1500 ms stays 1500 here but is bound as 1.
    static Json toJson(const QDateTime& value) { return value.toMSecsSinceEpoch(); }
};

// A nullable column: NULL reads as absent.
template <class T> struct FieldTraits<std::optional<T>> {
    static constexpr Type type = FieldTraits<T>::type;
    static constexpr bool nullable = true;
    static constexpr bool boolean = FieldTraits<T>::boolean;

    static Param toParam(const std::optional<T>& value, std::string_view column)
    {
        return value ? FieldTraits<T>::toParam(*value, column) : Param();
    }
    static std::optional<T> read(const Cursor& cursor, int index, std::string_view column)
    {
        // Must precede the inner read(), which throws on NULL.
        if (cursor.isNull(index)) {
            return std::nullopt;
        }
        return FieldTraits<T>::read(cursor, index, column);
    }
    static QString describe(const std::optional<T>& value)
    {
        return value ? FieldTraits<T>::describe(*value) : QStringLiteral("null");
    }
    static Json toJson(const std::optional<T>& value)
    {
        return value ? FieldTraits<T>::toJson(*value) : Json();
    }
};

template <class T> size_t hashField(const T& value, size_t seed)
{
    // Qt's overloads for built-in types are global; a qHash that a file
    // declares in this project's namespace must not hide them.
    using ::qHash;
    return qHash(value, seed);
}

template <class T> size_t hashField(const std::optional<T>& value, size_t seed)
{
    // An absent value still alters the seed, so fields hashed in a chain do not skip it. Equal
    // optionals hash alike, but a present value may collide with an absent one.
    return value ? qHash(*value, seed) : seed ^ 0x9e3779b9u;
}

} // namespace dovrenta::sql
