#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableLayout.h"
#include "platform/ui/TableViewCell.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class TableViewDataSource;
class TableViewDelegate;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

// A vertical list of rows in sections, over a scroll view. Heights come from the delegate (or
// rowHeight and the section band heights) for every row when the data is (re)loaded; cells
// only for the rows in sight, made by the data source, and the cells of rows that scroll away
// are kept for dequeueReusableCellWithIdentifier. A tap on a row highlights it while pressed
// and selects it on release (a control inside the cell keeps its own taps).
//
// Plain tables have a white ground, a separator under each row and section headers that stay
// at the top while their section scrolls by. Grouped tables have the grey ground, a 35-point
// header and 17-point footer band per section unless told otherwise, and headers that scroll
// with the rows. Tables always bounce vertically, so an empty one can still be pulled.
class TableView : public ScrollView {
public:
    // The delegate's answer for "use the table's own height".
    static constexpr double kAutomaticDimension = -1;
    static constexpr double kDefaultRowHeight = 44;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    static std::shared_ptr<TableView> create(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

    TableViewStyle style() const { return m_style; }
    // The grey ground of grouped tables.
    static Color groupedBackgroundColor() { return Color::fromRgb(239 / 255.0, 239 / 255.0, 244 / 255.0); }

    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return m_tableDelegate.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height);

    // Views above the first and below the last section, as tall as their frames say.
    std::shared_ptr<View> tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);

    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    Color separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const Color& color);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }

    // Asks the data source and delegate anew; the selection is cleared.
    void reloadData();
    // A cell that scrolled away under that identifier (prepared for reuse), or null.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const QString& identifier);
    template <typename Cell>
    std::shared_ptr<Cell> dequeueReusableCell(const QString& identifier)
    {
        return std::dynamic_pointer_cast<Cell>(dequeueReusableCellWithIdentifier(identifier));
    }

    long numberOfSections();
    long numberOfRowsInSection(long section);
    // The cell shown for the row, or null when the row is not in sight.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const Point& point);
    std::shared_ptr<View> headerViewForSection(long section) const;
    std::shared_ptr<View> footerViewForSection(long section) const;

    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForSection(long section);
    Rect rectForHeaderInSection(long section);
    Rect rectForFooterInSection(long section);

    // Selection without telling the delegate (as on the phone).
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                              TableViewScrollPosition position = TableViewScrollPosition::None);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    void contentOffsetDidChange() override;

private:
    void reloadIfNeeded();
    void updateContentSize();
    // Shows the rows, headers and footers in sight and puts away the others.
    void tile();
    void tileBands(std::map<long, std::shared_ptr<View>>& shown, bool headers, const std::vector<long>& sections);
    void placeCell(TableViewCell& cell, const IndexPath& indexPath);
    void putAway(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell, bool keepInTable = false);
    // Puts away every cell in sight and the bands; returns the cells kept in the table, if asked.
    std::vector<std::shared_ptr<TableViewCell>> clearVisible(bool keepCellsInTable = false);
    Rect headerFrame(long section) const;
    void setHighlightedRow(const std::optional<IndexPath>& indexPath);
    void selectFromTouch(const IndexPath& indexPath);

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = kDefaultRowHeight;
    double m_sectionHeaderHeight;
    double m_sectionFooterHeight;
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    Color m_separatorColor = Color::fromRgb(0.78, 0.78, 0.8);
    bool m_allowsSelection = true;

    TableLayout m_layout;
    bool m_needsReload = true;
    bool m_tiling = false;
    double m_laidOutWidth = -1;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visibleCells;
    std::map<long, std::shared_ptr<View>> m_headerViews;
    std::map<long, std::shared_ptr<View>> m_footerViews;
    std::map<QString, std::vector<std::shared_ptr<TableViewCell>>> m_reusableCells;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_pressed;
};

} // namespace ui
