#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

// The camera menu's network cameras and hands-free slides: an entry for
// each of the last network cameras used, in the group of the camera
// entries, "Telecamera di rete…", which asks for an address, and "Slide
// automatiche". Choosing a network camera tries it (NetworkCameraDialog);
// once it answers, the live view takes it at its next pass (after the slide
// under way, which the choice ends, as choosing a camera does), it becomes
// the default camera and goes first among the recent ones.
class NetworkCameraActions : public QObject
{
    Q_OBJECT

public:
    NetworkCameraActions(QMenu& menu, QActionGroup& group, QWidget& window);

    // The network camera that is the default one (the capture starts with
    // it): its entry is checked.
    void setDefault(const QString& address);
    // Hands-free slides on or off, as the user would switch them.
    void setHandsFree(bool on);

    QAction* addressAction() const { return addressAction_; }
    QAction* handsFreeAction() const { return handsFreeAction_; }
    // The entries of the recent network cameras, newest first.
    QList<QAction*> recentActions() const { return recent_; }

    // Asks for an address (filled in with address), and with tryAtOnce tries
    // it without waiting for Collega.
    void askForCamera(const QString& address, bool tryAtOnce);

signals:
    // A network camera answered and is now the one in use (from the live
    // view's next pass): its address.
    void cameraChosen(const QString& address);
    // Something to tell the user in passing.
    void note(const QString& text);

private:
    void rebuildRecent();
    // Checks the default camera's entry again.
    void checkDefault();

    QMenu& menu_;
    QActionGroup& group_;
    QWidget& window_;
    QAction* before_ = nullptr;
    QAction* addressAction_ = nullptr;
    QAction* handsFreeAction_ = nullptr;
    QList<QAction*> recent_;
    // The default network camera (empty: a camera of this machine is), and
    // the entry of the default camera, whichever it is.
    QString default_;
    QPointer<QAction> checked_;
};
