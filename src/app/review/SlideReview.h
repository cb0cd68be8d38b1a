#pragma once

#include "ReviewFrames.h"
#include "SlideModel.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <memory>
#include <vector>

// One slide under review: its video's frames, decoded ahead (ReviewFrames),
// each drawn with what the slide measured on it, the stone's limits and the
// marker's spot from the frame's record, as the analysis drew them. The
// current frame moves by steps, to either end, or to a record's frame.
class SlideReview : public QObject
{
    Q_OBJECT

public:
    explicit SlideReview(QObject* parent = nullptr);
    ~SlideReview() override;

    // Why a slide cannot be reviewed.
    enum class Refusal {
        None,
        NoVideo,      // the slide names no video
        VideoMissing, // the file is not there
        VideoUnreadable,
    };

    // Starts the review of the slide at the model's row, at its first
    // record's frame (or frame 0), frames kept at most `picture` large.
    Refusal start(const PlotSlide& slide, int row, QSize picture);
    void stop();
    bool active() const { return frames_ != nullptr; }
    int row() const { return row_; }
    const PlotSlide& slide() const { return slide_; }

    // The frames known: the slide's when it knows them, or as many as are
    // decoded so far, whichever is more.
    int frameCount() const;
    int frame() const { return frame_; }
    // The record measured on frame k (its index in the slide's records), or
    // -1 when the frame kept none.
    int recordAt(int frame) const;
    // The record of the current frame, or -1.
    int currentRecord() const { return recordAt(frame_); }

    void setFrame(int frame);
    void step(int frames) { setFrame(frame_ + frames); }
    void toRecord(int record);
    // The record with these plot coordinates (a point of its curve); -1 when
    // none of the slide's records lies there.
    int recordAtPoint(double row, double relative) const;
    int recordAtTime(double time, double angle) const;

    // The current frame with its record's limits and spot drawn on it; a
    // null image while it is not decoded yet.
    QImage picture() const;
    // The size the frames are kept at, and the video's own.
    QSize keptSize() const;
    QSize frameSize() const;
    bool decodingFinished() const { return frames_ != nullptr && frames_->finished(); }

signals:
    // The current frame changed, or arrived from the decoder.
    void frameChanged(int frame);
    // More frames are known.
    void framesKnown(int count);

private:
    void arrived();

    std::unique_ptr<ReviewFrames> frames_;
    PlotSlide slide_;
    int row_ = -1;
    int frame_ = 0;
    int decoded_ = 0;
    // Record index by frame number; -1 where a frame kept none.
    std::vector<int> recordOfFrame_;
};
