/*
 * Streams JPEG pictures to HTTP clients as one multipart reply that goes on from picture to
 * picture, paced by a clock on a thread of its own. The public methods either run a step on that
 * thread through a blocking queued call or touch only the worker's atomics, so sockets and timer
 * stay with one thread. A request that is accepted adds its socket to the streaming list, and the
 * first one starts the clock; from then on sendDue() works out what is due and arms the timer for
 * its next run. The functions at the end write a number into a picture's bytes and read it back.
 */
#include "PacedMjpegServer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

const QByteArray kBoundary = QByteArrayLiteral("sorvaneframe");
// The trailing space belongs to the tag: pictureNumber() parses all that follows it as the number.
const QByteArray kCommentTag = QByteArrayLiteral("sorvane picture ");
// A client with more than this many pictures' bytes still unsent misses the
// next picture.
constexpr int kBehindPictures = 2;

} // namespace

// Lives on the server's thread. Its lists, clock and request buffers have no lock because only
// that thread uses them; what other threads read or set is atomic.
class PacedMjpegServer::Worker : public QObject
{
public:
    Worker(std::vector<QByteArray> pictures, Options options)
        : pictures_(std::move(pictures)), options_(std::move(options))
    {
    }

    // On the worker's thread.
    bool listen()
    {
        // Server and timer are made in this call, not in the constructor, because a QObject
        // belongs to the thread that creates it and a timer can only be started from its own
        // thread.
        server_ = new QTcpServer(this);
        QObject::connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
        tick_ = new QTimer(this);
        tick_->setSingleShot(true);
        tick_->setTimerType(Qt::PreciseTimer);
        QObject::connect(tick_, &QTimer::timeout, this, [this] { sendDue(); });
        if (!server_->listen(QHostAddress::LocalHost, 0))
            return false;
        port_ = server_->serverPort();
        return true;
    }

    void shutDown()
    {
        tick_->stop();
        for (QTcpSocket* client : clients_)
            client->abort();
        qDeleteAll(clients_);
        clients_.clear();
        if (server_ != nullptr)
            server_->close();
    }

    void drop()
    {
        down_ = true;
        // abort() emits disconnected at once, and that handler takes the socket out of both lists.
        // Looping over a copy keeps the loop valid while this happens.
        const QList<QTcpSocket*> clients = clients_;
        clients_.clear();
        streaming_.clear();
        for (QTcpSocket* client : clients) {
            client->abort();
            client->deleteLater();
        }
    }

    // Shared with the callers' threads: the getters read these directly, and resume() and
    // setSilent() write down_ and silent_ without going through the event loop.
    std::atomic<quint16> port_{0};
    std::atomic<bool> down_{false};
    std::atomic<bool> silent_{false};
    std::atomic<int> sent_{0};
    std::atomic<int> missed_{0};
    std::atomic<int> streams_{0};
    std::atomic<int> due_{-1};
    std::atomic<bool> finished_{false};

private:
    void accept()
    {
        // One newConnection signal can stand for several waiting clients, so the queue is emptied
        // until it gives null.
        while (QTcpSocket* client = server_->nextPendingConnection()) {
            client->setParent(this);
            // The server goes on listening while down, which keeps its port for resume(). A client
            // therefore connects and is then cut off, rather than being refused.
            if (down_) {
                client->abort();
                client->deleteLater();
                continue;
            }
            clients_.append(client);
            QObject::connect(client, &QTcpSocket::readyRead, this, [this, client] {
                readRequest(client);
            });
            QObject::connect(client, &QTcpSocket::disconnected, this, [this, client] {
                clients_.removeAll(client);
                streaming_.removeAll(client);
                client->deleteLater();
            });
        }
    }

    void readRequest(QTcpSocket* client)
    {
        if (streaming_.contains(client))
            return (void)client->readAll();
        // A request can arrive in pieces, so its bytes are gathered per client until the blank
        // line that ends the headers. While silent, a complete request stays here and is looked at
        // again only when the client sends more.
        QByteArray& request = requests_[client];
        request += client->readAll();
        const int end = request.indexOf("\r\n\r\n");
        if (end < 0 || silent_)
            return;
        // "GET /video HTTP/1.1" gives "/video" as the second word. It is compared whole, so a
        // query string after it makes another path.
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray path = words.size() > 1 ? words.at(1) : QByteArray();
        requests_.remove(client);
        // finished_ is set as soon as the last picture is due, so a client that comes during that
        // picture's period already gets 503, whatever path it asks for.
        const bool ended = finished_ && options_.afterEnd == AfterEnd::Close;
        if (path != options_.path || ended) {
            client->write(ended ? "HTTP/1.0 503 Service Unavailable\r\n\r\n"
                                : "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            client->flush();
            client->disconnectFromHost();
            return;
        }
        client->write("HTTP/1.0 200 OK\r\nCache-Control: no-cache\r\nContent-Type: "
                      "multipart/x-mixed-replace;boundary=" +
                      kBoundary + "\r\n\r\n");
        client->flush();
        streaming_.append(client);
        ++streams_;
        // Only the first stream starts the clock. A later one gets its first picture from the next
        // tick, at the place the clock has reached.
        if (!clock_.isValid()) {
            clock_.start();
            sendDue();
        }
    }

    void sendDue()
    {
        if (pictures_.empty())
            return;
        const double fps = options_.fps;
        const int index = static_cast<int>(std::floor(clock_.nsecsElapsed() * 1e-9 * fps));
        const int last = static_cast<int>(pictures_.size()) - 1;
        // The last picture keeps its full period before the stream ends. With 3 pictures at 30
        // fps, picture 2 is due at 66.7 ms and the clients are disconnected from 100 ms on.
        // Returning without arming the timer ends the pacing.
        if (due_ >= last && index > last && options_.afterEnd == AfterEnd::Close) {
            finished_ = true;
            for (QTcpSocket* client : streaming_)
                client->disconnectFromHost();
            return;
        }
        // Every picture due since the last tick goes out, in order: a tick
        // that comes late never skips one.
        while (due_ < index) {
            // At 30 fps a tick at 110 ms has index 3; if due_ is still 1, pictures 2 and 3 both go
            // out now.
            const int next = due_ + 1;
            if (next > last && options_.afterEnd == AfterEnd::Close)
                break;
            due_ = next;
            if (next >= last)
                finished_ = true;
            // When holding, due_ counts on past the end while the picture stays the last one: of 3
            // pictures, number 5 sends picture 2 again.
            const QByteArray& picture = pictures_[static_cast<std::size_t>(std::min(next, last))];
            const QByteArray part = "--" + kBoundary +
                                    "\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                    QByteArray::number(picture.size()) + "\r\n\r\n";
            for (QTcpSocket* client : streaming_) {
                // Judged per client and against the size of the picture about to go: with 50,000
                // bytes, a client with more than 100,000 unsent misses it. Skipping the whole part
                // keeps the multipart framing intact.
                if (client->bytesToWrite() > kBehindPictures * picture.size()) {
                    ++missed_;
                    continue;
                }
                client->write(part);
                client->write(picture);
                client->write("\r\n");
                client->flush();
                ++sent_;
            }
        }
        // The next picture is due at (index + 1) / fps.
        const double next = (index + 1) / fps * 1000.0;
        const double now = clock_.nsecsElapsed() * 1e-6;
        // Rounded up, since a tick before the due time would find the same index and send nothing.
        // At 110.2 ms with index 3 the next is due at 133.3 ms, so the wait is 24 ms; a time
        // already past gives 0.
        tick_->start(std::max(0, static_cast<int>(std::ceil(next - now))));
    }

    std::vector<QByteArray> pictures_;
    Options options_;
    QTcpServer* server_ = nullptr;
    QTimer* tick_ = nullptr;
    QElapsedTimer clock_;
    QList<QTcpSocket*> clients_;
    QList<QTcpSocket*> streaming_;
    QHash<QTcpSocket*, QByteArray> requests_;
};

PacedMjpegServer::PacedMjpegServer(std::vector<QByteArray> pictures, Options options)
    : thread_(std::make_unique<QThread>())
{
    worker_ = new Worker(std::move(pictures), std::move(options));
    // The worker has no parent, because Qt does not move an object with a parent to another
    // thread; the finished signal deletes it instead.
    worker_->moveToThread(thread_.get());
    QObject::connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

PacedMjpegServer::~PacedMjpegServer()
{
    // The sockets must be closed on their own thread while its event loop still runs; after quit()
    // a blocking call would wait forever. wait() then has to come before the QThread is destroyed.
    QMetaObject::invokeMethod(
        worker_, [this] { worker_->shutDown(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

bool PacedMjpegServer::start()
{
    bool listening = false;
    // The call blocks until listen() has returned, which is why the lambda may write to a local
    // variable.
    QMetaObject::invokeMethod(
        worker_, [this, &listening] { listening = worker_->listen(); },
        Qt::BlockingQueuedConnection);
    return listening;
}

quint16 PacedMjpegServer::port() const
{
    // Zero until start() has succeeded, so url() is of use only after that too.
    return worker_->port_;
}

QString PacedMjpegServer::url(const QByteArray& path) const
{
    // An empty path means /video even when the options name another one, and a given path needs
    // its own leading slash.
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(port())
        .arg(QString::fromLatin1(path.isEmpty() ? QByteArrayLiteral("/video") : path));
}

void PacedMjpegServer::drop()
{
    QMetaObject::invokeMethod(
        worker_, [this] { worker_->drop(); }, Qt::BlockingQueuedConnection);
}

void PacedMjpegServer::resume()
{
    worker_->down_ = false;
}

void PacedMjpegServer::setSilent(bool silent)
{
    worker_->silent_ = silent;
}

int PacedMjpegServer::sent() const
{
    return worker_->sent_;
}

int PacedMjpegServer::missed() const
{
    return worker_->missed_;
}

int PacedMjpegServer::streams() const
{
    return worker_->streams_;
}

int PacedMjpegServer::due() const
{
    return worker_->due_;
}

bool PacedMjpegServer::finished() const
{
    return worker_->finished_;
}

double PacedMjpegServer::cpuSeconds() const
{
    double seconds = 0.0;
    // This clock measures the thread that asks, so the question has to be put on the worker's
    // thread.
    QMetaObject::invokeMethod(
        worker_,
        [&seconds] {
            timespec now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            seconds = now.tv_sec + now.tv_nsec * 1e-9;
        },
        Qt::BlockingQueuedConnection);
    return seconds;
}

QByteArray withPictureNumber(const QByteArray& jpeg, int number)
{
    if (jpeg.size() < 2 || static_cast<uchar>(jpeg[0]) != 0xFF ||
        static_cast<uchar>(jpeg[1]) != 0xD8)
        return jpeg;
    const QByteArray text = kCommentTag + QByteArray::number(number);
    // The JPEG length counts its own two bytes but not the marker, high byte first. For number 7
    // the text has 17 characters, so the length is 19, written 00 13.
    const int length = text.size() + 2;
    QByteArray comment;
    comment += char(0xFF);
    comment += char(0xFE);
    comment += char((length >> 8) & 0xFF);
    comment += char(length & 0xFF);
    comment += text;
    return jpeg.left(2) + comment + jpeg.mid(2);
}

int pictureNumber(const uchar* data, std::size_t size)
{
    if (size < 6 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF || data[3] != 0xFE)
        return -1;
    // Only a comment directly after the start marker is looked at, where withPictureNumber() puts
    // it. The length counts from byte 4, so a length of 19 needs 23 bytes in all.
    const std::size_t length = (std::size_t(data[4]) << 8) | data[5];
    if (length < 2 || 4 + length > size)
        return -1;
    const QByteArray text(reinterpret_cast<const char*>(data + 6), static_cast<int>(length - 2));
    if (!text.startsWith(kCommentTag))
        return -1;
    bool ok = false;
    const int number = text.mid(kCommentTag.size()).toInt(&ok);
    return ok ? number : -1;
}

int pictureNumber(const QByteArray& jpeg)
{
    return pictureNumber(reinterpret_cast<const uchar*>(jpeg.constData()),
                         static_cast<std::size_t>(jpeg.size()));
}

std::vector<QByteArray> numberedPictures(const std::vector<cv::Mat>& frames, int quality)
{
    std::vector<QByteArray> pictures;
    pictures.reserve(frames.size());
    std::vector<uchar> bytes;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        cv::imencode(".jpg", frames[i], bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
        pictures.push_back(withPictureNumber(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())),
            static_cast<int>(i)));
    }
    return pictures;
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), as a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

NetworkCamera::Timing loadedMachineTiming()
{
    NetworkCamera::Timing t;
    t.openMs = 10000;
    t.readMs = 3000;
    t.retryMs = 500;
    return t;
}
