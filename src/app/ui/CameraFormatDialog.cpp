/*
 * Lets the user pick one of the modes a camera offers, or the camera's own default, and has the
 * choice stored and applied. edit() queries the device, opens the dialog on the stored choice and
 * the granted mode, stores the result and last of all requests the change; a failure on the way
 * shows a message and ends it there. List rows are shifted by one against listed_, because row 0
 * is the default, and both the constructor and choice() depend on that shift.
 */
#include "CameraFormatDialog.h"

#include "CameraEnumeration.h"
#include "CameraModeStore.h"

#include "SorvaneCore.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

CameraFormatDialog::CameraFormatDialog(const CameraOffer& offer,
                                       const std::optional<CameraMode>& stored,
                                       const CameraMode& inUse, QWidget* parent)
    : QDialog(parent), listed_(offer.modes)
{
    setWindowTitle(tr("Formato della camera"));

    auto* camera = new QLabel(tr("Camera: %1").arg(offer.identity.text()), this);
    camera->setObjectName(QStringLiteral("camera"));
    auto* current = new QLabel(inUse.isValid() ? tr("In uso: %1").arg(cameraModeText(inUse))
                                               : tr("In uso: non noto"),
                               this);
    current->setObjectName(QStringLiteral("inUse"));

    modes_ = new QListWidget(this);
    modes_->setObjectName(QStringLiteral("modes"));
    modes_->addItem(tr("Predefinito della camera (nessuna impostazione)"));
    // Row 0 also stands for "no match yet", which works because a listed mode has row 1 or higher.
    // The first mode equal to the stored one wins: a match at index 2 selects row 3, and choice()
    // maps it back to index 2.
    int selected = 0;
    for (int i = 0; i < listed_.size(); ++i) {
        const CameraMode& mode = listed_.at(i);
        const QString name = offer.formatNames.value(mode.fourcc);
        modes_->addItem(name.isEmpty() ? cameraModeText(mode)
                                       : QStringLiteral("%1 (%2)").arg(cameraModeText(mode), name));
        if (stored && selected == 0 && sameMode(*stored, mode))
            selected = i + 1;
    }
    modes_->setCurrentRow(selected);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(camera);
    layout->addWidget(current);
    // A stored mode that matched nothing leaves the default row selected, so pressing OK without
    // another choice replaces the stored mode with the default.
    if (stored && selected == 0) {
        auto* gone = new QLabel(
            tr("La camera non offre più il formato memorizzato %1.").arg(cameraModeText(*stored)),
            this);
        gone->setObjectName(QStringLiteral("storedGone"));
        layout->addWidget(gone);
    }
    layout->addWidget(modes_);
    auto* note = new QLabel(tr("Il formato scelto viene chiesto alla camera subito, o alla fine "
                               "della slide in corso."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(modes_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

std::optional<CameraMode> CameraFormatDialog::choice() const
{
    const int row = modes_->currentRow();
    // currentRow() is -1 when no row is current, which counts as the default here, like row 0.
    if (row <= 0 || row > listed_.size())
        return std::nullopt;
    return listed_.at(row - 1);
}

void CameraFormatDialog::edit(QWidget* parent, int captureDevice)
{
    const QString node = videoDeviceNode(captureDevice);
    CameraOffer offer;
    QString error;
    if (!queryCamera(node, offer, &error)) {
        QMessageBox::critical(
            parent, tr("Sorvane"),
            tr("Impossibile leggere i formati della camera %1: %2").arg(node, error),
            QMessageBox::Ok);
        return;
    }
    CameraFormatDialog dialog(offer, storedCameraMode(offer.identity),
                              lastCameraModeOutcome().granted, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An empty choice is passed on as well: it is how the camera's default gets recorded.
    if (!storeCameraMode(offer.identity, dialog.choice())) {
        QMessageBox::critical(parent, tr("Sorvane"),
                              tr("Impossibile salvare il formato scelto: la camera resta nel "
                                 "formato in uso."),
                              QMessageBox::Ok);
        return;
    }
    // The request carries no mode, so it comes only after the choice has been stored.
    requestCameraModeChange();
}
