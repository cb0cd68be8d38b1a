/*
 * Keeps the current frame of one slide and links frame numbers to the slide's records. start()
 * copies the slide, builds the frame-to-record table and opens a ReviewFrames, whose notices are
 * queued from the decoding thread to arrived() on this object's thread. frames_ is non-null
 * exactly while a review is active, and the methods that need frames check it first. picture()
 * joins the decoded frame with its record's marks when asked.
 */
#include "SlideReview.h"

#include "AnalysisParameters.h"
#include "MatToQImage.h"

#include <QFileInfo>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

SlideReview::SlideReview(QObject* parent) : QObject(parent) {}

SlideReview::~SlideReview() = default;

SlideReview::Refusal SlideReview::start(const PlotSlide& slide, int row, QSize picture)
{
    stop();
    if (slide.video.isEmpty())
        return Refusal::NoVideo;
    if (!QFileInfo(slide.video).isFile())
        return Refusal::VideoMissing;
    slide_ = slide;
    row_ = row;
    recordOfFrame_.clear();
    for (std::size_t i = 0; i < slide_.records.size(); ++i) {
        // Records on frames 3 and 5 give the table -1, -1, -1, 0, -1, 1. A negative frame number
        // gets no entry, and of two records on the same frame the later one stays.
        const int f = slide_.records[i].frameNum;
        if (f < 0)
            continue;
        if (f >= static_cast<int>(recordOfFrame_.size()))
            recordOfFrame_.resize(static_cast<std::size_t>(f) + 1, -1);
        recordOfFrame_[static_cast<std::size_t>(f)] = static_cast<int>(i);
    }
    auto frames = std::make_unique<ReviewFrames>();
    const int expected = std::max(slide_.frames, static_cast<int>(recordOfFrame_.size()));
    // Runs on the decoding thread, so the work is queued to this object's thread, where signals
    // may reach widgets. The call is dropped if this object is destroyed first.
    if (!frames->open(slide_.video, cv::Size(picture.width(), picture.height()), expected, [this] {
            QMetaObject::invokeMethod(
                this, [this] { arrived(); }, Qt::QueuedConnection);
        })) {
        row_ = -1;
        return Refusal::VideoUnreadable;
    }
    // Taken over only once open, so a refused video leaves active() false.
    frames_ = std::move(frames);
    decoded_ = 0;
    frame_ = slide_.records.empty() ? 0 : std::max(0, slide_.records.front().frameNum);
    // The range goes out before the frame, so that a slider can already hold the frame's number.
    emit framesKnown(frameCount());
    emit frameChanged(frame_);
    return Refusal::None;
}

void SlideReview::stop()
{
    // Waits for the decoding thread to end. Notices it had already queued can still reach
    // arrived(), which finds no frames or reads those of the next review.
    frames_.reset();
    row_ = -1;
    frame_ = 0;
    decoded_ = 0;
}

int SlideReview::frameCount() const
{
    if (frames_ == nullptr)
        return 0;
    // A finished decoding knows the video's length (read from the frames
    // themselves: the last frame's notice may still be on its way); until
    // then the slide's own count stands for it.
    if (frames_->finished())
        return frames_->decoded();
    // With 120 frames in the slide and 40 decoded this gives 120; if decoding ends at 118, the
    // count becomes 118.
    return std::max({slide_.frames, decoded_, static_cast<int>(recordOfFrame_.size())});
}

void SlideReview::arrived()
{
    if (frames_ == nullptr)
        return;
    const int before = decoded_;
    decoded_ = frames_->decoded();
    // The end is announced even without a new frame, because the count may change from the slide's
    // to the decoded one.
    if (decoded_ != before || frames_->finished())
        emit framesKnown(frameCount());
    // The current frame has just come.
    if (frame_ >= before && frame_ < decoded_)
        emit frameChanged(frame_);
}

int SlideReview::recordAt(int frame) const
{
    if (frame < 0 || frame >= static_cast<int>(recordOfFrame_.size()))
        return -1;
    return recordOfFrame_[static_cast<std::size_t>(frame)];
}

void SlideReview::setFrame(int frame)
{
    if (frames_ == nullptr)
        return;
    // The upper limit is held at 0 or more, since std::clamp needs its bounds in order.
    frame = std::clamp(frame, 0, std::max(0, frameCount() - 1));
    // An unchanged frame sends no signal, which also ends the loop between slider and review.
    if (frame == frame_)
        return;
    frame_ = frame;
    emit frameChanged(frame_);
}

void SlideReview::toRecord(int record)
{
    if (record >= 0 && record < static_cast<int>(slide_.records.size()))
        setFrame(slide_.records[static_cast<std::size_t>(record)].frameNum);
}

int SlideReview::recordAtPoint(double row, double relative) const
{
    for (std::size_t i = 0; i < slide_.records.size(); ++i) {
        const PuntoTracciato& p = slide_.records[i];
        // Exact equality is meant for coordinates taken from the plotted point, not from the mouse
        // position. With equal points the first record is found.
        if (p.y == row && static_cast<double>(p.distanzaRelativa) == relative)
            return static_cast<int>(i);
    }
    return -1;
}

int SlideReview::recordAtTime(double time, double angle) const
{
    if (slide_.times.size() != slide_.records.size() ||
        slide_.angles.size() != slide_.records.size())
        return -1;
    for (std::size_t i = 0; i < slide_.records.size(); ++i)
        if (slide_.times[i] == time && slide_.angles[i] == angle)
            return static_cast<int>(i);
    return -1;
}

QSize SlideReview::keptSize() const
{
    if (frames_ == nullptr)
        return QSize();
    return QSize(frames_->keptSize().width, frames_->keptSize().height);
}

QSize SlideReview::frameSize() const
{
    if (frames_ == nullptr)
        return QSize();
    return QSize(frames_->frameSize().width, frames_->frameSize().height);
}

QImage SlideReview::picture() const
{
    if (frames_ == nullptr)
        return QImage();
    const cv::Mat kept = frames_->frame(frame_);
    if (kept.empty())
        return QImage();
    QImage image = MatToQImage(kept).convertToFormat(QImage::Format_RGB32);
    const int record = currentRecord();
    if (record < 0)
        return image;
    // The limits and the spot as the analysis drew them, at the kept size.
    const PuntoTracciato& p = slide_.records[static_cast<std::size_t>(record)];
    // One scale serves both axes, since the kept size has the frame's proportions.
    const double scale = kept.cols / static_cast<double>(frames_->frameSize().width);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(0, 255, 0));
    pen.setWidthF(std::max(1.0, analysis::kMarkThickness * scale));
    painter.setPen(pen);
    // Half a pixel is added to aim at the pixel's centre: at scale 0.5, row 100 is drawn at 50.25.
    const double y = (p.y + 0.5) * scale;
    const double half = std::max(3.0, analysis::kMarkHalfHeight * scale);
    for (const int column : {p.limiteSx, p.limiteDx}) {
        const double x = (column + 0.5) * scale;
        painter.drawLine(QPointF(x, y - half), QPointF(x, y + half));
    }
    // The radius is 8 at full size and 4 at half; below that it stays 4, so the spot can still be
    // seen on small frames.
    const double radius = std::max(4.0, 8.0 * scale);
    painter.drawEllipse(QPointF((p.x + 0.5) * scale, y), radius, radius);
    return image;
}
