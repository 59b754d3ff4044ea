#pragma once

#include <QtGlobal>

#include <string_view>
#include <vector>

namespace dovrenta::sql {

// The rows of one table that committed statements changed: their rowids, or
// `all` when they are not known one by one (a whole table emptied at once, or
// more rows than patching a watched list by them is worth).
struct WrittenRows {
    // Beyond this many rows a watched list is read again whole.
    static constexpr std::size_t maximumRowids = 256;

    std::vector<qint64> rowids;
    bool all = false;

    static WrittenRows everything() { return { {}, true }; }

    bool empty() const { return !all && rowids.empty(); }

    void add(qint64 rowid)
    {
        if (!all) {
            rowids.push_back(rowid);
            if (rowids.size() > maximumRowids) {
                setAll();
            }
        }
    }

    void merge(const WrittenRows& other)
    {
        if (other.all) {
            setAll();
        }
        for (const qint64 rowid : other.rowids) {
            add(rowid);
        }
    }

    void setAll()
    {
        all = true;
        rowids = {};
    }
};

struct TableWrite {
    std::string_view table;
    WrittenRows rows;
};

} // namespace dovrenta::sql
