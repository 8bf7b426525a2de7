/*
 * Builds the view tree: each view owns its subviews through shared pointers, keeps a raw pointer
 * to its superview, and mirrors itself onto a ViewWidget that exists only once the tree is
 * attached to a parent widget. The geometry, alpha and background colour setters snapshot the
 * presented value, store the model value, hand the snapshot to the shared Animator, then ask the
 * widget to redraw. Layout is deferred: setNeedsLayout queues a view once on LayoutQueue, and
 * layoutIfNeeded climbs to the topmost dirty ancestor before running observers and layoutSubviews
 * down the tree.
 */
#include "platform/ui/View.h"

#include "platform/ui/Animator.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutQueue.h"
#include "platform/ui/ViewWidget.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// A function-local static, so the list exists on first use; the code here only ever appends to it.
std::vector<View::LayoutObserver>& layoutObservers()
{
    static std::vector<View::LayoutObserver> observers;
    return observers;
}

// Follows superview pointers to the top; a view with no superview is its own root.
View* rootOf(const View* view)
{
    auto* v = const_cast<View*>(view);
    while (v->superview())
        v = v->superview();
    return v;
}

} // namespace

View::View() = default;

View::View(const Rect& frame)
    : m_origin(frame.origin)
    , m_bounds(0, 0, frame.width(), frame.height())
{
}

View::~View()
{
    Animator::shared().viewDestroyed(*this);
    // Qt deletes a widget's child widgets along with it, so each child's widget is unparented
    // before this view's widget is deleted; clearing m_subviews then drops this view's ownership
    // of the children.
    for (auto& child : m_subviews) {
        child->m_superview = nullptr;
        child->detachWidget();
    }
    m_subviews.clear();
    // QPointer::data() is null if Qt already destroyed the hosted widget, and deleting null does
    // nothing.
    delete m_nativeWidget.data();
    delete m_widget;
}

std::shared_ptr<View> View::create(const Rect& frame) { return std::make_shared<View>(frame); }

// --- geometry ---------------------------------------------------------------------------

void View::setGeometry(const Point& origin, const Rect& bounds)
{
    // Returning early on an unchanged value keeps equal assignments from reaching the Animator or
    // triggering relayout.
    if (origin == m_origin && bounds == m_bounds)
        return;
    // Captured before the model changes, so the Animator receives what was on screen, not the new
    // model value.
    const Animator::Values before = Animator::presentedValues(*this, Animator::Geometry);
    const Size oldSize = m_bounds.size;
    m_origin = origin;
    m_bounds = bounds;
    Animator::shared().valueChanged(*this, Animator::Geometry, before);
    // Only a size change autoresizes children and schedules layout; moving (0,0,100,50) to
    // (10,0,100,50) skips both and only redraws.
    if (oldSize != bounds.size) {
        autoresizeSubviews(oldSize);
        setNeedsLayout();
    }
    presentationDidChange();
}

void View::setFrame(const Rect& frame)
{
    // Keeps the bounds origin (the scroll offset) and takes only the frame's origin and size.
    setGeometry(frame.origin, Rect(m_bounds.x(), m_bounds.y(), frame.width(), frame.height()));
}

void View::setBounds(const Rect& bounds)
{
    // The centre stays where it is.
    Point origin = m_origin;
    if (bounds.size != m_bounds.size) {
        // Shifting by half the size difference keeps the centre: a 100-wide view at x 0 resized to
        // 60 wide gets x 20, so its centre stays at 50.
        origin.x += (m_bounds.width() - bounds.width()) / 2;
        origin.y += (m_bounds.height() - bounds.height()) / 2;
    }
    setGeometry(origin, bounds);
}

void View::setCenter(const Point& center)
{
    // Centre (50,50) with 40×20 bounds gives origin (30,40).
    setGeometry({center.x - m_bounds.width() / 2, center.y - m_bounds.height() / 2}, m_bounds);
}

void View::autoresizeSubviews(const Size& oldSize)
{
    if (!m_autoresizesSubviews)
        return;
    // Iterates a copy, since a child's setFrame can run code that changes this view's subviews.
    const auto children = m_subviews;
    for (const auto& child : children) {
        if (child->m_autoresizingMask)
            child->setFrame(autoresizedFrame(child->frame(), child->m_autoresizingMask, oldSize, m_bounds.size));
    }
}

// --- look -------------------------------------------------------------------------------

void View::setAlpha(double alpha)
{
    if (alpha == m_alpha)
        return;
    const Animator::Values before = Animator::presentedValues(*this, Animator::Alpha);
    m_alpha = alpha;
    Animator::shared().valueChanged(*this, Animator::Alpha, before);
    // Alpha and colour changes take the redraw path without the widget's geometry update.
    presentationDidChange(false);
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    // Hiding only toggles the widget's visibility; it neither animates nor schedules layout.
    if (m_widget)
        m_widget->visibilityChanged();
}

void View::setBackgroundColor(const Color& color)
{
    if (color == m_backgroundColor)
        return;
    const Animator::Values before = Animator::presentedValues(*this, Animator::BackgroundColor);
    m_backgroundColor = color;
    Animator::shared().valueChanged(*this, Animator::BackgroundColor, before);
    presentationDidChange(false);
}

void View::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    setNeedsDisplay();
}

Color View::tintColor() const
{
    if (m_tintColor)
        return *m_tintColor;
    // The nearest ancestor with an explicit tint wins; if no view up to the root has one, the
    // default blue is used.
    if (m_superview)
        return m_superview->tintColor();
    return Color::fromRgb(0, 122.0 / 255, 1.0);
}

void View::setTintColor(const Color& color)
{
    m_tintColor = color;
    notifyTintChanged();
}

void View::notifyTintChanged()
{
    tintColorDidChange();
    for (const auto& child : m_subviews) {
        // Recursion stops at children with their own tint, because their subtrees inherit from
        // them, not from this view.
        if (!child->m_tintColor)
            child->notifyTintChanged();
    }
}

void View::tintColorDidChange() { setNeedsDisplay(); }

void View::layerDidChange(bool clippingChanged)
{
    if (!m_widget)
        return;
    if (clippingChanged)
        m_widget->geometryChanged();
    m_widget->lookChanged();
}

void View::presentationDidChange(bool geometry)
{
    if (!m_widget)
        return;
    if (geometry)
        m_widget->geometryChanged();
    m_widget->lookChanged();
}

Rect View::presentationFrame() const
{
    if (!(m_animatedProperties & Animator::Geometry))
        return frame();
    const auto v = Animator::shared().presented(*this, Animator::Geometry);
    // Geometry values are read as frame x, frame y, width, height, then bounds x and y (see
    // presentationBounds).
    return {v[0], v[1], v[2], v[3]};
}

Rect View::presentationBounds() const
{
    if (!(m_animatedProperties & Animator::Geometry))
        return m_bounds;
    const auto v = Animator::shared().presented(*this, Animator::Geometry);
    return {v[4], v[5], v[2], v[3]};
}

double View::presentationAlpha() const
{
    if (!(m_animatedProperties & Animator::Alpha))
        return m_alpha;
    return Animator::shared().presented(*this, Animator::Alpha)[0];
}

Color View::presentationBackgroundColor() const
{
    if (!(m_animatedProperties & Animator::BackgroundColor))
        return m_backgroundColor;
    const auto v = Animator::shared().presented(*this, Animator::BackgroundColor);
    return {v[0], v[1], v[2], v[3]};
}

// --- hierarchy --------------------------------------------------------------------------

void View::addSubview(const std::shared_ptr<View>& view) { insertAt(view, m_subviews.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, int index)
{
    // Negative indices clamp to 0, the back of the stacking order.
    insertAt(view, size_t(std::max(index, 0)));
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) { insertNextTo(view, sibling, 0); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) { insertNextTo(view, sibling, 1); }

void View::insertNextTo(const std::shared_ptr<View>& view, const View* sibling, size_t offset)
{
    auto position = [&](const View* v) {
        return size_t(std::find_if(m_subviews.begin(), m_subviews.end(), [&](const auto& s) { return s.get() == v; })
                      - m_subviews.begin());
    };
    // An offset of 0 inserts before the sibling (below it) and 1 after it (above); a sibling that
    // is not a subview falls back to addSubview, which puts the view on top.
    size_t index = position(sibling);
    if (index == m_subviews.size())
        return addSubview(view);
    index += offset;
    // Moving within this view: the index counts without the view itself.
    if (view && view->m_superview == this && index > position(view.get()))
        --index;
    insertAt(view, index);
}

void View::insertAt(const std::shared_ptr<View>& view, size_t index)
{
    // Refuses null, the view itself and any ancestor of this view, which would make a cycle.
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;
    // A local owner keeps the view alive while it is erased from a subviews list that may hold its
    // only other reference.
    const std::shared_ptr<View> keep = view;
    if (view->m_superview == this) {
        // Only the stacking order changes.
        m_subviews.erase(std::find(m_subviews.begin(), m_subviews.end(), view));
        // Clamping after the erase makes any index past the end put the view on top.
        index = std::min(index, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + long(index), view);
        if (m_widget)
            m_widget->restack();
        return;
    }
    // Read before the move, so the window notifications are sent only if the window actually
    // changes.
    Window* oldWindow = view->window();
    view->willMoveToSuperview(this);
    View* oldSuperview = view->m_superview;
    if (oldSuperview)
        oldSuperview->removeSubviewEntry(view.get());
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + long(index), view);
    view->m_superview = this;
    if (m_widget) {
        view->attachWidget(m_widget);
        // Appending needs only a raise of the new widget; inserting in the middle restacks all
        // siblings.
        if (index + 1 == m_subviews.size())
            view->m_widget->raise();
        else
            m_widget->restack();
        m_widget->childrenChanged();
    } else {
        // With no widget here, the moved view's widget is unparented from the old tree.
        view->detachWidget();
    }
    if (oldSuperview && oldSuperview->m_widget)
        oldSuperview->m_widget->childrenChanged();
    view->setNeedsLayout();
    setNeedsLayout();
    view->didMoveToSuperview();
    if (view->window() != oldWindow)
        view->notifyMovedToWindow();
    // A view without its own tint now inherits along a new ancestor chain, so it and its
    // inheriting subtree are told.
    if (!view->m_tintColor)
        view->notifyTintChanged();
    didAddSubview(view.get());
}

void View::removeSubviewEntry(View* view)
{
    // willRemoveSubview runs while the view is still in the list.
    willRemoveSubview(view);
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const auto& v) { return v.get() == view; });
    if (it != m_subviews.end())
        m_subviews.erase(it);
    view->m_superview = nullptr;
}

void View::removeFromSuperview()
{
    View* superview = m_superview;
    if (!superview)
        return;
    // weak_from_this yields null rather than throwing for a view not owned by a shared_ptr;
    // otherwise it keeps this view alive after the superview drops its reference.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    Window* oldWindow = window();
    // Focus held by this view or any descendant is resigned before the subtree leaves its
    // superview.
    if (auto* first = dynamic_cast<View*>(Responder::firstResponder()); first && (first == this || first->isDescendantOfView(this)))
        first->resignFirstResponder();
    willMoveToSuperview(nullptr);
    superview->removeSubviewEntry(this);
    detachWidget();
    if (superview->m_widget)
        superview->m_widget->childrenChanged();
    didMoveToSuperview();
    // Leaving a superview cannot gain a window, so only a view that had one is notified.
    if (oldWindow)
        notifyMovedToWindow();
}

void View::bringSubviewToFront(const View* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const auto& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    // Moves the one element to the end and keeps the others in order: bringing A forward in [A, B,
    // C] gives [B, C, A].
    std::rotate(it, it + 1, m_subviews.end());
    if (m_widget)
        m_widget->restack();
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const auto& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    // Sending C to the back in [A, B, C] gives [C, A, B].
    std::rotate(m_subviews.begin(), it, it + 1);
    if (m_widget)
        m_widget->restack();
}

bool View::isDescendantOfView(const View* view) const
{
    // A view counts as its own descendant.
    for (const View* v = this; v; v = v->m_superview) {
        if (v == view)
            return true;
    }
    return false;
}

View* View::viewWithTag(long tag)
{
    // The view's own tag is checked before its children's, so a search for the default tag 0
    // returns this view unless its tag was changed.
    if (m_tag == tag)
        return this;
    for (const auto& child : m_subviews) {
        if (View* found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

Window* View::window() const { return dynamic_cast<Window*>(rootOf(this)); }

void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::didMoveToWindow() {}
void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}

void View::notifyMovedToWindow()
{
    didMoveToWindow();
    // Iterates a copy, since didMoveToWindow overrides may change the subviews.
    const auto children = m_subviews;
    for (const auto& child : children)
        child->notifyMovedToWindow();
}

// --- widgets ----------------------------------------------------------------------------

ViewWidget* View::createWidget() { return new ViewWidget(*this); }

void View::attachWidget(QWidget* parentWidget)
{
    // The widget is created on first attach, and a native widget hosted earlier is reparented onto
    // it at that point.
    if (!m_widget) {
        m_widget = createWidget();
        if (m_nativeWidget)
            m_nativeWidget->setParent(m_widget);
    }
    if (m_widget->parentWidget() != parentWidget)
        m_widget->setParent(parentWidget);
    for (const auto& child : m_subviews)
        child->attachWidget(m_widget);
    m_widget->attached();
}

void View::detachWidget()
{
    // Top-level widgets keep their parentage; other widgets are only unparented, not deleted, so
    // the next attachWidget reuses them.
    if (m_widget && m_widget->parentWidget() && !m_widget->isWindow())
        m_widget->setParent(nullptr);
}

void View::setHostsNativeWidget(QWidget* widget)
{
    if (m_nativeWidget == widget)
        return;
    delete m_nativeWidget.data();
    m_nativeWidget = widget;
    if (!widget)
        return;
    // Qt never delivers presses to it directly: the window's hit testing decides.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setParent(m_widget);
    // Without a view widget the native widget has no parent, so it is hidden rather than shown as
    // a window of its own.
    if (m_widget)
        m_widget->lookChanged();
    else
        widget->hide();
}

// --- coordinates ------------------------------------------------------------------------

Point View::toWindow(Point point) const
{
    // Each step up subtracts the bounds origin and adds the frame origin, stopping below the root.
    // Point (5,5) in a child at origin (10,20) of an unscrolled root becomes (15,25).
    for (const View* v = this; v->m_superview; v = v->m_superview)
        point = point - v->m_bounds.origin + v->m_origin;
    return point;
}

Point View::fromWindow(Point point) const
{
    std::vector<const View*> chain;
    for (const View* v = this; v->m_superview; v = v->m_superview)
        chain.push_back(v);
    // Applied root first, undoing toWindow step by step.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = point - (*it)->m_origin + (*it)->m_bounds.origin;
    return point;
}

Point View::convertPointToView(const Point& point, const View* view) const
{
    Point p = toWindow(point);
    if (!view)
        return p;
    const View* from = rootOf(this);
    const View* to = rootOf(view);
    // Views in different trees are related through each root's own frame, taken as its position on
    // screen.
    if (from != to) // through screen coordinates
        p = p - from->m_bounds.origin + from->m_origin - to->m_origin + to->m_bounds.origin;
    return view->fromWindow(p);
}

Point View::convertPointFromView(const Point& point, const View* view) const
{
    if (!view)
        return fromWindow(point);
    return view->convertPointToView(point, this);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    const Point p = convertPointToView(rect.origin, view);
    // Only the origin is converted; the size passes through unchanged, as the conversion only
    // translates.
    return {p.x, p.y, rect.width(), rect.height()};
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    const Point p = convertPointFromView(rect.origin, view);
    return {p.x, p.y, rect.width(), rect.height()};
}

// --- layout and drawing -----------------------------------------------------------------

void View::layoutSubviews() {}

void View::addLayoutObserver(LayoutObserver observer) { layoutObservers().push_back(std::move(observer)); }

void View::setNeedsLayout()
{
    m_needsLayout = true;
    // Not yet owned (still in its constructor): laid out once it is added somewhere.
    std::weak_ptr<View> weak = weak_from_this();
    // While m_layoutQueued is set, further calls only mark the view, so it is scheduled at most
    // once.
    if (m_layoutQueued || weak.expired())
        return;
    m_layoutQueued = true;
    LayoutQueue::schedule(weak.lock());
}

View* View::topmostNeedingLayout()
{
    View* top = this;
    // The highest dirty ancestor is chosen, not the nearest, because its layout may change this
    // view's frame and mark it again.
    for (View* v = m_superview; v; v = v->m_superview) {
        if (v->m_needsLayout)
            top = v;
    }
    return top;
}

void View::layoutIfNeeded()
{
    View* top = topmostNeedingLayout();
    if (top != this)
        return top->layoutIfNeeded();
    const std::shared_ptr<View> keep = weak_from_this().lock();
    if (m_needsLayout) {
        // Cleared before observers and layoutSubviews run, so a setNeedsLayout from inside them
        // marks the view again instead of being lost.
        m_needsLayout = false;
        for (const auto& observer : layoutObservers())
            observer(*this);
        layoutSubviews();
    }
    // Children are laid out after this view has placed them, iterating a copy in case layout
    // changes the subviews.
    const auto children = m_subviews;
    for (const auto& child : children)
        child->layoutIfNeeded();
}

Size View::sizeThatFits(const Size&) const { return m_bounds.size; }

void View::sizeToFit()
{
    // The base sizeThatFits returns the current size, so unless it is overridden sizeToFit keeps
    // both size and origin.
    const Size fitted = sizeThatFits(m_bounds.size);
    setFrame(Rect(m_origin.x, m_origin.y, fitted.width, fitted.height));
}

void View::setNeedsDisplay()
{
    if (m_widget)
        m_widget->update();
}

void View::draw(QPainter&, const Rect&) {}

// --- touches ----------------------------------------------------------------------------

View* View::hitTest(const Point& point)
{
    // A view that fails any of these tests hides its whole subtree from hits, including children
    // drawn outside its bounds.
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01 || !pointInside(point))
        return nullptr;
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        View* child = it->get();
        // Moves the point into the child's bounds coordinates: minus its frame origin, plus its
        // bounds origin.
        const Point local = point - child->m_origin + child->m_bounds.origin;
        if (View* hit = child->hitTest(local))
            return hit;
    }
    return this;
}

bool View::pointInside(const Point& point) const { return m_bounds.contains(point); }

bool View::scrollWheel(const Point&) { return false; }

bool View::magnify(double, const Point&) { return false; }
bool View::scrollWheelAt(const Point& delta, const Point&) { return scrollWheel(delta); }

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    if (!recognizer)
        return;
    // A recogniser belongs to one view at a time, so it is first removed from its previous view.
    if (View* old = recognizer->view(); old && old != this)
        old->removeGestureRecognizer(recognizer.get());
    // Adding the same recogniser twice keeps a single entry.
    if (std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) == m_gestureRecognizers.end())
        m_gestureRecognizers.push_back(recognizer);
    recognizer->m_view = weak_from_this();
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(m_gestureRecognizers.begin(), m_gestureRecognizers.end(),
                           [&](const auto& g) { return g.get() == recognizer; });
    if (it == m_gestureRecognizers.end())
        return;
    (*it)->m_view.reset();
    m_gestureRecognizers.erase(it);
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }

Responder* View::nextResponder() const
{
    // A controller that has been destroyed falls through to the superview.
    if (auto controller = m_owningController.lock())
        return controller.get();
    return m_superview;
}

bool View::endEditing(bool force)
{
    auto* first = dynamic_cast<View*>(Responder::firstResponder());
    // Nothing to resign counts as success.
    if (!first || !(first == this || first->isDescendantOfView(this)))
        return true;
    const bool resigned = first->resignFirstResponder();
    // Resignation is asked once either way; force only makes the result true.
    return force || resigned;
}

// --- associated values and animations ---------------------------------------------------

void View::setAssociatedValue(const std::string& key, std::any value)
{
    // Storing an empty std::any erases the key, so a later lookup returns an empty any, the same
    // as for a key never set.
    if (!value.has_value())
        m_associated.erase(key);
    else
        m_associated[key] = std::move(value);
}

std::any View::associatedValue(const std::string& key) const
{
    auto it = m_associated.find(key);
    return it == m_associated.end() ? std::any() : it->second;
}

void View::animateWithDuration(double duration, std::function<void()> animations, std::function<void(bool)> completion)
{
    Animator::shared().animate(duration, 0, {}, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, AnimationOptions options,
                               std::function<void()> animations, std::function<void(bool)> completion)
{
    Animator::shared().animate(duration, delay, options, animations, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& actions)
{
    Animator::shared().withoutAnimation(actions);
}

} // namespace ui
