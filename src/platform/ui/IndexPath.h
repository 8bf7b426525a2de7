#pragma once

#include <compare>

namespace ui {

// A row of a table: its section and its row within the section.
struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath forRow(long row, long section) { return {section, row}; }
    auto operator<=>(const IndexPath&) const = default;
};

} // namespace ui
