#pragma once

#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/View.h"

namespace ui {

// Columns of rows drawn as wheels: each column keeps its selected row in the middle band and
// the rows above and below it. A tap on a row selects it; a vertical drag turns the column by
// whole rows, and so does the mouse wheel, a row a notch. Either way the delegate hears
// didSelectRow once the column settles on a new row.
class PickerView : public View {
public:
    static constexpr double kDefaultRowHeight = 36.0;
    // The wheel movement (in points, as the window reports it) that turns a column one row.
    static constexpr double kWheelNotch = 40.0;

    explicit PickerView(const Rect& frame = {});
    static std::shared_ptr<PickerView> create(const Rect& frame = {});

    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);

    long numberOfComponents() const { return long(m_columns.size()); }
    long numberOfRowsInComponent(long component) const;
    void reloadAllComponents();
    void reloadComponent(long component);

    // -1 when the column is empty or does not exist.
    long selectedRowInComponent(long component) const;
    void selectRow(long row, long component, bool animated);
    // The view shown for a row, and where the row stands now in the picker's coordinates.
    std::shared_ptr<View> viewForRow(long row, long component) const;
    Rect rectForRow(long row, long component) const;
    Rect rectForComponent(long component) const;

    void layoutSubviews() override;
    void draw(QPainter& painter, const Rect& rect) override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    bool scrollWheelAt(const Point& delta, const Point& location) override;

private:
    struct Column {
        std::shared_ptr<View> container;
        std::vector<std::shared_ptr<View>> rows;
        long selected = -1;
        double offset = 0; // drag offset while the column is being turned
    };

    void loadColumn(long component);
    double rowHeight(long component) const;
    long componentAt(const Point& point) const;
    void settle(long component, long row);

    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    std::vector<Column> m_columns;
    long m_trackedComponent = -1;
    Point m_touchStart;
    bool m_dragging = false;
    // Wheel movement not yet worth a row, and the column it turns.
    long m_wheelComponent = -1;
    double m_wheelTravel = 0;
};

} // namespace ui
