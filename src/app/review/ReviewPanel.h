#pragma once

#include <QPointer>
#include <QWidget>

#include <qcustomplot.h>

class QLabel;
class QMouseEvent;
class QPushButton;
class QSlider;
class SlideReview;

// What the window shows of a review: under the picture a slider over the
// slide's frames, the frame's number and record, and "Torna alla camera";
// the picture itself in the window's video label; the current record marked
// on the slide's curve and on the rotation view. ← → step one frame, Page Up
// and Page Down ten, Home and End go to the ends, Esc ends the review; a
// click on a point of the slide's curves goes to its frame. Hidden while
// nothing is reviewed.
class ReviewPanel : public QWidget
{
    Q_OBJECT

public:
    // rotation may be null.
    ReviewPanel(SlideReview& review, QLabel& picture, QCustomPlot& plot, QCustomPlot* rotation,
                QWidget* parent = nullptr);

    static constexpr int kPageFrames = 10;

    QSlider* slider() const { return slider_; }
    QLabel* position() const { return position_; }
    QPushButton* backButton() const { return back_; }
    // The markers of the current record on the slide plot and the rotation
    // view (hidden when the frame kept no record).
    QCPItemTracer* plotMarker() const { return plotMarker_; }
    QCPItemTracer* rotationMarker() const { return rotationMarker_; }

    // Shows the review's current frame again (after the picture's size
    // changed, or the review began).
    void showFrame();
    // Takes the markers off and hides the panel.
    void clear();

signals:
    // Esc or "Torna alla camera".
    void endRequested();

private:
    void framesKnown(int count);
    void plotClicked(QCPAbstractPlottable* plottable, int dataIndex, bool rotation);
    QCPItemTracer* makeMarker(QCustomPlot& plot);

    SlideReview& review_;
    QLabel& picture_;
    QCustomPlot& plot_;
    QPointer<QCustomPlot> rotation_;
    QSlider* slider_ = nullptr;
    QLabel* position_ = nullptr;
    QPushButton* back_ = nullptr;
    QPointer<QCPItemTracer> plotMarker_;
    QPointer<QCPItemTracer> rotationMarker_;
};
