#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <opencv2/core.hpp>

class QLabel;

class SlideSession;
struct PlotSlide;

// The status bar's meters.

// The slide under way (frame, points, frames per second), then the finished
// slide's line: its points kept out of the frames analysed and its figures,
// or why it has none.
class SlideMeter : public QLabel
{
    Q_OBJECT

public:
    explicit SlideMeter(QWidget* parent = nullptr);

    // A slide began: its rate is measured from now.
    void slideStarted();
    // After each frame of the slide that will be slide `number`; redrawn at
    // most every kProgressEveryMs.
    void slideProgress(int number, int frames, int records);
    // The frames a network camera let go since the slide began.
    void slideDropped(int dropped) { dropped_ = dropped; }
    // The slide is on the plot.
    void slideFinished(const PlotSlide& slide);

    // The slide's line is redrawn at most this often.
    static constexpr qint64 kProgressEveryMs = 100;

private:
    QElapsedTimer clock_;
    qint64 shownAt_ = -1;
    int dropped_ = 0;
};

// The frame size and the measured frame rate of what the capture reads; in
// the live view one frame every half second.
class CaptureMeter : public QLabel
{
    Q_OBJECT

public:
    // cameraFound: whether a camera was found at start-up (what an empty
    // source is called).
    explicit CaptureMeter(bool cameraFound, QWidget* parent = nullptr);

    // A frame was read (empty: the read failed).
    void frameRead(const cv::Mat& frame);

    // The rate is measured over at least this long.
    static constexpr qint64 kRateOverMs = 1000;

private:
    void showReading();

    bool cameraFound_ = false;
    QElapsedTimer clock_;
    int frames_ = 0;
    int width_ = -1;
    int height_ = -1;
    QString rate_;
};

// The network camera in use, while it is not streaming: connecting to it,
// or lost (why, and that it is tried again). A camera that comes back is
// told in passing (backAgain).
class NetworkCameraMeter : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkCameraMeter(QWidget* parent = nullptr);

    QLabel* text() const { return text_; }

signals:
    void backAgain(const QString& text);

private:
    void changed(const QString& address, int state, int problem, const QString& detail);

    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    bool lost_ = false;
    // The camera that last streamed.
    QString streamed_;
};

// What the hands-free watch does, while hands-free slides are on:
// "In attesa della pietra…" while it waits for the stone.
class HandsFreeMeter : public QWidget
{
    Q_OBJECT

public:
    explicit HandsFreeMeter(QWidget* parent = nullptr);

    QLabel* text() const { return text_; }

private:
    void changed(int state);

    QLabel* text_ = nullptr;
};

// Shown while the session file cannot be written: a warning icon and the
// reason beside it, until a write works again.
class SessionWarning : public QWidget
{
    Q_OBJECT

public:
    explicit SessionWarning(SlideSession& session, QWidget* parent = nullptr);

    QLabel* text() const { return text_; }

private:
    void written(bool ok, const QString& error);
    void showWarning(bool shown);

    SlideSession& session_;
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
};
