#pragma once

#include <QtGlobal>

#include <opencv2/core.hpp>

#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: a quiet debug channel and a check that stops
// the run as a finding.
namespace fuzzsupport {

// The conversion's line for frames it does not convert would flood the
// fuzzer's output; every debug message is dropped.
inline void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

inline void setUp()
{
    qInstallMessageHandler(dropMessages);
    // One thread: the same input always takes the same path.
    cv::setNumThreads(1);
}

// A broken promise is a finding: report it and abort, which the fuzzer
// records together with the input.
inline void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

inline bool convertible(const cv::Mat& frame)
{
    return !frame.empty() && (frame.type() == CV_8UC1 || frame.type() == CV_8UC3);
}

} // namespace fuzzsupport
