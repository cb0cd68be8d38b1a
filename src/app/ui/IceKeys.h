#pragma once

#include <QObject>

class QAction;
class QWidget;

// The keys at the ice, in the whole window: Space starts and stops a slide
// as START/STOP does. A text being typed keeps its own keys (a text field
// takes Space and Backspace before any shortcut); the key does not repeat
// while it is held. Backspace, deleting the last slide, is SlideCommands'.
class IceKeys : public QObject
{
    Q_OBJECT

public:
    explicit IceKeys(QWidget* window);

    // "Avvia o ferma la slide", Space.
    QAction* startStopAction() const { return startStop_; }

signals:
    void startStopRequested();

private:
    QAction* startStop_ = nullptr;
};
