#pragma once

#include <QObject>
#include <QString>

// What the capture loop and the analysis run tell the window, as signals of
// one object that lives for the whole process on the GUI thread. The window
// shows them; the loops go on whether anyone listens or not.
class CoreNotices : public QObject
{
    Q_OBJECT

public:
    static CoreNotices& instance();

signals:
    // The camera's capture mode after it was opened or changed, as text
    // ("MJPG 1920×1080, 60 fps").
    void cameraModeGranted(const QString& mode);
    // A stored capture mode the camera refused or no longer offers; the
    // camera's own mode stays. message says which, for the user.
    void cameraModeRefused(const QString& message);
    // A slide kept no record, and the analysis saw why: message is the
    // advice for the user.
    void slideHint(const QString& message);
    // The analysis settings asked for are now those of the next slides.
    void analysisSettingsApplied();
    // A camera slide's recording stopped, or did not start, while the slide
    // went on: diskFull when the free space fell below the margin, else the
    // file could not be written (error says why).
    void recordingStopped(const QString& path, bool diskFull, const QString& error);
    // The network camera in use changed: state and problem are
    // NetworkCamera::State and NetworkCamera::Problem, detail FFmpeg's words.
    void networkCameraChanged(const QString& address, int state, int problem,
                              const QString& detail);
    // The hands-free watch's state: -1 off, else SlideTrigger::State.
    void handsFreeStateChanged(int state);

private:
    CoreNotices() = default;
};
