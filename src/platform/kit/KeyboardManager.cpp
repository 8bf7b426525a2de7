#include "platform/kit/KeyboardManager.h"

#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace kit {

namespace {

// Sees every press before a window's widget turns it into a touch. A press in the window of
// the view being edited, on anything that cannot take the keyboard itself, ends the editing.
class TouchOutsideFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && KeyboardManager::sharedManager().shouldResignOnTouchOutside())
            pressed(watched, static_cast<QMouseEvent&>(*event));
        return false;
    }

private:
    static void pressed(QObject* watched, const QMouseEvent& press)
    {
        if (press.button() != Qt::LeftButton)
            return;
        auto* editing = dynamic_cast<ui::View*>(ui::Responder::firstResponder());
        ui::Window* window = editing ? editing->window() : nullptr;
        if (!window || watched != window->hostWidget())
            return;
        const auto keep = window->weak_from_this().lock();
        window->layoutIfNeeded();
        const QPointF at = press.position();
        for (ui::View* v = window->hitTest({at.x(), at.y()}); v; v = v->superview()) {
            if (v == editing || v->canBecomeFirstResponder())
                return;
        }
        window->endEditing(true);
    }
};

QPointer<TouchOutsideFilter>& touchOutsideFilter()
{
    static QPointer<TouchOutsideFilter> filter;
    return filter;
}

} // namespace

KeyboardManager& KeyboardManager::sharedManager()
{
    static KeyboardManager manager;
    return manager;
}

void KeyboardManager::setShouldResignOnTouchOutside(bool resign)
{
    m_resignOnTouchOutside = resign;
    // Installed once per application object; it reads the setting at each press.
    if (resign && !touchOutsideFilter() && QCoreApplication::instance()) {
        touchOutsideFilter() = new TouchOutsideFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(touchOutsideFilter());
    }
}

} // namespace kit
