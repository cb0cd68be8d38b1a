#pragma once

#include <QByteArray>

// Why a video file gave no slide, or why its slide ended early. The window
// and sorvane-analyze each word it their own way.
enum class VideoProblem {
    None,
    Missing,    // no such file
    Directory,  // a folder, not a file
    Unreadable, // the file cannot be read
    Empty,      // a file of no bytes
    NotVideo,   // no decoder recognises it
    NoFrames,   // it opened, but not one frame could be decoded
    Broken,     // the decoder failed part way: the frames before were read
};

// What checkVideoFile found.
struct VideoFileCheck
{
    // None, Missing, Directory, Unreadable or Empty.
    VideoProblem problem = VideoProblem::None;
    // For Unreadable: the errno of the failed look or open.
    int error = 0;
};

// Whether the file named by the bytes path may be a video, before any decoder
// looks at it. A named pipe or a device is not opened for good: it is only
// checked to be readable, without waiting for a writer.
VideoFileCheck checkVideoFile(const QByteArray& path);
