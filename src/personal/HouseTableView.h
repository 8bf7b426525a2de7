#pragma once

#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"

#include <memory>

// The house screen's table. A touch anywhere in it closes the keyboard first: the area field's
// phone pad has no return key, so a tap beside the field is how the user puts it away.
class HouseTableView : public ui::TableView {
public:
    using TableView::TableView;
    static std::shared_ptr<HouseTableView> create(const ui::Rect& frame, ui::TableViewStyle style);

    std::shared_ptr<ui::PickerView> picker() const { return m_picker.lock(); }
    void setPicker(std::weak_ptr<ui::PickerView> picker) { m_picker = std::move(picker); }

    ui::View* hitTest(const ui::Point& point) override;

private:
    std::weak_ptr<ui::PickerView> m_picker;
};
