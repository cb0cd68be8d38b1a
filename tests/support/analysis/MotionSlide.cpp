/*
 * Renders a stone with a marker sliding over ice at constant velocity and turn rate, and records
 * the exact motion behind each frame. Each frame starts from the same ice; its time fixes the
 * stone's centre and angle, and these place the marker. Blur and noise are applied last and leave
 * the recorded truth as it is. One seeded generator feeds ice, time jitter, granite and noise in
 * turn, so equal options give equal clips.
 */
#include "MotionSlide.h"

#include "Fixtures.h"
#include "IceTexture.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fixtures {

namespace {

constexpr double kDegree = CV_PI / 180.0;
// Sub-pixel drawing: coordinates in 1/16 pixel.
constexpr int kShift = 4;
constexpr double kOne = 1 << kShift;

// Rounds to the nearest 1/16 pixel: 10.5 becomes 168, which OpenCV reads back through kShift.
cv::Point fixed(cv::Point2d p)
{
    return {static_cast<int>(std::lround(p.x * kOne)), static_cast<int>(std::lround(p.y * kOne))};
}

cv::Size fixedAxes(double width, double height)
{
    return {static_cast<int>(std::lround(width * kOne)),
            static_cast<int>(std::lround(height * kOne))};
}

// A filled ellipse of half width `radius` and half height radius * squash.
void drawDisc(cv::Mat& image, cv::Point2d centre, double radius, double squash,
              const cv::Scalar& colour, int lineType)
{
    cv::ellipse(image, fixed(centre), fixedAxes(radius, radius * squash), 0, 0, 360, colour,
                cv::FILLED, lineType, kShift);
}

// The ice of the motion clips.
const IceLook kMotionIce{8.0, 2.0, {230, 228, 221}, 205};

// Speckled granite blended in through the coverage of an anti-aliased disc.
void drawGranite(cv::Mat& frame, cv::Point2d centre, double radius, double squash, cv::RNG& rng)
{
    // The two extra pixels leave room for the soft edge and for the centre's dropped fraction.
    // Clipping to the frame keeps the row pointers below valid when the stone is partly outside.
    const int reach = static_cast<int>(std::ceil(radius)) + 2;
    const cv::Rect box =
        cv::Rect(static_cast<int>(centre.x) - reach, static_cast<int>(centre.y) - reach,
                 2 * reach + 1, 2 * reach + 1) &
        cv::Rect(0, 0, frame.cols, frame.rows);
    if (box.empty())
        return;
    cv::Mat mask = cv::Mat::zeros(box.size(), CV_8UC1);
    // The mask has its own origin, so the centre is shifted by the box's corner.
    drawDisc(mask, centre - cv::Point2d(box.x, box.y), radius, squash, cv::Scalar(255),
             cv::LINE_AA);
    for (int y = 0; y < box.height; ++y) {
        const uchar* m = mask.ptr<uchar>(y);
        cv::Vec3b* p = frame.ptr<cv::Vec3b>(box.y + y) + box.x;
        for (int x = 0; x < box.width; ++x) {
            if (m[x] == 0)
                continue;
            // About one pixel in 40 gets a bright fleck. Uncovered pixels draw nothing, so how
            // much of the generator is used depends on the stone's position.
            const double speckle = rng.gaussian(7.0) + (rng.uniform(0, 40) == 0 ? 25.0 : 0.0);
            const double a = m[x] / 255.0;
            const cv::Vec3d stone(68 + speckle, 61 + speckle, 55 + speckle);
            for (int c = 0; c < 3; ++c)
                p[x][c] = cv::saturate_cast<uchar>(a * stone[c] + (1 - a) * p[x][c]);
        }
    }
}

// Blur over `length` pixels along the direction of travel.
void motionBlur(cv::Mat& frame, double length, double direction)
{
    // Below two pixels the frame stays as it is.
    if (length < 2.0)
        return;
    // An odd side gives the kernel a middle pixel, so the blur does not shift the picture: a
    // length of 6 gives a side of 7.
    const int side = static_cast<int>(std::ceil(length)) | 1;
    cv::Mat kernel = cv::Mat::zeros(side, side, CV_32F);
    const cv::Point2d middle((side - 1) / 2.0, (side - 1) / 2.0);
    // Direction 0 points down the picture and 90 to the right, as for the velocity in
    // motionSlideFrames.
    const cv::Point2d along(std::sin(direction * kDegree) * (length - 1) / 2.0,
                            std::cos(direction * kDegree) * (length - 1) / 2.0);
    cv::line(kernel, fixed(middle - along), fixed(middle + along), cv::Scalar(1.0), 1, cv::LINE_AA,
             kShift);
    // Weights that sum to 1 keep the brightness.
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(frame, frame, -1, kernel);
}

// The area-equivalent width of the drawn stone, over a few sub-pixel places.
double drawnDiameter(const MotionSlideOptions& o)
{
    // Measures the disc as rasterised, which can differ slightly from twice the radius. The area
    // is averaged over 16 sub-pixel centres, with edge pixels counted by their coverage, and the
    // ellipse formula area = pi * r * r * squash is solved for 2r.
    const int reach = static_cast<int>(std::ceil(o.stoneRadius)) + 3;
    double area = 0.0;
    constexpr int kPlaces = 4;
    for (int i = 0; i < kPlaces; ++i) {
        for (int j = 0; j < kPlaces; ++j) {
            cv::Mat mask = cv::Mat::zeros(2 * reach + 1, 2 * reach + 1, CV_8UC1);
            const cv::Point2d centre(reach + double(i) / kPlaces, reach + double(j) / kPlaces);
            drawDisc(mask, centre, o.stoneRadius, o.squash, cv::Scalar(255),
                     o.realistic ? cv::LINE_AA : cv::LINE_8);
            area += cv::sum(mask)[0] / 255.0;
        }
    }
    area /= kPlaces * kPlaces;
    return 2.0 * std::sqrt(area / (CV_PI * o.squash));
}

} // namespace

std::vector<cv::Mat> motionSlideFrames(const MotionSlideOptions& o, MotionSlideTruth* truth)
{
    const double height = o.stoneRadius * o.squash;
    cv::Point2d start = o.start;
    // A negative y asks for a start with the stone's top edge at the margin; x is kept.
    if (start.y < 0)
        start.y = o.margin + height;
    const cv::Point2d velocity(o.speed * std::sin(o.direction * kDegree),
                               o.speed * std::cos(o.direction * kDegree));
    int frames = o.frames;
    // An explicit frame count wins, then the number of given times. Otherwise the clip runs until
    // the stone reaches the bottom margin: 300 pixels at 150 per second and 30 fps give 61 frames,
    // the first included. Without downward motion it has 40.
    if (frames <= 0 && !o.frameTimes.empty()) {
        frames = static_cast<int>(o.frameTimes.size());
    } else if (frames <= 0) {
        const double bottom = o.frameSize.height - 1 - o.margin - height;
        frames = velocity.y > 0
                     ? static_cast<int>(std::floor((bottom - start.y) / velocity.y * o.fps)) + 1
                     : 40;
    }

    cv::RNG rng(o.seed);
    const cv::Mat ice = o.realistic ? iceTexture(o.frameSize, rng, kMotionIce)
                                    : cv::Mat(o.frameSize, CV_8UC3, kIce);
    MotionSlideTruth t;
    t.speed = o.speed;
    t.direction = o.direction;
    t.turnRate = o.turnRate;
    t.diameter = drawnDiameter(o);
    t.squash = o.squash;
    std::vector<cv::Mat> out;
    for (int i = 0; i < frames; ++i) {
        MotionFrameTruth f;
        f.frame = i;
        // Given times are used as they are, and frames beyond them fall back to the frame rate
        // with jitter. Frame 0 gets no jitter, so by default it shows the stone at its start.
        if (static_cast<std::size_t>(i) < o.frameTimes.size())
            f.time = o.frameTimes[static_cast<std::size_t>(i)];
        else
            f.time = i / o.fps + (i > 0 ? rng.uniform(-o.timeJitter, o.timeJitter) : 0.0);
        // Position and angle follow the time, not the index, so uneven frame times still describe
        // a steady motion.
        f.centre = start + velocity * f.time;
        f.angle = o.startAngle + o.turnRate * f.time;
        // Squash flattens the marker's orbit like the stone. As y grows downwards, a growing angle
        // turns clockwise on screen.
        f.marker =
            f.centre + cv::Point2d(o.markerDistance * std::cos(f.angle * kDegree),
                                   o.markerDistance * o.squash * std::sin(f.angle * kDegree));
        // A plain assignment would share the pixels, and each stone would stay in the ice of later
        // frames.
        cv::Mat frame = ice.clone();
        if (o.realistic) {
            drawGranite(frame, f.centre, o.stoneRadius, o.squash, rng);
            drawDisc(frame, f.marker, o.markerRadius, o.squash, kSpot, cv::LINE_AA);
        } else {
            drawDisc(frame, f.centre, o.stoneRadius, o.squash, kStone, cv::LINE_8);
            drawDisc(frame, f.marker, o.markerRadius, o.squash, kSpot, cv::LINE_8);
        }
        // Blurring first keeps the noise from being smeared along the travel.
        motionBlur(frame, o.blur, o.direction);
        if (o.noise > 0.0)
            frame = withSensorNoise(frame, rng, o.noise);
        out.push_back(frame);
        t.frames.push_back(f);
    }
    if (truth != nullptr)
        *truth = std::move(t);
    return out;
}

double MotionSlideTruth::metresPerSecond(double metres) const
{
    // Dividing the vertical part by squash undoes the foreshortening before pixels are scaled by
    // the stone's width. At 100 pixels per second straight down, squash 0.5 and diameter 100, a
    // stone 0.3 metres wide moves at 0.6 metres per second.
    const double across = speed * std::sin(direction * kDegree);
    const double along = speed * std::cos(direction * kDegree) / squash;
    return std::hypot(across, along) * metres / diameter;
}

MotionSlideOptions motionSlideLike(const SlideOptions& base)
{
    MotionSlideOptions o;
    o.frameSize = base.frameSize;
    o.fps = base.fps;
    o.frames = base.frames;
    o.margin = base.margin;
    o.stoneRadius = base.stoneRadius;
    o.markerRadius = base.markerRadius;
    o.markerDistance = base.markerDistance;
    o.start = cv::Point2d(base.frameSize.width / 2, base.margin + base.stoneRadius);
    // The path leaves the same gap at both ends. A height of 480, margin 10 and radius 60 give a
    // travel of 339 from y = 70 to 409, spread over frames - 1 steps; a single frame has no step,
    // hence speed 0.
    const double travel = base.frameSize.height - 1 - 2.0 * (base.margin + base.stoneRadius);
    o.speed = base.frames > 1 ? travel / (base.frames - 1) * base.fps : 0.0;
    // The base options hold radians, and turnPerFrame is per frame; here angles are in degrees and
    // the turn rate is per second.
    o.startAngle = base.startAngle / kDegree;
    o.turnRate = base.turnPerFrame * base.fps / kDegree;
    return o;
}

} // namespace fixtures
