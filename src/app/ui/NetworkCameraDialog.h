#pragma once

#include "NetworkCamera.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

// "Telecamera di rete…" of the camera menu: asks for a network camera's
// address (http://, https://, rtsp://, udp://), tries it, with the deadline
// of a first opening, and closes once its first frame has come. A wrong
// address or a camera that does not answer is said in the dialog, in the
// user's words, and the address can be corrected; Cancel ends a trial at
// once. The camera that answered is handed on streaming, so that the live
// view takes it without connecting again.
class NetworkCameraDialog : public QDialog
{
    Q_OBJECT

public:
    // recent: the addresses offered (newest first); address: the one filled
    // in. timing: the trial's deadlines.
    NetworkCameraDialog(const QStringList& recent, const QString& address,
                        const NetworkCamera::Timing& timing, QWidget* parent = nullptr);
    ~NetworkCameraDialog() override;

    QString address() const;
    // The camera that answered; null unless the dialog was accepted.
    std::unique_ptr<NetworkCamera> takeCamera();

    // Tries the address filled in (Collega).
    void tryAddress();
    bool trying() const { return trial_ != nullptr; }

    // What the user is told of a network camera's problem.
    static QString problemText(NetworkCamera::Problem problem, int openMs);

    // Annulla: a trial under way ends at once.
    void reject() override;

private:
    void trialChanged();
    void showStatus(const QString& text);
    void showProblem(const QString& text);

    NetworkCamera::Timing timing_;
    QComboBox* address_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* connect_ = nullptr;
    std::unique_ptr<NetworkCamera> trial_;
    std::unique_ptr<NetworkCamera> answered_;
};
