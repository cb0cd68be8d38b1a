/*
 * Turns the progress of a slide, the frames read and the outcome of session writes into short
 * status texts. For a slide, the start call sets the clock that progress calls divide the frame
 * count by, and the finish call replaces that line without waiting for the redraw interval. The
 * capture text rests on a remembered size and rate, which a failed read or a change of size
 * resets. The warning is driven by the session's signal alone.
 */
#include "StatusMeters.h"

#include "SlideAdvice.h"
#include "SlidePlotSync.h"
#include "SlideSession.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLocale>
#include <QStyle>

SlideMeter::SlideMeter(QWidget* parent) : QLabel(parent) {}

void SlideMeter::slideStarted()
{
    clock_.start();
    // -1 means nothing drawn yet, so the slide's first progress call is shown at once.
    shownAt_ = -1;
}

void SlideMeter::slideProgress(int number, int frames, int records)
{
    const qint64 elapsed = clock_.isValid() ? clock_.elapsed() : 0;
    if (shownAt_ >= 0 && elapsed - shownAt_ < kProgressEveryMs)
        return;
    shownAt_ = elapsed;
    // The average since the slide began: 45 frames in 1500 ms give 30.0. At 0 ms a dash avoids
    // dividing by zero.
    const QString fps =
        elapsed > 0 ? QLocale().toString(frames * 1000.0 / static_cast<double>(elapsed), 'f', 1)
                    : QStringLiteral("–");
    setText(tr("Slide %1 · frame %2 · %3 punti · %4 fps")
                .arg(number)
                .arg(frames)
                .arg(records)
                .arg(fps));
}

void SlideMeter::slideFinished(const PlotSlide& s)
{
    const int kept = static_cast<int>(s.records.size());
    if (kept == 0) {
        setText(tr("Nessun marcatore trovato in %1 frame").arg(s.frames));
        return;
    }
    const QString counts =
        tr("Slide %1: %2 punti tenuti su %3 frame analizzati").arg(s.number).arg(kept).arg(s.frames);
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
    // A negative width marks that there is no picture.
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
        // Only the first of a run of failed reads resets and redraws; the rest change nothing.
        if (width_ >= 0) {
            width_ = height_ = -1;
            rate_.clear();
            clock_.invalidate();
            showReading();
        }
        return;
    }
    // A rate measured at the old size is dropped. The invalid clock makes this same frame open a
    // new measure below.
    if (frame.cols != width_ || frame.rows != height_) {
        width_ = frame.cols;
        height_ = frame.rows;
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
    // Counts intervals, not pictures: after the opening frame, 30 more in 1000 ms give 30.0.
    ++frames_;
    const qint64 elapsed = clock_.elapsed();
    if (elapsed < kRateOverMs)
        return;
    rate_ = QLocale().toString(frames_ * 1000.0 / static_cast<double>(elapsed), 'f', 1);
    // The frame that closes one measure opens the next, so no interval is lost between them.
    clock_.start();
    frames_ = 0;
    showReading();
}

SessionWarning::SessionWarning(SlideSession& session, QWidget* parent)
    : QWidget(parent), session_(session)
{
    icon_ = new QLabel(this);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("sessionWarning"));
    const int side = text_->fontMetrics().height();
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon_);
    layout->addWidget(text_);
    showWarning(false);
    connect(&session_, &SlideSession::sessionFileWritten, this, &SessionWarning::written);
}

void SessionWarning::showWarning(bool shown)
{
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
    // With no session file name to show, the message names the folder instead.
    const QString place = QDir::toNativeSeparators(
        session_.sessionFile().isEmpty() ? session_.sessionFilesFolder() : session_.sessionFile());
    const QString full = tr("Impossibile scrivere il file di sessione %1: %2").arg(place, error);
    // The bar gets only the reason; the path, which may be long, goes in the tooltips.
    text_->setText(tr("File di sessione non scritto: %1").arg(error));
    text_->setToolTip(full);
    icon_->setToolTip(full);
    showWarning(true);
}
