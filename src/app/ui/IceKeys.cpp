/*
 * Turns Space into the startStopRequested signal; the action must be added to the window, since Qt
 * ignores the shortcut of an action that no widget holds.
 */
#include "IceKeys.h"

#include <QAction>
#include <QWidget>

IceKeys::IceKeys(QWidget* window) : QObject(window)
{
    startStop_ = new QAction(tr("&Avvia o ferma la slide (START/STOP)"), this);
    startStop_->setShortcut(QKeySequence(Qt::Key_Space));
    startStop_->setShortcutContext(Qt::WindowShortcut);
    startStop_->setAutoRepeat(false);
    startStop_->setStatusTip(tr("Come il pulsante START/STOP"));
    connect(startStop_, &QAction::triggered, this, &IceKeys::startStopRequested);
    window->addAction(startStop_);
}
