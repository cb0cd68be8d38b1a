#include "ReviewControl.h"

#include "ReviewPanel.h"
#include "RotationView.h"
#include "SlideReview.h"
#include "SlideSession.h"
#include "SorvaneCore.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

ReviewControl::ReviewControl(SlideSession& session, QLabel& picture, QCustomPlot& plot,
                             RotationView* rotation, QObject* parent)
    : QObject(parent), session_(session), picture_(picture)
{
    review_ = new SlideReview(this);
    // The review's slider lies along the picture's bottom edge, inside the
    // picture's own space; the reviewed frame is drawn above it.
    panel_ = new ReviewPanel(*review_, picture_, plot, rotation, &picture_);
    auto* pictureLayout = new QVBoxLayout(&picture_);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addStretch(1);
    pictureLayout->addWidget(panel_);
    connect(panel_, &ReviewPanel::endRequested, this, &ReviewControl::end);
    // A slide that leaves the session ends its review.
    const SlideModel& model = session_.model();
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &ReviewControl::end);
    connect(&model, &QAbstractItemModel::modelReset, this, &ReviewControl::end);
}

ReviewControl::~ReviewControl() = default;

void ReviewControl::start(int row)
{
    if (row < 0 || row >= session_.rowCount())
        return;
    const QString name = session_.model().displayName(row);
    // The picture belongs to a slide under way.
    if (getStato() == 1) {
        emit note(tr("%1: da rivedere quando la slide in corso è finita").arg(name));
        return;
    }
    if (!review_->active()) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        livePicture_ = picture_.pixmap();
#else
        livePicture_ = picture_.pixmap(Qt::ReturnByValue);
#endif
        liveAlignment_ = picture_.alignment();
    }
    const QString video = slideVideo(row);
    if (!video.isEmpty()) {
        if (review_->start(session_.slide(row), row, picture_.size()) ==
            SlideReview::Refusal::None) {
            setLivePictureHeld(true);
            picture_.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            panel_->showFrame();
            panel_->slider()->setFocus();
            return;
        }
        emit note(
            tr("%1: il video %2 non si può leggere").arg(name, QDir::toNativeSeparators(video)));
    }
    end();
}

QString ReviewControl::slideVideo(int row)
{
    const PlotSlide& slide = session_.slide(row);
    const QString name = session_.model().displayName(row);
    if (slide.video.isEmpty()) {
        emit note(tr("%1: la slide non ha un video").arg(name));
        return QString();
    }
    if (!QFileInfo(slide.video).isFile()) {
        emit note(
            tr("%1: il video %2 non c'è più").arg(name, QDir::toNativeSeparators(slide.video)));
        return QString();
    }
    return slide.video;
}

void ReviewControl::reanalyse(int row)
{
    if (row < 0 || row >= session_.rowCount())
        return;
    const QString video = slideVideo(row);
    if (video.isEmpty())
        return;
    // As a recorded video opened again: a slide of its own, from its first
    // frame, with the settings now in use.
    analyseVideoFiles({video});
    emit videoQueued();
}

void ReviewControl::end()
{
    const bool wasActive = review_->active() || livePictureHeld();
    review_->stop();
    panel_->clear();
    if (!wasActive)
        return;
    // The picture from before the review, until the live view's next frame.
    picture_.setPixmap(livePicture_);
    picture_.setAlignment(liveAlignment_);
    livePicture_ = QPixmap();
    setLivePictureHeld(false);
}
