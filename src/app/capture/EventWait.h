#pragma once

#include <QObject>

#include <atomic>

class QEventLoop;

// Blocks for ms milliseconds while the calling thread's events are dispatched,
// sleeping while nothing happens. Returns early once the application quits.
// Stands in for cv::waitKey, which with Debian's OpenCV neither waits nor
// dispatches events unless an OpenCV window was opened.
// Returns false when the wait was cut short because the application is
// quitting, true otherwise.
bool waitDispatchingEvents(int ms);

// The same wait, ended early by wake() from any thread: the capture loop
// waits so for a network camera's next frame. A wake() that comes while no
// wait runs ends the next wait at once. Lives on the thread that waits.
class WakeableWait : public QObject
{
public:
    // Waits at most ms milliseconds; false when the application is quitting.
    bool wait(int ms);
    // Ends the wait under way, or the next one.
    void wake();

private:
    std::atomic<bool> woken_{false};
    QEventLoop* loop_ = nullptr;
    bool* byWake_ = nullptr;
};
