#pragma once

#include <QTimer>

#include <functional>
#include <utility>

// Test steps ordered by events, never by the clock: a step runs once, from
// whichever event loop is running at the time (the capture loop's waits and
// modal boxes included), as soon as the state it waits for holds. A short
// polling timer looks at the state; how long the machine takes to get there
// does not matter. Header only, like the box recorder.
class WhenReady
{
public:
    WhenReady(std::function<bool()> condition, std::function<void()> step)
        : condition_(std::move(condition)), step_(std::move(step))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(kPollMs);
    }
    WhenReady(const WhenReady&) = delete;
    WhenReady& operator=(const WhenReady&) = delete;

    // Whether the step has run to its end (a step that opened a modal box
    // is not done while the box is open).
    bool done() const { return done_; }

private:
    void poll()
    {
        if (started_ || !condition_())
            return;
        // Stopped first: the step may open a modal box, whose own event loop
        // would otherwise look again.
        timer_.stop();
        started_ = true;
        step_();
        done_ = true;
    }

    static constexpr int kPollMs = 5;

    std::function<bool()> condition_;
    std::function<void()> step_;
    QTimer timer_;
    bool started_ = false;
    bool done_ = false;
};
