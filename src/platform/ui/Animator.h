#pragma once

#include "platform/ui/AnimationOptions.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {
class Timer;
}

namespace ui {

class View;

// The animations of views, as values read from the clock while drawing. A change made inside
// an animation block goes to the model at once; the Animator keeps where the drawing came from
// and moves it to the model value over the duration, ticking at 60 Hz on the run loop's clock
// (common mode). Completions run on the clock when their duration has passed, or at once
// through finishAll().
class Animator {
public:
    enum Property : unsigned { Geometry = 1, Alpha = 2, BackgroundColor = 4 };
    // Geometry: frame x, y, width, height, bounds x, y. Alpha: [0]. Colour: r, g, b, a.
    using Values = std::array<double, 6>;

    static Animator& shared();

    // Ends every running animation and runs every pending completion with true, now
    // (completions that start new animations are finished as well).
    static void finishAll();

    // When off, animation blocks apply their changes at once and complete at once.
    bool areAnimationsEnabled() const { return m_enabled; }
    void setAnimationsEnabled(bool enabled) { m_enabled = enabled; }

    int runningAnimationCount() const { return int(m_tracks.size()); }
    bool isAnimating(const View& view) const;
    // Jumps the view's drawing to its model values, completions left to their timers.
    void removeAnimations(View& view);

    void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
                 std::function<void(bool)> completion);
    void withoutAnimation(const std::function<void()>& actions);

    // Used by views: values are taken before a change and compared with the model after it.
    static Values presentedValues(const View& view, Property property);
    static Values modelValues(const View& view, Property property);
    void valueChanged(View& view, Property property, const Values& before);
    Values presented(const View& view, Property property) const;
    void viewDestroyed(View& view);

private:
    struct Context {
        double duration = 0;
        double delay = 0;
        AnimationOptions options;
        bool disabled = false;
        int id = 0;
    };
    struct Track {
        View* view = nullptr;
        Property property = Geometry;
        Values from{};
        Values to{};
        double start = 0;
        double duration = 0;
        AnimationOptions options;
        int contextId = 0;
    };
    struct Completion {
        std::shared_ptr<platform::Timer> timer;
        std::function<void(bool)> block;
    };

    Animator() = default;
    Values valueAt(const Track& track, double now) const;
    void ensureTicking();
    void tick();
    void forget(std::map<std::pair<View*, Property>, Track>::iterator it);
    void runCompletion(int id);

    bool m_enabled = true;
    std::vector<Context> m_contexts;
    int m_nextId = 1;
    std::map<std::pair<View*, Property>, Track> m_tracks;
    std::map<int, Completion> m_completions;
    std::shared_ptr<platform::Timer> m_ticker;
};

} // namespace ui
