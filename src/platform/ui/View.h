#pragma once

#include "platform/ui/AnimationOptions.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Color.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace ui {

class GestureRecognizer;
class ViewWidget;
class Window;

// A rectangle of the interface: it owns its subviews, keeps its geometry and look exactly as
// set, and is drawn by a ViewWidget once it is in a window. Always made with std::make_shared
// (or a static create), as controllers and blocks hold weak pointers to views.
class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    static std::shared_ptr<View> create(const Rect& frame = {});

    // Geometry. The frame is in the superview's coordinates; the bounds in the view's own.
    // Changing the size through either keeps the centre.
    Rect frame() const { return {m_origin.x, m_origin.y, m_bounds.size.width, m_bounds.size.height}; }
    void setFrame(const Rect& frame);
    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    Point center() const { return frame().center(); }
    void setCenter(const Point& center);

    // Look.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    bool clipsToBounds() const { return m_layer.masksToBounds(); }
    void setClipsToBounds(bool clips) { m_layer.setMasksToBounds(clips); }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    // Inherited from the superview unless set; the default is the platform's blue.
    Color tintColor() const;
    void setTintColor(const Color& color);
    Layer& layer() { return m_layer; }
    const Layer& layer() const { return m_layer; }

    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    AutoresizingMask autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(AutoresizingMask mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }

    // Hierarchy. Adding a view that has a superview moves it.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, int index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    View* superview() const { return m_superview; }
    bool isDescendantOfView(const View* view) const;
    // This view or the first descendant (depth first) with the tag.
    View* viewWithTag(long tag);
    // The window at the root of this view's tree, if any.
    Window* window() const;

    // Called around hierarchy changes; subclasses override to react.
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void didMoveToWindow();
    virtual void didAddSubview(View* subview);
    virtual void willRemoveSubview(View* subview);

    // Coordinates. A null view means the window's coordinates.
    Point convertPointToView(const Point& point, const View* view) const;
    Point convertPointFromView(const Point& point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;

    // Layout: layoutSubviews runs on the next turn of the event loop after setNeedsLayout (a size
    // change sets it), or at once through layoutIfNeeded, before drawing and before touches.
    virtual void layoutSubviews();
    // Observers run for every view about to run layoutSubviews: helpers that place subviews by
    // rules kept on them (layout constraints) hook in here.
    using LayoutObserver = std::function<void(View&)>;
    static void addLayoutObserver(LayoutObserver observer);
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return m_needsLayout; }
    virtual Size sizeThatFits(const Size& size) const;
    void sizeToFit();

    // Drawing: subclasses draw their content in bounds coordinates, over the background.
    void setNeedsDisplay();
    virtual void draw(QPainter& painter, const Rect& rect);

    // Hit testing, front to back; hidden views, views with alpha below 0.01 and views with
    // interaction off (with their subviews) are skipped.
    virtual View* hitTest(const Point& point);
    virtual bool pointInside(const Point& point) const;
    // Desktop wheel scrolling, offered from the hit view up; true when taken.
    virtual bool scrollWheel(const Point& delta);
    // The same, for views that care where the wheel turned (in their own coordinates).
    virtual bool scrollWheelAt(const Point& delta, const Point& location);
    // A pinch on the trackpad (`factor` above 1 spreads the fingers) at a point in window
    // coordinates, offered from the hit view up; true when taken.
    virtual bool magnify(double factor, const Point& location);

    // Gesture recognisers attached to this view see touches that begin in it or its subviews.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }
    // Asked of the touched view and of the recogniser's view before a recogniser begins.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer);

    // The responder chain: the owning controller (set by the controller layer for its root
    // view), else the superview.
    Responder* nextResponder() const override;
    void setOwningController(std::weak_ptr<Responder> controller) { m_owningController = std::move(controller); }
    std::shared_ptr<Responder> owningController() const { return m_owningController.lock(); }
    // Asks the first responder inside this view to resign; with force it must.
    bool endEditing(bool force);

    // Values kept on the view by helpers that extend it; an empty value removes the key.
    void setAssociatedValue(const std::string& key, std::any value);
    std::any associatedValue(const std::string& key) const;

    // A stock Qt widget shown over this view's bounds that takes its own input (text editing,
    // the web engine). The view owns it; presses inside it go to it instead of to touches.
    void setHostsNativeWidget(QWidget* widget);
    QWidget* hostedNativeWidget() const { return m_nativeWidget; }
    // Off: presses on the hosted widget are touches of this view like any other (its gesture
    // recognisers and those of its superviews see them); the view hands on what it wants to.
    bool nativeWidgetTakesPresses() const { return m_nativeWidgetTakesPresses; }
    void setNativeWidgetTakesPresses(bool takes) { m_nativeWidgetTakesPresses = takes; }

    // Animations: the block's changes to frame, bounds, centre, alpha and background colour
    // apply to the model at once and are drawn moving over the duration on the clock; the
    // completion runs with true when the duration has passed.
    static void animateWithDuration(double duration, std::function<void()> animations,
                                    std::function<void(bool)> completion = {});
    static void animateWithDuration(double duration, double delay, AnimationOptions options,
                                    std::function<void()> animations,
                                    std::function<void(bool)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& actions);
    // What is drawn now: the model value, or its animated value while an animation runs.
    Rect presentationFrame() const;
    Rect presentationBounds() const;
    double presentationAlpha() const;
    Color presentationBackgroundColor() const;

    // The widget drawing this view; null until the view is in a window.
    ViewWidget* widget() const { return m_widget; }

protected:
    // The widget class drawing this view (the window uses its own top-level one).
    virtual ViewWidget* createWidget();
    virtual void tintColorDidChange();

private:
    friend class Layer;
    friend class LayoutQueue;
    friend class Animator;
    friend class ViewWidget;
    friend class Window;

    void setGeometry(const Point& origin, const Rect& bounds);
    void autoresizeSubviews(const Size& oldSize);
    void attachWidget(QWidget* parentWidget);
    void detachWidget();
    void layerDidChange(bool clippingChanged);
    void presentationDidChange(bool geometry = true);
    void notifyTintChanged();
    void notifyMovedToWindow();
    void insertAt(const std::shared_ptr<View>& view, size_t index);
    void insertNextTo(const std::shared_ptr<View>& view, const View* sibling, size_t offset);
    void removeSubviewEntry(View* view);
    View* topmostNeedingLayout();
    Point toWindow(Point point) const;
    Point fromWindow(Point point) const;

    Point m_origin;
    Rect m_bounds;
    double m_alpha = 1.0;
    bool m_hidden = false;
    bool m_opaque = true;
    bool m_userInteractionEnabled = true;
    bool m_needsLayout = true;
    bool m_layoutQueued = false;
    bool m_autoresizesSubviews = true;
    long m_tag = 0;
    Color m_backgroundColor = Color::clear();
    std::optional<Color> m_tintColor;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    AutoresizingMask m_autoresizingMask;
    Layer m_layer{*this};
    unsigned m_animatedProperties = 0; // kept by the Animator

    View* m_superview = nullptr;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
    std::weak_ptr<Responder> m_owningController;
    std::map<std::string, std::any> m_associated;
    QPointer<QWidget> m_nativeWidget;
    bool m_nativeWidgetTakesPresses = true;
    ViewWidget* m_widget = nullptr;
};

} // namespace ui
