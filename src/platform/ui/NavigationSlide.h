#pragma once

#include <memory>

namespace ui {

class NavigationBar;
class NavigationItem;
class View;

// One screen change of a navigation stack that slides, on the clock or under the finger.
// Each screen slides as it was: the leaving screen keeps its frame, and a bar that one of the
// two screens shows and the other hides goes with the screen that shows it: in front of that
// screen only, with its items, at its side. A bar both show (or neither) stays where it is.
class NavigationSlide {
public:
    // The items a bar shows for one screen: its own and the one below it in the stack.
    struct Items {
        std::shared_ptr<NavigationItem> top;
        std::shared_ptr<NavigationItem> below;
    };

    // `barHidden`: the stack's bar as the slide starts. A bar that stays shows the arriving
    // screen's items at once on the clock, the leaving one's under the finger (which may let
    // go of the change).
    NavigationSlide(std::shared_ptr<NavigationBar> bar, std::shared_ptr<View> leaving, std::shared_ptr<View> arriving,
                    Items leavingItems, Items arrivingItems, bool barHidden, bool interactive);

    bool isInteractive() const { return m_interactive; }
    bool isLeaving(const View& view) const { return &view == m_leaving.get(); }

    // The screen on top asked for the bar hidden or shown: it goes with the screen that has it.
    void barHiddenChanged(bool hidden);
    // Moves the bar to the side of the screen it goes with; animated inside an animation block.
    void follow();
    // Puts the bar back at rest, in front of both screens: hidden as the screen on top wants
    // it. Returns that: the state asked for when the leaving screen went, else the start state.
    bool end(bool leavingWent);

private:
    enum class Ride { None, Leaving, Arriving };
    View* riddenScreen() const;
    void placeBar(double x);

    std::shared_ptr<NavigationBar> m_bar;
    std::shared_ptr<View> m_leaving;
    std::shared_ptr<View> m_arriving;
    Items m_leavingItems;
    Items m_arrivingItems;
    bool m_hiddenAtStart;
    bool m_hidden;
    bool m_interactive;
    Ride m_ride = Ride::None;
};

} // namespace ui
