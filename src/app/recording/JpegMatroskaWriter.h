#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

struct AVFormatContext;

// A Matroska file of JPEG pictures (video codec MJPEG), each with its own
// time. Every picture is its own cluster and reaches the file (the system's
// cache) before write() returns, so that a file cut off by a crash holds
// every picture written before it; close() adds the index and the duration.
class JpegMatroskaWriter
{
public:
    JpegMatroskaWriter() = default;
    ~JpegMatroskaWriter();
    JpegMatroskaWriter(const JpegMatroskaWriter&) = delete;
    JpegMatroskaWriter& operator=(const JpegMatroskaWriter&) = delete;

    // Creates the file at path (any name: it is never read as a protocol or
    // an option) for pictures of this size. False, with error() saying why,
    // when it cannot.
    bool open(const QString& path, int width, int height);
    // Adds one JPEG picture shown at timeMs (milliseconds from the first);
    // times that do not rise are moved just after the previous one.
    bool write(const QByteArray& jpeg, std::int64_t timeMs);
    // Ends the file whole. Harmless twice.
    bool close();

    bool isOpen() const { return context_ != nullptr; }
    int pictures() const { return pictures_; }
    QString error() const { return error_; }

private:
    bool fail(const char* what, int code);

    AVFormatContext* context_ = nullptr;
    std::int64_t lastTime_ = -1;
    int pictures_ = 0;
    QString error_;
};
