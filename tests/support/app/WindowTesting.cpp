/*
 * Prepares settings and a single camera before a window is built, looks up its buttons and actions
 * by exact text, and steps it from a timer. The window must outlive its Driver, whose callback
 * holds it by reference.
 */
#include "WindowTesting.h"

#include <QWidget>

#include "CameraList.h"

#include <QAction>
#include <QPushButton>
#include <QSettings>

namespace windowtesting {

void prepareForWindow(const QString& settingsDir)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    setCameraEnumerator([] {
        return QList<CameraDevice>{{QStringLiteral("Test camera"), QStringLiteral("/dev/video0")}};
    });
}

QPushButton* buttonWithCaption(QWidget& window, const QString& caption)
{
    const auto buttons = window.findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        if (button->text() == caption)
            return button;
    return nullptr;
}

QAction* actionWithText(QWidget& window, const QString& text)
{
    const auto actions = window.findChildren<QAction*>();
    for (QAction* action : actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

Driver::Driver(QWidget& window, std::function<bool()> step, int limit, int intervalMs)
{
    QObject::connect(&timer_, &QTimer::timeout, [this, &window, step, limit] {
        // The timer keeps ticking after the end, so this stops further steps.
        if (finished)
            return;
        // With the defaults, tick 6001 closes the window, after about 120 seconds at 20 ms each.
        if (++calls_ > limit) {
            gaveUp = true;
            finished = true;
            window.close();
            return;
        }
        finished = step();
    });
    timer_.start(intervalMs);
}

} // namespace windowtesting
