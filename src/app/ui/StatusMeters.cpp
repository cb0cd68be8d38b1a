/*
 * Turns events from slides, the capture and the core into short lines of text for the status bar.
 * The two label meters are called directly and keep a clock of their own to work out a frame rate,
 * while the other three widgets connect to a signal in their constructors and show or hide
 * themselves as it arrives. A slide's meter expects its start first, then progress, then the
 * finished slide, whose line replaces the running one. The widgets with a warning icon share one
 * helper that builds their row.
 */
#include "StatusMeters.h"

#include "CameraAddress.h"
#include "CoreNotices.h"
#include "NetworkCamera.h"
#include "NetworkCameraDialog.h"
#include "SlideAdvice.h"
#include "SlideTrigger.h"
#include "SorvaneCore.h"
#include "SlidePlotSync.h"
#include "SlideSession.h"

#include <QDir>
#include <cstdio>
#include <QHBoxLayout>
#include <QLocale>
#include <QStyle>

namespace {

// A warning in the status bar: the warning icon at the text's height, then
// the text (named, for the tests), filling owner.
void warningRow(QWidget* owner, const QString& name, QLabel*& icon, QLabel*& text)
{
    // Both labels are children of owner, which deletes them, and the caller's pointers are set
    // through the references. Constructors call this before anything that uses those pointers.
    icon = new QLabel(owner);
    text = new QLabel(owner);
    text->setObjectName(name);
    const int side = text->fontMetrics().height();
    icon->setPixmap(owner->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon);
    layout->addWidget(text);
}

} // namespace

SlideMeter::SlideMeter(QWidget* parent) : QLabel(parent) {}

void SlideMeter::slideStarted()
{
    clock_.start();
    // A negative time means nothing is drawn yet for this slide, so its first progress call is
    // drawn without waiting.
    shownAt_ = -1;
    dropped_ = 0;
}

void SlideMeter::slideProgress(int number, int frames, int records)
{
    const qint64 elapsed = clock_.isValid() ? clock_.elapsed() : 0;
    // Skipped calls lose nothing, since each one brings running totals. With a line drawn at 40
    // ms, a call at 120 ms is skipped (80 ms later) and one at 145 ms is drawn.
    if (shownAt_ >= 0 && elapsed - shownAt_ < kProgressEveryMs)
        return;
    shownAt_ = elapsed;
    // An average since the slide began, not a momentary rate: 30 frames after 1200 ms give 25.0.
    // At zero elapsed a dash stands in, which avoids dividing by zero.
    const QString fps =
        elapsed > 0 ? QLocale().toString(frames * 1000.0 / static_cast<double>(elapsed), 'f', 1)
                    : QStringLiteral("–");
    QString text = tr("Slide %1 · frame %2 · %3 punti · %4 fps")
                       .arg(number)
                       .arg(frames)
                       .arg(records)
                       .arg(fps);
    if (dropped_ > 0)
        text += QStringLiteral(" · ") + tr("%1 frame scartati").arg(dropped_);
    setText(text);
}

void SlideMeter::slideFinished(const PlotSlide& s)
{
    const int kept = static_cast<int>(s.records.size());
    if (kept == 0) {
        setText(tr("Nessun marcatore trovato in %1 frame").arg(s.frames));
        return;
    }
    QString counts =
        tr("Slide %1: %2 punti tenuti su %3 frame analizzati").arg(s.number).arg(kept).arg(s.frames);
    // Frames a network camera let go: the slide has fewer than came.
    if (s.dropped > 0)
        counts += QStringLiteral(" · ") + tr("%1 frame scartati").arg(s.dropped);
    const QString figures = SlidePlotSync::figuresText(s.motion);
    if (!figures.isEmpty())
        setText(counts + QStringLiteral(" · ") + figures);
    else
        setText(tr("%1 · nessuna misura del moto: %2").arg(counts, motionNote(s.motion)));
}

CaptureMeter::CaptureMeter(bool cameraFound, QWidget* parent)
    : QLabel(parent), cameraFound_(cameraFound)
{
    showReading();
}

void CaptureMeter::showReading()
{
    // A negative width marks that no image is held; the rate stays empty until a first measure is
    // complete.
    if (width_ < 0) {
        setText(cameraFound_ ? tr("Nessuna immagine") : tr("Nessuna camera collegata"));
        return;
    }
    if (rate_.isEmpty())
        setText(tr("%1×%2").arg(width_).arg(height_));
    else
        setText(tr("%1×%2 · %3 fps").arg(width_).arg(height_).arg(rate_));
}

void CaptureMeter::frameRead(const cv::Mat& frame)
{
    if (frame.empty()) {
        // Just the first failed read after an image resets and redraws; further ones find the
        // width already negative.
        if (width_ >= 0) {
            width_ = height_ = -1;
            rate_.clear();
            clock_.invalidate();
            showReading();
        }
        return;
    }
    if (frame.cols != width_ || frame.rows != height_) {
        width_ = frame.cols;
        height_ = frame.rows;
        // A rate measured at the old size is dropped. The clock is invalidated too, so this same
        // frame goes on to start a new measure below.
        rate_.clear();
        clock_.invalidate();
        showReading();
    }
    // The rate counts the frames that follow the first of each measure.
    if (!clock_.isValid()) {
        clock_.start();
        frames_ = 0;
        return;
    }
    ++frames_;
    const qint64 elapsed = clock_.elapsed();
    if (elapsed < kRateOverMs)
        return;
    rate_ = QLocale().toString(frames_ * 1000.0 / static_cast<double>(elapsed), 'f', 1);
    // The frame that closes a measure also opens the next, so no interval between frames is lost.
    // Frames at 0, 500 and 1000 ms count as two over 1000 ms, shown as 2.0.
    clock_.start();
    frames_ = 0;
    showReading();
}

NetworkCameraMeter::NetworkCameraMeter(QWidget* parent) : QWidget(parent)
{
    warningRow(this, QStringLiteral("networkCamera"), icon_, text_);
    setVisible(false);
    connect(&CoreNotices::instance(), &CoreNotices::networkCameraChanged, this,
            &NetworkCameraMeter::changed);
}

void NetworkCameraMeter::changed(const QString& address, int state, int problem,
                                 const QString& detail)
{
    using State = NetworkCamera::State;
    const QString camera = cameraAddressForDisplay(address);
    const NetworkCamera::Timing timing = networkCameraTiming();
    switch (static_cast<State>(state)) {
    case State::Opening:
        // The icon is hidden on its own because showing the row would otherwise bring it back
        // after a failure.
        icon_->setVisible(false);
        text_->setText(tr("Collegamento a %1…").arg(camera));
        setVisible(true);
        return;
    case State::Lost:
    case State::Failed: {
        const QString why =
            NetworkCameraDialog::problemText(static_cast<NetworkCamera::Problem>(problem), timing.openMs);
        // A camera that streamed is lost; one that never did does not answer.
        const QString text =
            streamed_ == address
                ? tr("Telecamera di rete %1 persa (%2): nuovo tentativo ogni %3 s")
                : tr("Telecamera di rete %1 non raggiungibile (%2): nuovo tentativo ogni %3 s");
        // The wait is shown in whole seconds and never as zero: 5000 ms gives 5, 500 ms gives 1.
        text_->setText(text.arg(camera, why).arg(qMax(1, timing.retryMs / 1000)));
        text_->setToolTip(detail);
        icon_->setVisible(true);
        setVisible(true);
        std::fprintf(stderr, "Sorvane: network camera %s: %s\n", camera.toLocal8Bit().constData(),
                     detail.toLocal8Bit().constData());
        lost_ = true;
        return;
    }
    case State::Streaming:
        setVisible(false);
        // Kept through later failures, so repeated retries of this address still read as a lost
        // camera.
        streamed_ = address;
        // A first connection with no failure before it is not announced.
        if (lost_)
            emit backAgain(tr("Telecamera di rete %1 di nuovo collegata.").arg(camera));
        lost_ = false;
        return;
    case State::Stopped:
        setVisible(false);
        return;
    }
}

HandsFreeMeter::HandsFreeMeter(QWidget* parent) : QWidget(parent)
{
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("handsFree"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    setVisible(false);
    connect(&CoreNotices::instance(), &CoreNotices::handsFreeStateChanged, this,
            &HandsFreeMeter::changed);
}

void HandsFreeMeter::changed(int state)
{
    switch (state) {
    case static_cast<int>(SlideTrigger::State::Clearing):
        text_->setText(tr("Slide automatiche: in attesa che l'inquadratura sia libera…"));
        break;
    case static_cast<int>(SlideTrigger::State::Armed):
        text_->setText(tr("In attesa della pietra…"));
        break;
    case static_cast<int>(SlideTrigger::State::Running):
        text_->setText(tr("Slide automatica in corso"));
        break;
    default:
        // Any state other than the three above hides the row.
        setVisible(false);
        return;
    }
    setVisible(true);
}

SessionWarning::SessionWarning(SlideSession& session, QWidget* parent)
    : QWidget(parent), session_(session)
{
    warningRow(this, QStringLiteral("sessionWarning"), icon_, text_);
    showWarning(false);
    connect(&session_, &SlideSession::sessionFileWritten, this, &SessionWarning::written);
}

void SessionWarning::showWarning(bool shown)
{
    // The labels get their own flags besides the row's, so isHidden() on the text follows the
    // warning too.
    icon_->setVisible(shown);
    text_->setVisible(shown);
    setVisible(shown);
}

void SessionWarning::written(bool ok, const QString& error)
{
    if (ok) {
        showWarning(false);
        return;
    }
    // Names the folder when there is no session file path yet.
    const QString place = QDir::toNativeSeparators(
        session_.sessionFile().isEmpty() ? session_.sessionFilesFolder() : session_.sessionFile());
    const QString full = tr("Impossibile scrivere il file di sessione %1: %2").arg(place, error);
    // The bar gets the reason alone; the path, which can be long, is left to the tooltip on both
    // labels.
    text_->setText(tr("File di sessione non scritto: %1").arg(error));
    text_->setToolTip(full);
    icon_->setToolTip(full);
    showWarning(true);
}
