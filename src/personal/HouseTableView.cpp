#include "personal/HouseTableView.h"

#include "platform/ui/TextField.h"

std::shared_ptr<HouseTableView> HouseTableView::create(const ui::Rect& frame, ui::TableViewStyle style)
{
    return std::make_shared<HouseTableView>(frame, style);
}

ui::View* HouseTableView::hitTest(const ui::Point& point)
{
    ui::View* hit = TableView::hitTest(point);
    if (!hit)
        return nullptr;
    // Text fields and pickers keep their own touches; any other touch ends editing, and the
    // row's selection (which focuses the area field on its row) does the rest.
    if (dynamic_cast<ui::TextField*>(hit) || dynamic_cast<ui::PickerView*>(hit))
        return hit;
    endEditing(true);
    return hit;
}
