#pragma once

#include "core/database/sql/statement.h"

#include <vector>

namespace dovrenta::sql {

// Inserts, upserts, updates and deletes sent to the worker as one unit: they
// all take effect together or, when one fails, none of them. Each write is
// checked and built when it is added, so a companion without a required
// column is refused before anything is sent.
class Batch {
public:
    template <CompanionType Companion> void insert(const Companion& companion)
    {
        statements_.push_back(insertStatement(companion, InsertMode::Insert));
    }

    template <CompanionType Companion> void upsert(const Companion& companion)
    {
        statements_.push_back(insertStatement(companion, InsertMode::Upsert));
    }

    template <RowType Row> void update(const Filter<Row>& where, const typename Row::Companion& companion)
    {
        if (auto statement = updateStatement(where, companion)) {
            statements_.push_back(std::move(*statement));
        }
    }

    template <RowType Row> void deleteWhere(const Filter<Row>& where)
    {
        statements_.push_back(deleteStatement(where));
    }

    template <TableType Table> void deleteAll() { deleteWhere(Filter<typename Table::Row>()); }

    bool empty() const { return statements_.empty(); }
    const std::vector<Statement>& statements() const { return statements_; }

private:
    std::vector<Statement> statements_;
};

} // namespace dovrenta::sql
