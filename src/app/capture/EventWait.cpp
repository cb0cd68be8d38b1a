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
