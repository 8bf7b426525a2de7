#pragma once

#include "platform/ui/View.h"

#include <QImage>

#include <memory>

namespace ui {

class TouchDispatcher;
class ViewController;
class WindowWidget;

// The root of a view tree, drawn by a top-level widget of its size. The key window receives
// the application's touches (mouse input on its widget) and hosts the root view controller.
class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;
    // A window covering the main screen.
    static std::shared_ptr<Window> create();

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    static std::shared_ptr<Window> keyWindow();
    // Every window alive, oldest first.
    static std::vector<std::shared_ptr<Window>> windows();

    // The controller whose view fills the window. The controller layer installs its view when
    // one is set (see setRootViewControllerHook).
    std::shared_ptr<ViewController> rootViewController() const { return m_rootViewController; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    using RootViewControllerHook = std::function<void(Window&, const std::shared_ptr<ViewController>& previous)>;
    static void setRootViewControllerHook(RootViewControllerHook hook);

    // Lays out and draws the window into an image of its size (works offscreen).
    QImage renderToImage();

    // The top-level widget (mouse input arrives there) and the touch dispatcher behind it.
    QWidget* hostWidget() const;
    TouchDispatcher& touchDispatcher() { return *m_dispatcher; }

protected:
    ViewWidget* createWidget() override;

private:
    std::shared_ptr<ViewController> m_rootViewController;
    std::unique_ptr<TouchDispatcher> m_dispatcher;
};

} // namespace ui
