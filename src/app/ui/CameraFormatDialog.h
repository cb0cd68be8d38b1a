#pragma once

#include "CameraMode.h"

#include <QDialog>

#include <optional>

class QListWidget;

// "Formato…" of the camera menu: the modes the camera in use offers (pixel
// format, frame size, frame rate), read from its device, and the camera's own
// default. The choice is stored per camera.
class CameraFormatDialog : public QDialog
{
    Q_OBJECT

public:
    // offer: what the camera offers; stored: its stored choice, if any;
    // inUse: the capture's mode now (invalid when not known).
    CameraFormatDialog(const CameraOffer& offer, const std::optional<CameraMode>& stored,
                       const CameraMode& inUse, QWidget* parent = nullptr);

    // The selected entry: a mode, or none for the camera's own default.
    std::optional<CameraMode> choice() const;

    // Reads what the camera of capture device captureDevice offers and opens
    // the dialog. On OK stores the choice for that camera and asks the live
    // view to use it. Says so when the device cannot be read or the choice
    // cannot be stored.
    static void edit(QWidget* parent, int captureDevice);

private:
    QListWidget* modes_ = nullptr;
    QList<CameraMode> listed_; // the modes of entries 1.. (entry 0 is the default)
};
