/*
 * Tries one network camera at a time and closes as accepted when one streams. tryAddress checks
 * the text, locks the inputs and starts a NetworkCamera in trial_; the camera's thread only posts
 * a call to trialChanged, which reads the status on the dialog's thread. On success the camera
 * moves from trial_ to answered_, from which takeCamera gives it away; on failure trial_ is
 * dropped and the inputs are unlocked for a correction. Cancelling drops the trial too.
 */
#include "NetworkCameraDialog.h"

#include "CameraAddress.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

NetworkCameraDialog::NetworkCameraDialog(const QStringList& recent, const QString& address,
                                         const NetworkCamera::Timing& timing, QWidget* parent)
    : QDialog(parent), timing_(timing)
{
    // A trial tells once: a first opening that fails is not tried again.
    timing_.retryFirstOpen = false;
    setWindowTitle(tr("Telecamera di rete"));

    auto* label = new QLabel(tr("&Indirizzo della telecamera:"), this);
    address_ = new QComboBox(this);
    address_->setObjectName(QStringLiteral("address"));
    address_->setEditable(true);
    // Pressing Enter would otherwise add the typed text to the list, even an address that never
    // answers.
    address_->setInsertPolicy(QComboBox::NoInsert);
    address_->addItems(recent);
    address_->setEditText(address);
    address_->setMinimumContentsLength(40);
    label->setBuddy(address_);
    auto* hint = new QLabel(tr("Per esempio http://192.168.1.20:8080/video (un telefono o una "
                               "telecamera IP), rtsp://192.168.1.21:554/stream o udp://@:1234."),
                            this);
    hint->setWordWrap(true);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    connect_ = buttons->addButton(tr("&Collega"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Annulla"), QDialogButtonBox::RejectRole);
    connect_->setObjectName(QStringLiteral("connect"));
    connect_->setDefault(true);
    // Only the button's click is connected, not the box's accepted signal, so Collega starts a
    // trial and the dialog stays open until trialChanged accepts it.
    connect(connect_, &QPushButton::clicked, this, &NetworkCameraDialog::tryAddress);
    connect(buttons, &QDialogButtonBox::rejected, this, &NetworkCameraDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(address_);
    layout->addWidget(hint);
    layout->addWidget(status_);
    layout->addStretch();
    layout->addWidget(buttons);
    // Wide enough for an address and the messages on two or three lines.
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
    // What is typed replaces the address offered.
    address_->lineEdit()->selectAll();
    address_->setFocus();
}

NetworkCameraDialog::~NetworkCameraDialog()
{
    // The trial's thread ends before the dialog it tells.
    trial_.reset();
}

QString NetworkCameraDialog::address() const
{
    return address_->currentText().trimmed();
}

std::unique_ptr<NetworkCamera> NetworkCameraDialog::takeCamera()
{
    // Moving out leaves answered_ null, so a second call returns null.
    return std::move(answered_);
}

QString NetworkCameraDialog::problemText(NetworkCamera::Problem problem, int openMs)
{
    using Problem = NetworkCamera::Problem;
    // There is no default label, so the compiler can warn when a new Problem has no text; Broken
    // and None share the general text after the switch.
    switch (problem) {
    case Problem::HostNotFound:
        return tr("indirizzo sconosciuto o non raggiungibile: controllare il nome o il numero "
                  "della telecamera e la rete");
    case Problem::Refused:
        return tr("nessuna telecamera risponde a questo indirizzo e porta");
    // openMs is rounded to whole seconds: 4600 gives 4.6, shown as 5.
    case Problem::NoAnswer:
        return tr("nessuna risposta entro %1 s")
            .arg(static_cast<int>(std::lround(openMs / 1000.0)));
    case Problem::NotFound:
        return tr("la telecamera non conosce questo percorso (errore 404): controllare la parte "
                  "dopo il numero della porta");
    case Problem::Denied:
        return tr("servono nome utente e password (http://utente:password@…)");
    case Problem::HttpError:
        return tr("la telecamera ha risposto con un errore");
    case Problem::NoVideo:
        return tr("risponde, ma non invia un video leggibile");
    case Problem::Ended:
        return tr("la telecamera ha chiuso la connessione");
    case Problem::Broken:
    case Problem::None:
        break;
    }
    return tr("errore di lettura del video");
}

void NetworkCameraDialog::showStatus(const QString& text)
{
    status_->setText(text);
    // The dialog grows with the message, which wraps at its width.
    adjustSize();
}

void NetworkCameraDialog::showProblem(const QString& text)
{
    showStatus(text);
    connect_->setEnabled(true);
    address_->setEnabled(true);
    address_->setFocus();
}

void NetworkCameraDialog::tryAddress()
{
    const QString text = address();
    if (!isNetworkCameraAddress(text)) {
        showProblem(tr("«%1» non è l'indirizzo di una telecamera di rete: deve iniziare con "
                       "http://, https://, rtsp:// o udp:// e nominare la telecamera.")
                        .arg(text));
        return;
    }
    // Locked during the trial, so that the user cannot start a second one over it and the address
    // shown stays the one tried; showProblem unlocks both.
    connect_->setEnabled(false);
    address_->setEnabled(false);
    showStatus(tr("Collegamento a %1…").arg(cameraAddressForDisplay(text)));
    // The camera's news comes on its own thread; the dialog looks at it on
    // its own.
    trial_ = std::make_unique<NetworkCamera>(
        text,
        [this](bool statusChanged) {
            // Calls without a status change are ignored. The others are queued with the dialog as
            // context, so Qt drops those still pending when the dialog is destroyed.
            if (statusChanged)
                QMetaObject::invokeMethod(this, [this] { trialChanged(); }, Qt::QueuedConnection);
        },
        timing_);
}

void NetworkCameraDialog::trialChanged()
{
    // A queued call can arrive after its trial was accepted, failed or cancelled, and then there
    // is nothing to read. A late call that meets a newer trial just reads that trial's current
    // state.
    if (trial_ == nullptr)
        return;
    const NetworkCamera::Status status = trial_->status();
    if (status.state == NetworkCamera::State::Streaming) {
        answered_ = std::move(trial_);
        // The callback holds a pointer to this dialog, which the camera may outlive once it is
        // handed on.
        answered_->setNotify({});
        accept();
        return;
    }
    // Any other state is taken as a trial still under way.
    if (status.state != NetworkCamera::State::Failed)
        return;
    // status and text are copies, so both stay usable after the trial is destroyed.
    const QString text = trial_->address();
    trial_.reset();
    std::fprintf(stderr, "Sorvane: network camera %s: %s\n",
                 cameraAddressForDisplay(text).toLocal8Bit().constData(),
                 status.detail.toLocal8Bit().constData());
    showProblem(tr("Impossibile collegare %1: %2.")
                    .arg(cameraAddressForDisplay(text), problemText(status.problem, timing_.openMs)));
}

void NetworkCameraDialog::reject()
{
    // A trial under way ends at once.
    trial_.reset();
    QDialog::reject();
}
