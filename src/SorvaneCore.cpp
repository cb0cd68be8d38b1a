#include "SorvaneCore.h"

#include "DisplayPlot.h"
#include "EventWait.h"
#include "FrameAnalysis.h"
#include "FrameDisplay.h"
#include "UprightVideo.h"

#include <QLabel>

#include <opencv2/videoio.hpp>

#include <algorithm>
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
constexpr std::size_t kTraceStartRecords = 2000;
constexpr int kNarrowestStone = 99;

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
    // Frames are counted from 0, so that each record names the frame of the
    // slide it came from.
    int frameNum = -1;
    std::vector<cv::KeyPoint> bestKeyPoint;
    std::vector<PuntoTracciato> traccia(kTraceStartRecords);
    int idTraccia = 0;
    int res = 0;

    while (getStato() == 1 && res == 0 && !uscita) {
        readSource(origin);
        ++frameNum;
        // A long slide keeps every point: the trace grows before it is full.
        if (static_cast<std::size_t>(idTraccia) >= traccia.size())
            traccia.resize(traccia.size() * 2);
        res = frameProcessing(frameNum, bestKeyPoint, traccia, idTraccia);
        showInLabel(label_video, img_output);
        waitInLoop(kRunWaitMs);
    }

    cleanTrace(traccia, idTraccia);
    QVector<double> y;
    QVector<double> distanzaRelativa;
    traceToCurve(traccia, idTraccia, y, distanzaRelativa);
    DisplayPlot(&widget_grafico, y, distanzaRelativa, slideNr);
    slideNr += 1;
    stato = 0;
    return 0;
}

void cleanTrace(std::vector<PuntoTracciato>& traccia, int& idTraccia)
{
    const auto end = traccia.begin() + idTraccia;
    const auto kept = std::remove_if(traccia.begin(), end, [](const PuntoTracciato& p) {
        return p.noBestPoint || p.dimensioneSasso <= kNarrowestStone;
    });
    idTraccia = static_cast<int>(kept - traccia.begin());
}

void traceToCurve(const std::vector<PuntoTracciato>& traccia, int count, QVector<double>& y,
                  QVector<double>& distanzaRelativa)
{
    y.resize(count);
    distanzaRelativa.resize(count);
    for (int i = 0; i < count; ++i) {
        y[i] = static_cast<double>(traccia[i].y);
        distanzaRelativa[i] = static_cast<double>(traccia[i].distanzaRelativa);
    }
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
