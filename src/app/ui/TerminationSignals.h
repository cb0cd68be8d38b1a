#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

// SIGTERM, SIGINT and SIGHUP close the window as its close button does, so
// that a program left running at the ice (Sorvane --camera ADDRESS --auto)
// ends cleanly when it is told to: the slide under way ends and is kept, the
// recordings are closed whole, and the program exits with status 0. A box or
// dialog left open is closed first. The handler only writes a byte to a
// socket pair; the window is closed from the event loop.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QWidget& window);
    ~TerminationSignals() override;

private:
    void arrived();

    QWidget& window_;
    QSocketNotifier* notifier_ = nullptr;
};
