/*
 * Keeps a process-wide list of live windows, a weak reference to the key window and one hook that
 * is called whenever a window's root view controller changes. Each window adds itself to the list
 * when constructed and removes itself when destroyed, so the list holds raw pointers only.
 * windows() turns them back into shared pointers, and keyWindow() does the same from the weak
 * reference. makeKeyAndVisible() sets the key reference, unhides the window, lays it out and then
 * shows its widget, in that order.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/WindowWidget.h"

#include <QPixmap>

#include <algorithm>

namespace ui {

namespace {

std::vector<Window*>& allWindows()
{
    static std::vector<Window*> windows;
    return windows;
}

std::weak_ptr<View>& keyWindowRef()
{
    static std::weak_ptr<View> key;
    return key;
}

Window::RootViewControllerHook& rootHook()
{
    static Window::RootViewControllerHook hook;
    return hook;
}

} // namespace

Window::Window()
    : Window(Screen::main().bounds())
{
}

Window::Window(const Rect& frame)
    : View(frame)
    , m_dispatcher(std::make_unique<TouchDispatcher>(*this))
{
    allWindows().push_back(this);
    // Hidden until made key and visible, as on the phone.
    setHidden(true);
    attachWidget(nullptr);
    widget()->geometryChanged();
}

Window::~Window()
{
    auto& windows = allWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

std::shared_ptr<Window> Window::create() { return std::make_shared<Window>(); }

ViewWidget* Window::createWidget() { return new WindowWidget(*this); }

QWidget* Window::hostWidget() const { return widget(); }

// weak_from_this() is empty when the window is not held by a shared_ptr, so such a window can
// never become key.
void Window::makeKeyWindow() { keyWindowRef() = weak_from_this(); }

// An expired or empty key reference locks to null, which never equals this.
bool Window::isKeyWindow() const { return keyWindowRef().lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow()
{
    return std::dynamic_pointer_cast<Window>(keyWindowRef().lock());
}

std::vector<std::shared_ptr<Window>> Window::windows()
{
    std::vector<std::shared_ptr<Window>> result;
    for (Window* w : allWindows()) {
        // Windows not held by a shared_ptr, or already being released, lock to null and are left
        // out of the result.
        if (auto shared = std::dynamic_pointer_cast<Window>(w->weak_from_this().lock()))
            result.push_back(shared);
    }
    return result;
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    setHidden(false);
    layoutIfNeeded();
    widget()->show();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    // Setting the same controller again, null included, returns early and the hook is not called.
    if (controller == m_rootViewController)
        return;
    std::shared_ptr<ViewController> previous = std::move(m_rootViewController);
    m_rootViewController = std::move(controller);
    if (rootHook())
        rootHook()(*this, previous);
}

void Window::setRootViewControllerHook(RootViewControllerHook hook) { rootHook() = std::move(hook); }

QImage Window::renderToImage()
{
    layoutIfNeeded();
    return widget()->grab().toImage();
}

} // namespace ui
