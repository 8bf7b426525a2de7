/*
 * Views report each property change through valueChanged, passing the values they held before it.
 * Inside an animate block the change becomes a Track from those values to the new model values,
 * keyed by view and property, and the view's bit in m_animatedProperties is set. Drawing calls
 * presentedValues, which eases between the two by the clock. A repeating timer calls tick, which
 * drops tracks whose time is up, redraws every tracked view and stops itself when no track is
 * left. Completions have one-shot timers keyed by the block's id, and the context stack makes only
 * the innermost animate or withoutAnimation block count.
 */
#include "platform/ui/Animator.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <set>

namespace ui {

namespace {

constexpr double kFrameInterval = 1.0 / 60;

double eased(double t, AnimationOptions options)
{
    // The curve sits in bits 16 and 17, so this mask leaves one of the four curve values whatever
    // other flags are set; CurveEaseOut | AllowUserInteraction gives 2 << 16.
    const unsigned curve = unsigned(options.toInt()) & (3u << 16);
    if (curve == unsigned(AnimationOption::CurveLinear))
        return t;
    if (curve == unsigned(AnimationOption::CurveEaseIn))
        return t * t;
    if (curve == unsigned(AnimationOption::CurveEaseOut))
        return 1 - (1 - t) * (1 - t);
    // Ease in-out, the zero value and so the default, is smoothstep: t = 0.25 gives 0.0625 * 2.5 =
    // 0.15625, and t = 0.5 gives exactly 0.5.
    return t * t * (3 - 2 * t);
}

} // namespace

Animator& Animator::shared()
{
    // Never destroyed: views may outlive static destruction order.
    static Animator* animator = new Animator();
    return *animator;
}

// Every property packs into the same six slots, with unused slots zero, so tracks interpolate any
// property alike and compare with ==.
Animator::Values Animator::modelValues(const View& view, Property property)
{
    switch (property) {
    case Geometry: {
        const Rect f = view.frame(), b = view.bounds();
        return {f.x(), f.y(), f.width(), f.height(), b.x(), b.y()};
    }
    case Alpha:
        return {view.alpha(), 0, 0, 0, 0, 0};
    case BackgroundColor: {
        const Color c = view.backgroundColor();
        return {c.red, c.green, c.blue, c.alpha, 0, 0};
    }
    }
    return {};
}

Animator::Values Animator::presentedValues(const View& view, Property property)
{
    // The shared map is searched only when the view's bit for this property is set; otherwise the
    // model is read directly.
    if (view.m_animatedProperties & property)
        return shared().presented(view, property);
    return modelValues(view, property);
}

Animator::Values Animator::presented(const View& view, Property property) const
{
    auto it = m_tracks.find({const_cast<View*>(&view), property});
    if (it == m_tracks.end())
        return modelValues(view, property);
    return valueAt(it->second, platform::Clock::now());
}

Animator::Values Animator::valueAt(const Track& track, double now) const
{
    // A zero or negative duration counts as finished. Because start includes the delay, t is
    // negative during the delay and the clamp holds the from values. With start 10, duration 0.5
    // and now 10.25, t is 0.5.
    double t = track.duration > 0 ? (now - track.start) / track.duration : 1.0;
    // Within 1e-9 of the end the exact target is returned, the same tolerance tick uses to drop
    // the track.
    if (t >= 1.0 - 1e-9)
        return track.to;
    t = eased(std::clamp(t, 0.0, 1.0), track.options);
    Values v{};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = track.from[i] + (track.to[i] - track.from[i]) * t;
    return v;
}

void Animator::valueChanged(View& view, Property property, const Values& before)
{
    const Values after = modelValues(view, property);
    // withoutAnimation pushes a disabled context, so changes in it are not captured even when it
    // is nested inside an animate block.
    const bool capturing = m_enabled && !m_contexts.empty() && !m_contexts.back().disabled;
    auto it = m_tracks.find({&view, property});
    // Outside animation a change drops any running track, so drawing jumps to the new model value.
    if (!capturing) {
        if (it != m_tracks.end())
            forget(it);
        return;
    }
    const Context& context = m_contexts.back();
    // Same block: the original from values and start are kept, and only the target moves.
    if (it != m_tracks.end() && it->second.contextId == context.id) {
        it->second.to = after; // changed twice in one block: one animation to the last value
        return;
    }
    // No visible change, so no track is made, and any track from an earlier block is dropped.
    if (before == after) {
        if (it != m_tracks.end())
            forget(it);
        return;
    }
    Track track{&view, property, before, after, platform::Clock::now() + context.delay, context.duration,
                context.options, context.id};
    // Replaces any track an earlier block left for this view and property.
    m_tracks[{&view, property}] = track;
    view.m_animatedProperties |= property;
    ensureTicking();
}

bool Animator::isAnimating(const View& view) const { return view.m_animatedProperties != 0; }

void Animator::forget(std::map<std::pair<View*, Property>, Track>::iterator it)
{
    // Clears the view's bit before erasing, keeping bits and map in step; erase invalidates `it`,
    // so loops pass it as it++.
    it->first.first->m_animatedProperties &= ~unsigned(it->first.second);
    m_tracks.erase(it);
}

void Animator::removeAnimations(View& view)
{
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        if (it->first.first == &view)
            forget(it++);
        else
            ++it;
    }
    // The presented values now equal the model, so the view redraws; pending completions still
    // wait for their timers.
    view.presentationDidChange();
}

void Animator::viewDestroyed(View& view)
{
    // Erases directly rather than through forget, so the view's bits are not written and no redraw
    // is asked for.
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        if (it->first.first == &view)
            it = m_tracks.erase(it);
        else
            ++it;
    }
}

void Animator::ensureTicking()
{
    // At most one ticker; a valid one is left running.
    if (m_ticker && m_ticker->isValid())
        return;
    // The callback goes through shared() rather than capturing this.
    m_ticker = platform::Timer::scheduledTimer(kFrameInterval, true, [](platform::Timer&) { shared().tick(); },
                                               platform::RunLoopMode::Common);
}

void Animator::tick()
{
    const double now = platform::Clock::now();
    // A set, so a view with several tracks redraws once per tick; every tracked view redraws,
    // because its presented value moved, whether or not its track ended.
    std::set<View*> moved;
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        moved.insert(it->first.first);
        // A tick may land a hair before the end by the sum of its intervals.
        if (now >= it->second.start + it->second.duration - 1e-9)
            forget(it++);
        else
            ++it;
    }
    for (View* view : moved)
        view->presentationDidChange();
    // Stops the timer once idle; the next valueChanged restarts it through ensureTicking.
    if (m_tracks.empty() && m_ticker) {
        m_ticker->invalidate();
        m_ticker.reset();
    }
}

void Animator::animate(double duration, double delay, AnimationOptions options,
                       const std::function<void()>& animations, std::function<void(bool)> completion)
{
    // Disabled, or no time at all: the changes apply at once and the completion gets true
    // immediately.
    if (!m_enabled || (duration <= 0 && delay <= 0)) {
        withoutAnimation(animations);
        if (completion)
            completion(true);
        return;
    }
    const int id = m_nextId++;
    m_contexts.push_back({duration, std::max(0.0, delay), options, false, id});
    if (animations)
        animations();
    // Popped as soon as the block returns, so only changes made synchronously inside it are
    // captured.
    m_contexts.pop_back();
    if (!completion)
        return;
    // The one-shot timer fires at delay plus duration and captures only the id.
    auto timer = platform::Timer::scheduledTimer(
        std::max(0.0, delay) + duration, false, [id](platform::Timer&) { shared().runCompletion(id); },
        platform::RunLoopMode::Common);
    m_completions[id] = {timer, std::move(completion)};
}

void Animator::runCompletion(int id)
{
    auto it = m_completions.find(id);
    if (it == m_completions.end())
        return;
    // The block is moved out and its entry erased before it runs, so a completion that calls
    // animate or finishAll does not see its own entry.
    auto block = std::move(it->second.block);
    m_completions.erase(it);
    if (block)
        block(true);
}

void Animator::withoutAnimation(const std::function<void()>& actions)
{
    // A disabled context gets a fresh id too, so it never matches an outer block's track in
    // valueChanged.
    m_contexts.push_back({0, 0, {}, true, m_nextId++});
    if (actions)
        actions();
    m_contexts.pop_back();
}

void Animator::finishAll()
{
    Animator& a = shared();
    // Completions may start new animations; those finish too, within reason.
    for (int round = 0; round < 100 && (!a.m_tracks.empty() || !a.m_completions.empty()); ++round) {
        std::set<View*> views;
        for (auto& entry : a.m_tracks) {
            // Bits are zeroed and views collected in a set, so each view redraws once per round.
            entry.first.first->m_animatedProperties = 0;
            views.insert(entry.first.first);
        }
        a.m_tracks.clear();
        for (View* view : views)
            view->presentationDidChange();
        // Taking the map out first means completions a block adds land in a fresh map and are
        // handled in the next round.
        auto completions = std::move(a.m_completions);
        a.m_completions.clear();
        // All timers are invalidated before any block runs, so none fires a second time later.
        for (auto& entry : completions) {
            if (entry.second.timer)
                entry.second.timer->invalidate();
        }
        for (auto& entry : completions) {
            if (entry.second.block)
                entry.second.block(true);
        }
    }
    // Every track is gone by now, so the ticker has nothing left to move.
    if (a.m_ticker) {
        a.m_ticker->invalidate();
        a.m_ticker.reset();
    }
}

} // namespace ui
