#pragma once

namespace ui {

class PickerView;

// What a picker shows: its columns (components) and the number of rows of each.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(PickerView& pickerView) = 0;
    virtual long numberOfRowsInComponent(PickerView& pickerView, long component) = 0;
};

} // namespace ui
