/*
 * Runs the warm-up as a small state machine kept in one function-local static. start sets the
 * Profile stage and schedules a timer, and each timer fire runs step, which does one stage's work
 * and schedules the next. The stages go Profile, View, Load, then Loading until the blank page's
 * finish sets Ready. takeSpareView hands the ready view over and sends the machine back to View
 * for another, and reset deletes the spare and clears everything, started included.
 */
#include "platform/web/WebWarmUp.h"

#include "platform/foundation/RunLoopMode.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Window.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineView>

#include <memory>

namespace web {

namespace {

// The wait between steps, and before a step that found the interface busy tries again.
constexpr double kStepGap = 0.05;
constexpr double kBusyRetry = 0.25;

// step does nothing in Idle, Loading or Ready: only the load finish, takeSpareView or reset moves
// the machine on from those stages.
enum class Stage { Idle, Profile, View, Load, Loading, Ready };

struct State {
    Stage stage = Stage::Idle;
    bool started = false;
    int steps = 0;
    // Reads null once the view is destroyed, as when its host window goes; takeSpareView checks
    // this before handing anything over.
    QPointer<QWebEngineView> spare;
    std::shared_ptr<platform::Timer> timer;
};

State& state()
{
    static State s;
    return s;
}

void step();

void scheduleStep(double seconds)
{
    State& s = state();
    // At most one step is pending, because a new schedule drops the old timer.
    if (s.timer)
        s.timer->invalidate();
    s.timer = platform::Timer::scheduledTimer(
        seconds, false, [](platform::Timer&) { step(); }, platform::RunLoopMode::Default);
}

void makeSpareView()
{
    State& s = state();
    const auto window = ui::Window::keyWindow();
    QWidget* host = window ? window->hostWidget() : nullptr;
    // Kept in the window, hidden: moving it into the article's view later stays within one
    // top-level surface, which costs nothing like a new one.
    auto* view = new QWebEngineView(host);
    view->hide();
    if (host)
        view->resize(host->size());
    view->setPage(WebProfile::makePage(view));
    s.spare = view;
    // One that nobody took goes before the application does.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, view, [view] { delete view; });
}

void loadBlank()
{
    State& s = state();
    QWebEngineView* view = s.spare;
    // The spare is already gone before its load: the machine goes back to View to make another.
    if (!view) {
        s.stage = Stage::View;
        return scheduleStep(kStepGap);
    }
    s.stage = Stage::Loading;
    // The handler disconnects itself, so later loads of the taken view leave this state alone. It
    // marks Ready only if the view is still the spare and nothing has moved the stage in the
    // meantime.
    QObject::connect(view->page(), &QWebEnginePage::loadFinished, view, [view](bool) {
        QObject::disconnect(view->page(), &QWebEnginePage::loadFinished, view, nullptr);
        if (state().spare == view && state().stage == Stage::Loading)
            state().stage = Stage::Ready;
    });
    view->load(QUrl(QStringLiteral("about:blank")));
}

void step()
{
    State& s = state();
    s.timer.reset();
    // When something moves at every frame, the step is retried after 0.25 s without being counted
    // and without moving the stage.
    if (ui::DisplayLink::everyFrameCount() > 0)
        return scheduleStep(kBusyRetry);
    ++s.steps;
    switch (s.stage) {
    case Stage::Profile:
        WebProfile::shared();
        s.stage = Stage::View;
        return scheduleStep(kStepGap);
    case Stage::View:
        makeSpareView();
        s.stage = Stage::Load;
        return scheduleStep(kStepGap);
    case Stage::Load:
        return loadBlank();
    default:
        return;
    }
}

} // namespace

void WebWarmUp::start()
{
    State& s = state();
    if (s.started)
        return;
    s.started = true;
    s.stage = Stage::Profile;
    scheduleStep(kStepGap);
}

QWebEngineView* WebWarmUp::takeSpareView()
{
    State& s = state();
    if (!s.started)
        return nullptr;
    if (!s.spare && (s.stage == Stage::Loading || s.stage == Stage::Ready)) {
        // The spare went with its window: another is made.
        s.stage = Stage::View;
        scheduleStep(kStepGap);
        return nullptr;
    }
    if (s.stage != Stage::Ready)
        return nullptr;
    QWebEngineView* view = s.spare;
    // Drops the quit-time delete, because the caller owns the view now.
    QObject::disconnect(QCoreApplication::instance(), nullptr, view, nullptr);
    s.spare = nullptr;
    s.stage = Stage::View;
    scheduleStep(kStepGap);
    return view;
}

int WebWarmUp::stepsTaken() { return state().steps; }

bool WebWarmUp::isSpareReady() { return state().stage == Stage::Ready && state().spare; }

void WebWarmUp::reset()
{
    State& s = state();
    if (s.timer)
        s.timer->invalidate();
    delete s.spare.data();
    s = State{};
}

} // namespace web
