#pragma once

#include <QString>

#include <memory>

namespace ui {

class PickerView;
class View;

// How a picker's rows look and what a turned column reports. Negative sizes mean the
// picker's own defaults; a null row view falls back to the row's title.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual double widthForComponent(PickerView&, long /*component*/) { return -1; }
    virtual double rowHeightForComponent(PickerView&, long /*component*/) { return -1; }
    virtual QString titleForRow(PickerView&, long /*row*/, long /*component*/) { return {}; }
    virtual std::shared_ptr<View> viewForRow(PickerView&, long /*row*/, long /*component*/, View* /*view*/)
    {
        return nullptr;
    }
    // Sent when the user settles a column on a row (not for selectRow calls).
    virtual void didSelectRow(PickerView&, long /*row*/, long /*component*/) {}
};

} // namespace ui
