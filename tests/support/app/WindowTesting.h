#pragma once

#include <QString>
#include <QTimer>

#include <functional>

class QAction;
class QPushButton;
class QWidget;

// Setting the stage for tests that build the main window.
namespace windowtesting {

// Keeps the settings store in settingsDir and presents one camera, so that
// building the window's menus shows no box and touches no user settings.
void prepareForWindow(const QString& settingsDir);

// The window's push button with this caption, or null.
QPushButton* buttonWithCaption(QWidget& window, const QString& caption);
// The window's action with this text (mnemonic included), or null.
QAction* actionWithText(QWidget& window, const QString& text);

// Drives a window from a timer while its capture loop runs: step is called
// every intervalMs, also inside the loop's waits, until it returns true.
// After `limit` calls it gives up and closes the window, so that a loop that
// stops answering fails the test instead of hanging it.
class Driver
{
public:
    Driver(QWidget& window, std::function<bool()> step, int limit = 6000, int intervalMs = 20);

    bool finished = false;
    bool gaveUp = false;

private:
    QTimer timer_;
    int calls_ = 0;
};

} // namespace windowtesting
