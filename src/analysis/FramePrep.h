#pragma once

#include <opencv2/core.hpp>

#include <vector>

class MarkerColourTable;

// The margins of the spot mask's first test: red and blue above green by at
// least these (MarkerColourTable::minRedOverGreen and minBlueOverGreen). A
// frame row without such a pixel cannot give the eroded frame a marker
// colour. Zero margins screen nothing.
struct RowMargins
{
    int redOverGreen = 0;
    int blueOverGreen = 0;

    bool screens() const { return redOverGreen > 0 && blueOverGreen > 0; }
    bool operator==(const RowMargins& other) const
    {
        return redOverGreen == other.redOverGreen && blueOverGreen == other.blueOverGreen;
    }
};

// The margins of a table: none when its colours do not allow the test.
RowMargins rowMarginsOf(const MarkerColourTable& table);

// The frame analysis's first reads of one frame, done by whoever makes the
// frame while each band of its rows is still in the cache: a video's reader
// does them just after converting the band, so that the analysis need not
// read the whole frame back from memory. They are that test's answer for
// each row (the row screen), and a copy of the pixels, which becomes the
// annotated picture. The analysis takes them only for the frame they were
// made of (the same first pixel and size), the screen only for its own
// table's margins; what is not there it does itself, with the same result.
class FramePrep
{
public:
    // Forgets what was done, and starts on a frame of rows x cols pixels:
    // rows are screened with these margins (none: not screened) and copied
    // into copy (empty: not copied; else rows x cols, 8-bit blue-green-red).
    void start(int rows, int cols, RowMargins margins, const cv::Mat& copy = cv::Mat());
    // Forgets everything: it describes no frame.
    void clear();

    // Screens and copies rows y0 .. y1 - 1 (clipped to the frame), whose
    // first pixels are at firstRow + y * step bytes (8-bit blue-green-red).
    void take(const uchar* firstRow, std::size_t step, int y0, int y1);
    // The frame has its first pixel at data, and its pixels are those taken;
    // set once the frame is where its user gets it.
    void describe(const uchar* data) { data_ = data; }

    // Whether the screen is of frame (an 8-bit blue-green-red image) and for
    // this table's margins.
    bool screens(const cv::Mat& frame, const MarkerColourTable& table) const;
    // Per row of the frame: -1 not screened, 0 no pixel passes, 1 one does.
    const signed char* rows() const { return rows_.data(); }
    // Whether copy() is a whole copy of frame's pixels.
    bool copies(const cv::Mat& frame) const;
    const cv::Mat& copy() const { return copy_; }

    // The time spent on the frame, seconds.
    double seconds() const { return seconds_; }

private:
    bool describes(const cv::Mat& frame) const;

    RowMargins margins_;
    int frameRows_ = 0;
    int cols_ = 0;
    const uchar* data_ = nullptr;
    std::vector<signed char> rows_;
    cv::Mat copy_;
    int copied_ = 0; // rows copied, in order from the top
    double seconds_ = 0.0;
};
