#include "EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

bool waitDispatchingEvents(int ms)
{
    if (QCoreApplication::instance() == nullptr || QCoreApplication::closingDown())
        return false;
    // A nested event loop sleeps in the event dispatcher until an event or the
    // timer arrives. QCoreApplication::exit() ends every running loop, and once
    // the application is quitting exec() returns at once: in both cases the
    // timer is still pending when exec() returns.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms < 0 ? 0 : ms);
    loop.exec();
    return !timer.isActive();
}

bool WakeableWait::wait(int ms)
{
    if (QCoreApplication::instance() == nullptr || QCoreApplication::closingDown())
        return false;
    if (woken_.exchange(false))
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool byWake = false;
    QEventLoop* outerLoop = loop_;
    bool* outerFlag = byWake_;
    loop_ = &loop;
    byWake_ = &byWake;
    timer.start(ms < 0 ? 0 : ms);
    // A wake from now on reaches the loop: its call is queued to this thread.
    loop.exec();
    loop_ = outerLoop;
    byWake_ = outerFlag;
    if (byWake)
        woken_ = false;
    // Ended by a wake or the timer; with the timer pending and no wake, the
    // application is quitting.
    return byWake || !timer.isActive();
}

void WakeableWait::wake()
{
    woken_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (loop_ == nullptr)
                return;
            *byWake_ = true;
            loop_->quit();
        },
        Qt::QueuedConnection);
}
