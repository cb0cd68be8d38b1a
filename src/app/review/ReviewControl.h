#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

class QCustomPlot;
class QLabel;
class ReviewPanel;
class RotationView;
class SlideReview;
class SlideSession;

// Reviews of the session's slides in the window's picture: starts one when
// the table asks (never while a slide runs), lends the picture to it and
// gives the live view its picture back when it ends; ends it when its slide
// leaves the session. Also measures a slide's video again as a new slide.
// What it cannot do it says in one line (note), which the window shows in
// its status bar.
class ReviewControl : public QObject
{
    Q_OBJECT

public:
    // The panel is laid along the picture's bottom edge; rotation may be
    // null.
    ReviewControl(SlideSession& session, QLabel& picture, QCustomPlot& plot,
                  RotationView* rotation, QObject* parent = nullptr);
    ~ReviewControl() override;

    SlideReview* review() const { return review_; }
    ReviewPanel* panel() const { return panel_; }

    // Puts the picture into the review of the slide at the session's row.
    void start(int row);
    // Ends the review; the live view takes the picture back.
    void end();
    // Measures the slide's video again, with the analysis settings of the
    // next slides, as a new slide (as a recorded video opened again); the
    // slide itself stays as it is.
    void reanalyse(int row);

signals:
    // Why a review or a new measure could not start.
    void note(const QString& text);
    // A slide's video was queued to be measured again: a run is requested.
    void videoQueued();

private:
    // The slide's video when it is there to be read; empty, with the reason
    // told, when there is none.
    QString slideVideo(int row);

    SlideSession& session_;
    QLabel& picture_;
    SlideReview* review_ = nullptr;
    ReviewPanel* panel_ = nullptr;
    QPixmap livePicture_;
    Qt::Alignment liveAlignment_;
};
