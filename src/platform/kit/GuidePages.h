#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <QStringList>

#include <memory>

namespace ui {
class Button;
class ScrollView;
}

namespace kit {

// Full-screen bundle pictures laid side by side and paged sideways, shown over the key window.
// The last page carries one button that fades the guide out and removes it.
class GuidePages : public ui::View {
public:
    static constexpr double kButtonWidth = 140;
    static constexpr double kButtonHeight = 40;
    // From the button's bottom edge to the bottom of the screen.
    static constexpr double kButtonBottomMargin = 60;
    static constexpr double kFadeDuration = 0.3;

    struct ButtonLook {
        QString title;
        ui::Color titleColor;
        ui::Color backgroundColor;
        ui::Color borderColor;
    };

    // Use create or showGuide: the pages are built once the guide is shared.
    explicit GuidePages(const ui::Rect& frame) : ui::View(frame) {}
    static std::shared_ptr<GuidePages> create(const ui::Rect& frame, const QStringList& imageNames,
                                              const ButtonLook& look);
    // Builds the guide over the key window's bounds and adds it there; null without one.
    static std::shared_ptr<GuidePages> showGuide(const QStringList& imageNames, const ButtonLook& look);

    ui::ScrollView* scrollView() const { return m_scrollView.get(); }
    ui::Button* button() const { return m_button.get(); }
    int numberOfPages() const { return int(m_imageNames.size()); }

    // Fades out, then leaves the window.
    void dismiss();

private:
    void build(const QStringList& imageNames, const ButtonLook& look);

    QStringList m_imageNames;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::Button> m_button;
};

} // namespace kit
