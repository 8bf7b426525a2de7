#pragma once

class QWebEngineView;

namespace web {

// Gets the web engine ready ahead of the first page, so that neither the first screen nor the
// first article waits for it: the shared profile, then a spare engine view in the key window
// (hidden, at the window's size) whose page has loaded a blank document, so that its renderer
// runs. The work goes in short steps on the main run loop, each one only while the interface is
// at rest: its steps are default-mode timers, which wait while a touch is down, and a step that
// finds something moving at every frame (a list coasting, a carousel sliding) waits again.
// After an article has taken the spare view a new one is prepared the same way.
class WebWarmUp {
public:
    // Begins the steps; once per run, later calls do nothing.
    static void start();
    // The spare view, once its blank document has loaded; null otherwise (it is then made
    // anew by the caller). The caller owns it. A new spare is prepared after each one taken.
    static QWebEngineView* takeSpareView();

    // For tests: steps done so far, whether a spare is ready, and a fresh state.
    static int stepsTaken();
    static bool isSpareReady();
    static void reset();
};

} // namespace web
