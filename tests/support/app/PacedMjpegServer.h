#pragma once

#include "NetworkCamera.h"

#include <QByteArray>
#include <QString>

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

class QThread;

// A network camera for tests: JPEG pictures served over HTTP as a multipart
// MJPEG stream (what phones and IP cameras send), at a steady pace, from a
// thread of its own, on 127.0.0.1 only, at a port the system picks.
//
// The pictures are served as a live camera shows the ice: picture i is due
// i / fps seconds after the first client's request, whoever watches; a
// client that connects later gets the picture due then and those after. A
// client that has not taken the pictures sent before (more than two of them
// still unsent) misses the next one, as a camera's sender skips frames: the
// misses are counted. After the last picture the server holds it (sends it
// again at the same pace) or ends the stream.
//
// The tests' own server rather than `ffmpeg -re ... -listen 1`: its pictures
// are encoded once, before the clock starts, so that 1080p at 60 frames a
// second costs it almost nothing; it serves the exact bytes it was given
// (a test reads each picture's number back from the recording); and it can
// drop its clients and come back on the same port.
class PacedMjpegServer
{
public:
    enum class AfterEnd { Hold, Close };
    struct Options
    {
        double fps = 30.0;
        AfterEnd afterEnd = AfterEnd::Hold;
        // The path that serves the stream; any other path gets 404.
        QByteArray path = QByteArrayLiteral("/video");
    };

    PacedMjpegServer(std::vector<QByteArray> pictures, Options options);
    ~PacedMjpegServer();
    PacedMjpegServer(const PacedMjpegServer&) = delete;
    PacedMjpegServer& operator=(const PacedMjpegServer&) = delete;

    // Listens on 127.0.0.1 at a free port; false when it cannot.
    bool start();
    quint16 port() const;
    // http://127.0.0.1:PORT/video (another path: `path`).
    QString url(const QByteArray& path = QByteArray()) const;

    // Drops every client and closes the connections that come until
    // resume(); the pictures go on being due meanwhile.
    void drop();
    void resume();
    // Reads the requests that come from now on and never answers them.
    void setSilent(bool silent);

    // Pictures sent to the stream's clients, missed by a client that fell
    // behind, and the streams answered so far.
    int sent() const;
    int missed() const;
    int streams() const;
    // The index of the picture due last (-1 before the first client).
    int due() const;
    // Whether the last picture has been due (and, with AfterEnd::Close, the
    // stream ended).
    bool finished() const;
    // The processor time the server's thread has taken (seconds), for a
    // benchmark that measures the rest of the process.
    double cpuSeconds() const;

    class Worker;

private:
    std::unique_ptr<QThread> thread_;
    Worker* worker_ = nullptr;
};

// A picture's number, written in a JPEG comment (FF FE) after its start, so
// that a picture can be told apart from the bytes alone (decoders pass over
// comments).
QByteArray withPictureNumber(const QByteArray& jpeg, int number);
// The number of a picture made by withPictureNumber; -1 when it has none.
int pictureNumber(const uchar* data, std::size_t size);
int pictureNumber(const QByteArray& jpeg);
// Frames as numbered JPEG pictures (quality 90, as OpenCV encodes them).
std::vector<QByteArray> numberedPictures(const std::vector<cv::Mat>& frames, int quality = 90);

// A port on 127.0.0.1 where nothing listens: one the system gave and took
// back.
quint16 closedPort();

// A network camera's deadlines for reading the server on a loaded machine,
// and a quick retry.
NetworkCamera::Timing loadedMachineTiming();
