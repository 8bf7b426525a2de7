#pragma once

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>

namespace bench {

// Measures how long the main thread keeps its events waiting: a thread of its own posts one
// call at a time to the main thread and notes how late it runs. The longest wait is the
// longest stall a user would have felt (a touch or a frame waits as long).
class StallWatch : public QThread {
public:
    StallWatch();
    ~StallWatch() override;

    // Longest wait seen, in milliseconds, since the last reset.
    double longestMs() const { return m_state->longestUs.load() / 1000.0; }
    void reset() { m_state->longestUs = 0; }
    void stop();

protected:
    void run() override;

private:
    // Shared with the calls in flight, which may run after the watch has gone.
    struct State {
        QElapsedTimer clock;
        std::atomic<qint64> longestUs{0};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::atomic<bool> m_stopping{false};
};

} // namespace bench
