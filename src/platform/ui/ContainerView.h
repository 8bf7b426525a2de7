#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace ui {

// The root view of a container controller: its layout is the controller's (placing the
// children's views and the bars), called whenever the view lays out.
class ContainerView : public View {
public:
    explicit ContainerView(const Rect& frame, std::function<void()> layout)
        : View(frame)
        , m_layout(std::move(layout))
    {
    }

    void layoutSubviews() override
    {
        View::layoutSubviews();
        if (m_layout)
            m_layout();
    }

private:
    std::function<void()> m_layout;
};

} // namespace ui
