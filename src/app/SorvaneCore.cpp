#include "SorvaneCore.h"

#include "DisplayPlot.h"
#include "EventWait.h"
#include "FrameAnalysis.h"
#include "FrameDisplay.h"
#include "UprightVideo.h"

#include <QLabel>

#include <opencv2/videoio.hpp>

#include <iostream>

namespace {

// The module state shared by the capture loop, the frame analysis and the
// analysis run. It lives for the whole process.
int stato = 0;
int slideNr = 0;
bool uscita = false;
cv::Size s;
// The source: a camera is a plain device capture, any other source is read
// as players show it. At most one of the two is open.
cv::VideoCapture captVideo;
UprightVideo videoFile;
cv::Mat origin;
cv::Mat img_output;

constexpr int kLiveWaitMs = 500;
constexpr int kRunWaitMs = 1;

// Reads the source's next frame into frame; false, with frame empty, when
// there is none.
bool readSource(cv::Mat& frame)
{
    if (videoFile.isOpened())
        return videoFile.read(frame);
    return captVideo.read(frame);
}

// Shows a frame in the label, scaled to the label's current size with its
// proportions kept and without smoothing: the picture of MatToQImage,
// QPixmap::fromImage and QPixmap::scaled, built from the sampled pixels only.
void showInLabel(QLabel& label_video, const cv::Mat& mat)
{
    label_video.setPixmap(scaledFramePixmap(mat, label_video.width(), label_video.height()));
}

// The loops' wait. When the application quits without the window having
// closed, the wait can no longer block: end the loops as a close would.
void waitInLoop(int ms)
{
    if (!waitDispatchingEvents(ms))
        stopLoop();
}

} // namespace

void setStato(int valore)
{
    stato = valore;
}

int getStato()
{
    return stato;
}

void setSlideNr(int valore)
{
    slideNr = valore;
}

int getSlideNr()
{
    return slideNr;
}

void videoStart(QString openPath, QLabel& label_video, QCustomPlot& widget_grafico)
{
    // The loop runs whether or not the source opened: every read then fails
    // and the label stays empty until the window closes.
    startCamera(openPath);
    while (!uscita) {
        if (getStato() == 1) {
            sorvaneAnalysis(label_video, widget_grafico);
        } else {
            readCamera();
            writeImage(label_video);
        }
        waitInLoop(kLiveWaitMs);
    }
}

bool startCamera(QString openPath)
{
    bool isInt = false;
    const int deviceID = openPath.toInt(&isInt, 10);
    captVideo.release();
    videoFile.release();
    if (isInt)
        captVideo.open(deviceID);
    else
        videoFile.open(openPath.toUtf8().toStdString(), cv::CAP_ANY);
    if (!captVideo.isOpened() && !videoFile.isOpened()) {
        std::cout << "Could not open reference " << openPath.toUtf8().constData() << std::endl;
        return false;
    }
    readSource(origin);
    if (origin.empty())
        return false;
    s = origin.size();
    return true;
}

bool readCamera()
{
    readSource(origin);
    return !origin.empty();
}

void writeImage(QLabel& label_video)
{
    img_output = origin;
    showInLabel(label_video, img_output);
}

void stopLoop()
{
    uscita = true;
    captVideo.release();
    videoFile.release();
}

int frameProcessing(int& frameNum, std::vector<cv::KeyPoint>& bestKeyPoint,
                    std::vector<PuntoTracciato>& traccia, int& idTraccia)
{
    return analyseFrame(origin, s, img_output, frameNum, bestKeyPoint, traccia, idTraccia);
}

int sorvaneAnalysis(QLabel& label_video, QCustomPlot& widget_grafico)
{
    // The source's first frame was read when it was opened (startCamera) and
    // shown by the live view; it fixes the centre column, and the slide's
    // frames, counted from 0, are the ones read after it.
    SlideTracker slide(s);
    bool more = true;
    while (getStato() == 1 && more && !uscita) {
        readSource(origin);
        more = slide.feed(origin, img_output);
        showInLabel(label_video, img_output);
        waitInLoop(kRunWaitMs);
    }

    const std::vector<PuntoTracciato> kept = slide.finish();
    QVector<double> y;
    QVector<double> distanzaRelativa;
    traceToCurve(kept, static_cast<int>(kept.size()), y, distanzaRelativa);
    DisplayPlot(&widget_grafico, y, distanzaRelativa, slideNr);
    slideNr += 1;
    stato = 0;
    return 0;
}

cv::Size getFrameSize()
{
    return s;
}

cv::Mat getOrigin()
{
    return origin;
}

cv::Mat getImgOutput()
{
    return img_output;
}

void resetCoreForTesting()
{
    captVideo.release();
    videoFile.release();
    origin.release();
    img_output.release();
    s = cv::Size();
    stato = 0;
    slideNr = 0;
    uscita = false;
}

void setOriginForTesting(const cv::Mat& frame)
{
    origin = frame;
}

void setFrameSizeForTesting(cv::Size size)
{
    s = size;
}
