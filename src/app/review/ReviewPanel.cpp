/*
 * Turns slider moves, keys and clicks on the plots into calls on the review, and redraws the
 * picture, the position line and the markers when the review signals back. The review alone holds
 * the current frame; the slider follows it with its signals blocked, so an update does not return
 * as a new request. Markers are made when a frame is first shown and removed by clear(). The owner
 * stops the review before it calls clear(), because showFrame() ignores signals only while no
 * review is active.
 */
#include "ReviewPanel.h"

#include "SlideReview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

ReviewPanel::ReviewPanel(SlideReview& review, QLabel& picture, QCustomPlot& plot,
                         QCustomPlot* rotation, QWidget* parent)
    : QWidget(parent), review_(review), picture_(picture), plot_(plot), rotation_(rotation)
{
    setObjectName(QStringLiteral("reviewPanel"));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("reviewSlider"));
    slider_->setPageStep(kPageFrames);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("reviewPosition"));
    back_ = new QPushButton(tr("Torna alla camera"), this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider_, 1);
    layout->addWidget(position_);
    layout->addWidget(back_);
    // Stays hidden until showFrame(). Qt does not fire a shortcut whose parent widget is hidden,
    // so the keys below do nothing outside a review.
    setVisible(false);

    connect(slider_, &QSlider::valueChanged, &review_, &SlideReview::setFrame);
    connect(back_, &QPushButton::clicked, this, &ReviewPanel::endRequested);
    connect(&review_, &SlideReview::frameChanged, this, &ReviewPanel::showFrame);
    connect(&review_, &SlideReview::framesKnown, this, &ReviewPanel::framesKnown);

    // The keys work anywhere in the window while the panel shows.
    const auto key = [this](const QKeySequence& sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_Left), [this] { review_.step(-1); });
    key(QKeySequence(Qt::Key_Right), [this] { review_.step(1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { review_.step(-kPageFrames); });
    key(QKeySequence(Qt::Key_PageDown), [this] { review_.step(kPageFrames); });
    key(QKeySequence(Qt::Key_Home), [this] { review_.setFrame(0); });
    // The last frame known at the key press; while decoding goes on, a later press can go further.
    key(QKeySequence(Qt::Key_End), [this] { review_.setFrame(review_.frameCount() - 1); });
    key(QKeySequence(Qt::Key_Escape), [this] { emit endRequested(); });

    connect(&plot_, &QCustomPlot::plottableClick, this,
            [this](QCPAbstractPlottable* plottable, int dataIndex, QMouseEvent*) {
                plotClicked(plottable, dataIndex, false);
            });
    if (rotation_ != nullptr)
        connect(rotation_, &QCustomPlot::plottableClick, this,
                [this](QCPAbstractPlottable* plottable, int dataIndex, QMouseEvent*) {
                    plotClicked(plottable, dataIndex, true);
                });
}

// The plot owns the marker from its construction, so nothing here deletes it. The members that
// hold it are QPointers and turn null when the plot destroys it.
QCPItemTracer* ReviewPanel::makeMarker(QCustomPlot& plot)
{
    auto* marker = new QCPItemTracer(&plot);
    marker->setStyle(QCPItemTracer::tsCircle);
    marker->setSize(14);
    marker->setPen(QPen(Qt::red, 3.0));
    marker->setBrush(Qt::NoBrush);
    marker->setSelectable(false);
    // Over the curves and their fills, which are drawn again as slides come
    // and go.
    marker->setLayer(QStringLiteral("overlay"));
    return marker;
}

void ReviewPanel::framesKnown(int count)
{
    // A new range can clamp the slider's value, which unblocked would reach setFrame() as if the
    // user had moved it. The range comes first, since a frame past the old maximum would be cut to
    // it. 250 frames give 0 to 249, and a count of 0 gives 0 to 0.
    const QSignalBlocker block(slider_);
    slider_->setRange(0, std::max(0, count - 1));
    slider_->setValue(review_.frame());
    showFrame();
}

void ReviewPanel::showFrame()
{
    if (!review_.active())
        return;
    // Shown before height() is read below, as a layout gives a hidden widget no space.
    setVisible(true);
    {
        // The frame may have come from a key or a click on a plot, so the slider has to catch up
        // without asking for it again.
        const QSignalBlocker block(slider_);
        slider_->setValue(review_.frame());
    }
    const QImage image = review_.picture();
    // Above the panel when the panel lies along the picture's bottom edge.
    QSize room = picture_.size();
    // A 640x480 picture with a panel 30 high leaves 640x450 for the frame. The floor of 1 keeps
    // the height positive when the picture is lower than the panel.
    if (picture_.isAncestorOf(this))
        room.rheight() = std::max(1, room.height() - height());
    // Until the frame asked for is decoded, the picture says so rather than
    // show another frame under this one's slider and marks.
    const bool loading = image.isNull();
    if (loading) {
        picture_.setPixmap(QPixmap());
        picture_.setText(tr("Caricamento…"));
    } else {
        picture_.setPixmap(
            QPixmap::fromImage(image).scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    const int record = review_.currentRecord();
    const int frames = review_.frameCount();
    // Frames are shown counted from 0 and records from 1: record index 4 on frame 12 reads as
    // frame 12, point 5.
    QString where =
        record >= 0
            ? tr("Frame %1 di %2 · punto %3").arg(review_.frame()).arg(frames).arg(record + 1)
            : tr("Frame %1 di %2 · nessun punto").arg(review_.frame()).arg(frames);
    if (loading)
        where += tr(" · Caricamento…");
    position_->setText(where);

    // The record's point on each view, in the view's coordinates.
    if (plotMarker_ == nullptr)
        plotMarker_ = makeMarker(plot_);
    const PlotSlide& slide = review_.slide();
    // A frame without a record hides the marker, which would otherwise stay on the previous
    // record's point.
    plotMarker_->setVisible(record >= 0);
    if (record >= 0) {
        const PuntoTracciato& p = slide.records[static_cast<std::size_t>(record)];
        plotMarker_->position->setCoords(p.distanzaRelativa, p.y);
    }
    // Queued, so that several requests before the next event loop pass cost one redraw.
    plot_.replot(QCustomPlot::rpQueuedReplot);
    if (rotation_ != nullptr) {
        if (rotationMarker_ == nullptr)
            rotationMarker_ = makeMarker(*rotation_);
        // Times and angles can be indexed by record only when both lists are as long as the
        // records. The tests run in this order so that -1 or a short list never reaches the index;
        // a NaN angle has no point to mark.
        const bool timed = record >= 0 && slide.times.size() == slide.records.size() &&
                           slide.angles.size() == slide.records.size() &&
                           !std::isnan(slide.angles[static_cast<std::size_t>(record)]);
        rotationMarker_->setVisible(timed);
        if (timed)
            rotationMarker_->position->setCoords(slide.times[static_cast<std::size_t>(record)],
                                                 slide.angles[static_cast<std::size_t>(record)]);
        rotation_->replot(QCustomPlot::rpQueuedReplot);
    }
}

// Also runs when no review was active, so either marker may be null. removeItem() deletes the
// marker, its QPointer turns null, and the next showFrame() makes a new one.
void ReviewPanel::clear()
{
    setVisible(false);
    if (plotMarker_ != nullptr) {
        plot_.removeItem(plotMarker_);
        plot_.replot(QCustomPlot::rpQueuedReplot);
    }
    if (rotation_ != nullptr && rotationMarker_ != nullptr) {
        rotation_->removeItem(rotationMarker_);
        rotation_->replot(QCustomPlot::rpQueuedReplot);
    }
}

void ReviewPanel::plotClicked(QCPAbstractPlottable* plottable, int dataIndex, bool rotation)
{
    auto* graph = qobject_cast<QCPGraph*>(plottable);
    // The index is added to an iterator below without a further check, so it must lie within the
    // graph's data.
    if (!review_.active() || graph == nullptr || dataIndex < 0 ||
        dataIndex >= graph->data()->size())
        return;
    // recordAtPoint() takes the key as the row and the value as the relative distance, the reverse
    // of the order the marker's coordinates are set in; recordAtTime() takes time, then angle.
    const QCPGraphData point = *(graph->data()->constBegin() + dataIndex);
    // Only a point of the slide under review has a record there.
    const int record = rotation ? review_.recordAtTime(point.key, point.value)
                                : review_.recordAtPoint(point.key, point.value);
    if (record >= 0)
        review_.toRecord(record);
}
