#pragma once

#include "core/database/sql/field.h"
#include "core/database/sql/value.h"

#include <ranges>
#include <string_view>
#include <utility>
#include <vector>

namespace dovrenta::sql {

// What the schema needs to know of a column. `defaultValue` is a constant SQL
// literal (0, 0.0, 1, '[]'), empty when the column has no default.
struct ColumnSpec {
    std::string_view name;
    Type type = Type::Text;
    bool nullable = false;
    bool boolean = false;
    std::string_view defaultValue;

    // NOT NULL without a default: an insert must give it.
    constexpr bool requiredOnInsert() const { return !nullable && defaultValue.empty(); }
};

// One test of a filter: the column equals the value, or is one of the values.
struct Condition {
    std::string_view column;
    std::vector<Param> values;
    bool isSet = false;
};

// Conditions on the rows of one table, all of which must hold. The empty
// filter matches every row.
template <class Row> class Filter {
public:
    Filter() = default;
    explicit Filter(Condition condition) { conditions_.push_back(std::move(condition)); }

    const std::vector<Condition>& conditions() const { return conditions_; }

    friend Filter operator&&(Filter left, const Filter& right)
    {
        left.conditions_.insert(left.conditions_.end(), right.conditions_.begin(), right.conditions_.end());
        return left;
    }

private:
    std::vector<Condition> conditions_;
};

enum class SortOrder { Ascending, Descending };

struct Ordering {
    std::string_view column;
    SortOrder order = SortOrder::Ascending;
};

template <class T> struct NonNull {
    using type = T;
};
template <class T> struct NonNull<std::optional<T>> {
    using type = T;
};

// A column of a table: its SQL definition and the fields that hold it in the
// row type and in the companion.
template <class Row, class T> struct Column {
    using Field = T;
    using Companion = typename Row::Companion;
    using Base = typename NonNull<T>::type;

    ColumnSpec spec;
    T Row::*rowField;
    Value<T> Companion::*companionField;

    Filter<Row> equals(const Base& value) const
    {
        return Filter<Row>(Condition { spec.name, { FieldTraits<Base>::toParam(value, spec.name) }, false });
    }

    template <std::ranges::input_range Range> Filter<Row> isIn(const Range& values) const
    {
        Condition condition { spec.name, {}, true };
        for (const auto& value : values) {
            condition.values.push_back(FieldTraits<Base>::toParam(value, spec.name));
        }
        return Filter<Row>(std::move(condition));
    }
};

// Defines a column; the SQL type, nullability and the boolean check follow from
// the field's type.
template <class Row, class T>
constexpr Column<Row, T> column(std::string_view name, T Row::*rowField,
    Value<T> Row::Companion::*companionField, std::string_view defaultValue = {})
{
    using Traits = FieldTraits<T>;
    return { ColumnSpec { name, Traits::type, Traits::nullable, Traits::boolean, defaultValue }, rowField,
        companionField };
}

} // namespace dovrenta::sql
