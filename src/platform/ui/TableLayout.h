#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <optional>
#include <vector>

namespace ui {

// The vertical geometry of a table: the table header view, then per section a header band, its
// rows and a footer band, then the table footer view. Heights are kept exactly as given,
// fractions included; every position is the sum of the heights above it.
class TableLayout {
public:
    struct Section {
        double header = 0;
        std::vector<double> rows;
        double footer = 0;
    };

    void setSections(std::vector<Section> sections);
    void setTableHeaderHeight(double height);
    void setTableFooterHeight(double height);

    long numberOfSections() const { return long(m_sections.size()); }
    long numberOfRows(long section) const;
    bool contains(const IndexPath& indexPath) const;
    long totalRows() const;
    double contentHeight() const { return m_contentHeight; }
    double tableFooterTop() const { return m_contentHeight - m_tableFooter; }

    Rect rowRect(const IndexPath& indexPath, double width) const;
    Rect headerRect(long section, double width) const;
    Rect footerRect(long section, double width) const;
    Rect sectionRect(long section, double width) const;

    // Rows and sections that reach into the band [top, bottom).
    std::vector<IndexPath> rowsBetween(double top, double bottom) const;
    std::vector<long> sectionsBetween(double top, double bottom) const;
    std::optional<IndexPath> rowAt(double y) const;

private:
    struct Placed {
        Section heights;
        double top = 0;
        std::vector<double> rowTops;
        double bottom = 0;
    };
    void place();

    std::vector<Placed> m_sections;
    double m_tableHeader = 0;
    double m_tableFooter = 0;
    double m_contentHeight = 0;
};

} // namespace ui
