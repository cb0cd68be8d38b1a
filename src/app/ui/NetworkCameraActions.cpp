/*
 * Adds the network camera entries to the camera menu and passes a chosen camera to the live view.
 * A choice goes through askForCamera, which runs the dialog, hands the camera over and calls
 * setDefault; that remembers the address and rebuilds the recent entries. checked_ holds the entry
 * of the default camera, local or network, and checkDefault puts the mark back on it, because a
 * click moves the mark before the camera has answered.
 */
#include "NetworkCameraActions.h"

#include "CameraAddress.h"
#include "NetworkCameraDialog.h"
#include "SorvaneCore.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

NetworkCameraActions::NetworkCameraActions(QMenu& menu, QActionGroup& group, QWidget& window)
    : QObject(&window), menu_(menu), group_(group), window_(window)
{
    if (!menu_.actions().isEmpty())
        menu_.addSeparator();
    // The recent entries go before this one.
    addressAction_ = new QAction(tr("Telecamera di &rete…"), this);
    addressAction_->setStatusTip(
        tr("Usare una telecamera in rete (un telefono o una telecamera IP) dal suo indirizzo"));
    connect(addressAction_, &QAction::triggered, this, [this] { askForCamera(QString(), false); });
    menu_.addAction(addressAction_);
    before_ = addressAction_;

    menu_.addSeparator();
    handsFreeAction_ = new QAction(tr("Slide &automatiche"), this);
    handsFreeAction_->setCheckable(true);
    handsFreeAction_->setStatusTip(tr("Iniziare una slide quando la pietra entra nell'inquadratura "
                                      "e finirla quando ne esce; START e STOP funzionano sempre"));
    connect(handsFreeAction_, &QAction::toggled, this, [](bool on) { setHandsFreeSlides(on); });
    menu_.addAction(handsFreeAction_);

    // A camera of this machine chosen is the default from now on.
    checked_ = group_.checkedAction();
    connect(&group_, &QActionGroup::triggered, this, [this](QAction* action) {
        // The group reports the recent entries too; they are skipped here, as they become the
        // default only once their camera has answered.
        if (recent_.contains(action))
            return;
        default_.clear();
        checked_ = action;
    });
    rebuildRecent();
}

void NetworkCameraActions::setHandsFree(bool on)
{
    handsFreeAction_->setChecked(on);
    // setChecked emits toggled only on a change, so this call applies the value even when the
    // entry already shows it.
    setHandsFreeSlides(on);
}

void NetworkCameraActions::setDefault(const QString& address)
{
    default_ = address;
    if (!address.isEmpty())
        rememberCameraAddress(address);
    rebuildRecent();
}

void NetworkCameraActions::rebuildRecent()
{
    for (QAction* action : recent_) {
        group_.removeAction(action);
        menu_.removeAction(action);
        delete action;
    }
    recent_.clear();
    const QStringList addresses = recentCameraAddresses();
    for (const QString& address : addresses) {
        QString text = cameraAddressForDisplay(address);
        // A single & would mark a mnemonic and vanish from the menu text, so x=1&y=2 is passed as
        // x=1&&y=2.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(text, this);
        action->setCheckable(true);
        action->setData(address);
        connect(action, &QAction::triggered, this, [this, address] {
            // The check stays with the default camera until this one answers.
            checkDefault();
            askForCamera(address, true);
        });
        group_.addAction(action);
        menu_.insertAction(before_, action);
        recent_ << action;
        // Deleting the old entry set checked_ to null if it pointed there, so the new entry for
        // the same address takes its place.
        if (!default_.isEmpty() && address == default_)
            checked_ = action;
    }
    checkDefault();
}

void NetworkCameraActions::checkDefault()
{
    if (checked_ != nullptr) {
        checked_->setChecked(true);
        return;
    }
    // With no default entry known, the group's mark is cleared rather than left on another camera.
    if (QAction* checked = group_.checkedAction())
        checked->setChecked(false);
}

void NetworkCameraActions::askForCamera(const QString& address, bool tryAtOnce)
{
    const QStringList recent = recentCameraAddresses();
    // Without an address the dialog offers the newest recent one, or an empty field when there is
    // none.
    NetworkCameraDialog dialog(recent, address.isEmpty() ? recent.value(0) : address,
                               networkCameraTiming(), &window_);
    if (tryAtOnce && !address.isEmpty())
        dialog.tryAddress();
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::unique_ptr<NetworkCamera> camera = dialog.takeCamera();
    if (camera == nullptr)
        return;
    // Read before the move below, which leaves camera null.
    const QString chosen = camera->address();
    // Choosing a camera ends the slide under way; the live view then takes
    // the new one.
    setStato(0);
    useNetworkCamera(std::move(camera));
    // A failed store is only told: the camera stays in use for this run.
    if (!setDefaultCameraAddress(chosen))
        emit note(tr("Impossibile memorizzare %1 come camera predefinita.")
                      .arg(cameraAddressForDisplay(chosen)));
    setDefault(chosen);
    emit cameraChosen(chosen);
    emit note(tr("Telecamera di rete %1 in uso.").arg(cameraAddressForDisplay(chosen)));
}
