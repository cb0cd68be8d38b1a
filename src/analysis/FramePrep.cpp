/*
 * While a frame's rows arrive, flags each row that has a pixel meeting the red and blue margins
 * over green, and copies the rows into a second image. start sets the geometry and drops earlier
 * results, take works through bands of rows, and screens and copies tell whether each result fits
 * a given frame. Both answer false while data_ is null, as start leaves it.
 */
#include "FramePrep.h"

#include "ColourTable.h"
#include "RowKernels.h"

#include <algorithm>
#include <chrono>

RowMargins rowMarginsOf(const MarkerColourTable& table)
{
    if (!table.screenHolds())
        return RowMargins();
    return RowMargins{table.minRedOverGreen(), table.minBlueOverGreen()};
}

void FramePrep::start(int rows, int cols, RowMargins margins, const cv::Mat& copy)
{
    margins_ = margins;
    frameRows_ = std::max(0, rows);
    cols_ = std::max(0, cols);
    data_ = nullptr;
    seconds_ = 0.0;
    copied_ = 0;
    // A row holds -1 until take replaces it with 1 or 0.
    if (margins.screens() && frameRows_ > 0)
        rows_.assign(static_cast<std::size_t>(frameRows_), -1);
    else
        rows_.clear();
    // Assigning a cv::Mat shares its pixels, so take writes into the caller's buffer.
    if (!copy.empty() && copy.rows == frameRows_ && copy.cols == cols_ && copy.type() == CV_8UC3)
        copy_ = copy;
    else
        copy_.release();
}

void FramePrep::clear()
{
    start(0, 0, RowMargins());
}

// firstRow is the address of row 0 even when the band starts lower; y1 is exclusive.
void FramePrep::take(const uchar* firstRow, std::size_t step, int y0, int y1)
{
    const bool screening = !rows_.empty();
    if (!screening && copy_.empty())
        return;
    y0 = std::max(0, y0);
    y1 = std::min(frameRows_, y1);
    if (y0 >= y1)
        return;
    const auto start = std::chrono::steady_clock::now();
    const std::size_t rowBytes = static_cast<std::size_t>(cols_) * 3;
    for (int y = y0; y < y1; ++y) {
        const uchar* row = firstRow + step * static_cast<std::size_t>(y);
        if (screening)
            rows_[static_cast<std::size_t>(y)] =
                rowkernels::rowHasCandidate(row, cols_, margins_.redOverGreen,
                                            margins_.blueOverGreen)
                    ? 1
                    : 0;
        // The copy is written past the caches: the analysis only draws on a
        // few of its pixels, and ordinary stores would first read every line
        // of it from memory.
        if (!copy_.empty())
            rowkernels::streamRow(row, copy_.ptr(y), rowBytes);
    }
    if (!copy_.empty())
        rowkernels::endStreaming();
    // Only bands that join on count: after rows 0 to 15, a band starting at 32 leaves copied_ at
    // 16, and copies stays false.
    if (y0 == copied_)
        copied_ = y1;
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    seconds_ += spent.count();
}

bool FramePrep::describes(const cv::Mat& frame) const
{
    return data_ != nullptr && frame.data == data_ && frame.dims == 2 &&
           frame.type() == CV_8UC3 && frame.rows == frameRows_ && frame.cols == cols_;
}

bool FramePrep::screens(const cv::Mat& frame, const MarkerColourTable& table) const
{
    // The flags answer only for the margins they were made with.
    return !rows_.empty() && describes(frame) && rowMarginsOf(table) == margins_;
}

bool FramePrep::copies(const cv::Mat& frame) const
{
    return !copy_.empty() && copied_ == frameRows_ && describes(frame) &&
           copy_.data != frame.data;
}
