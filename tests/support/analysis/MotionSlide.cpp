/*
 * Draws a sliding stone with a turning marker and records, from the same formulas, where both
 * really are. The path gives a state for any time; that state is drawn on a copy of the ice,
 * averaged over the exposure if a shutter is set, then warped, blurred and given noise in that
 * order. One random generator, seeded from the options, runs through the ice, the frame times, the
 * speckle and the noise, so an added or reordered draw changes everything after it. The truth's
 * methods repeat the path's equations and convert its pixel figures to metres on the ice.
 */
#include "MotionSlide.h"

#include "Fixtures.h"
#include "IceTexture.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fixtures {

namespace {

constexpr double kDegree = CV_PI / 180.0;
// Sub-pixel drawing: coordinates in 1/16 pixel.
constexpr int kShift = 4;
constexpr double kOne = 1 << kShift;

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
    // The two extra pixels cover the truncated centre and the soft rim. The box is as tall as it
    // is wide, which is enough for a squash of up to 1.
    const int reach = static_cast<int>(std::ceil(radius)) + 2;
    const cv::Rect box =
        cv::Rect(static_cast<int>(centre.x) - reach, static_cast<int>(centre.y) - reach,
                 2 * reach + 1, 2 * reach + 1) &
        cv::Rect(0, 0, frame.cols, frame.rows);
    if (box.empty())
        return;
    cv::Mat mask = cv::Mat::zeros(box.size(), CV_8UC1);
    // The centre is moved into the box's coordinates, which also holds when the frame's edge has
    // clipped the box.
    drawDisc(mask, centre - cv::Point2d(box.x, box.y), radius, squash, cv::Scalar(255),
             cv::LINE_AA);
    for (int y = 0; y < box.height; ++y) {
        const uchar* m = mask.ptr<uchar>(y);
        cv::Vec3b* p = frame.ptr<cv::Vec3b>(box.y + y) + box.x;
        for (int x = 0; x < box.width; ++x) {
            // Uncovered pixels take no random numbers, so how many a frame uses depends on where
            // the stone lies.
            if (m[x] == 0)
                continue;
            // One value shifts all three channels alike, so the grain varies in brightness rather
            // than hue. About one pixel in 40 gets a bright fleck of 25 on top.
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
    if (length < 2.0)
        return;
    // Setting the lowest bit makes the side odd, so that the kernel has a middle pixel and the
    // blur does not shift the picture: a length of 7.5 gives 8, then 9.
    const int side = static_cast<int>(std::ceil(length)) | 1;
    cv::Mat kernel = cv::Mat::zeros(side, side, CV_32F);
    const cv::Point2d middle((side - 1) / 2.0, (side - 1) / 2.0);
    // Half the streak, taken both ways from the middle. Directions count from straight down, hence
    // the sine for columns and the cosine for rows.
    const cv::Point2d along(std::sin(direction * kDegree) * (length - 1) / 2.0,
                            std::cos(direction * kDegree) * (length - 1) / 2.0);
    cv::line(kernel, fixed(middle - along), fixed(middle + along), cv::Scalar(1.0), 1, cv::LINE_AA,
             kShift);
    // Weights that add up to 1 keep the frame's brightness.
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(frame, frame, -1, kernel);
}

// The area-equivalent width of the drawn stone, over a few sub-pixel places.
double drawnDiameter(const MotionSlideOptions& o)
{
    // Rasterising makes the drawn area differ a little from the ideal ellipse, and by an amount
    // that depends on the sub-pixel position. Averaging 16 positions, a quarter pixel apart each
    // way, evens that out.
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
    // Solves area = pi * (d / 2)^2 * squash for d. An area of 6362 pixels with squash 1 gives a
    // width of 90.
    return 2.0 * std::sqrt(area / (CV_PI * o.squash));
}

// Where the slide is at a time: the centre, the marker's angle, the speed
// along the travel and the turn rate. A stone that slows stops when its speed
// reaches 0, and its turn with it.
struct SlideState
{
    cv::Point2d centre;
    double angle = 0.0;
    double speed = 0.0;
    double turnRate = 0.0;
};

// Evaluates the motion in closed form, so times can be asked for in any order and no error builds
// up between frames. It keeps a reference to the options, which must outlive it.
class SlidePath
{
public:
    SlidePath(const MotionSlideOptions& o, cv::Point2d start) : o_(o), start_(start)
    {
        unit_ = cv::Point2d(std::sin(o.direction * kDegree), std::cos(o.direction * kDegree));
        velocity_ = cv::Point2d(o.speed * unit_.x, o.speed * unit_.y);
        // A speed of 300 slowing by 100 per second stops at 3 s; without slowing the stop is
        // infinite and the limits in at() never bite.
        stop_ = o.deceleration > 0.0 ? o.speed / o.deceleration
                                     : std::numeric_limits<double>::infinity();
    }

    double stopTime() const { return stop_; }
    const cv::Point2d& velocity() const { return velocity_; }

    SlideState at(double time) const
    {
        SlideState state;
        if (o_.deceleration == 0.0 && o_.turnAcceleration == 0.0) {
            // A steady slide, computed as it always was.
            state.centre = start_ + velocity_ * time;
            state.angle = o_.startAngle + o_.turnRate * time;
            state.speed = o_.speed;
            state.turnRate = o_.turnRate;
            return state;
        }
        // Time is held at the stop because the parabola would otherwise carry the stone backwards.
        // With speed 300 and deceleration 100 it rests at 450 pixels from 3 s on, where the bare
        // formula would give 400 at 4 s. Times before 0 are not held and extend the path
        // backwards.
        const double t = std::min(time, stop_);
        state.centre = start_ + unit_ * (o_.speed * t - 0.5 * o_.deceleration * t * t);
        state.angle = o_.startAngle + o_.turnRate * t + 0.5 * o_.turnAcceleration * t * t;
        const bool moving = time < stop_;
        state.speed = moving ? o_.speed - o_.deceleration * time : 0.0;
        state.turnRate = moving ? o_.turnRate + o_.turnAcceleration * time : 0.0;
        return state;
    }

private:
    const MotionSlideOptions& o_;
    cv::Point2d start_;
    cv::Point2d unit_;
    cv::Point2d velocity_;
    double stop_ = 0.0;
};

// Rows grow downwards, so a growing angle turns clockwise on the picture. Only the row offset is
// squashed: at 90 degrees, distance 45 and squash 0.5 the marker sits 22.5 pixels below the
// centre.
cv::Point2d markerOf(const MotionSlideOptions& o, const SlideState& state)
{
    return state.centre +
           cv::Point2d(o.markerDistance * std::cos(state.angle * kDegree),
                       o.markerDistance * o.squash * std::sin(state.angle * kDegree));
}

// The stone and its marker (unless hidden) at a state, on a copy of the ice.
cv::Mat pictureAt(const MotionSlideOptions& o, const cv::Mat& ice, const SlideState& state,
                  cv::RNG& rng, bool markerShown = true)
{
    const cv::Point2d marker = markerOf(o, state);
    // A copy, since the same ice serves every picture.
    cv::Mat frame = ice.clone();
    if (o.realistic) {
        drawGranite(frame, state.centre, o.stoneRadius, o.squash, rng);
        if (markerShown)
            drawDisc(frame, marker, o.markerRadius, o.squash, kSpot, cv::LINE_AA);
    } else {
        drawDisc(frame, state.centre, o.stoneRadius, o.squash, kStone, cv::LINE_8);
        if (markerShown)
            drawDisc(frame, marker, o.markerRadius, o.squash, kSpot, cv::LINE_8);
    }
    return frame;
}

// The mean of the pictures while the shutter is open, centred on the time:
// enough of them that the stone moves at most about two pixels and the
// marker about one from one to the next.
cv::Mat exposedPicture(const MotionSlideOptions& o, const SlidePath& path, const cv::Mat& ice,
                       double time, cv::RNG& rng, bool markerShown)
{
    // The open time in seconds: a shutter of 0.5 at 30 frames per second gives 1/60 s.
    const double open = o.shutter / o.fps;
    const SlideState middle = path.at(time);
    const double travel = std::fabs(middle.speed) * open;
    const double arc = std::fabs(middle.turnRate) * kDegree * o.markerDistance * open;
    // At 600 pixels per second and 1/60 s the stone travels 10 pixels, which takes 5 pictures if
    // the marker's arc is no longer than 5. The cap of 16 limits the work, so beyond 32 pixels of
    // travel the steps grow longer than two pixels.
    const int pictures = std::clamp(static_cast<int>(std::ceil(std::max(travel / 2.0, arc))), 2, 16);
    // Floating point, because a sum of several 8-bit pictures would saturate.
    cv::Mat sum = cv::Mat::zeros(o.frameSize, CV_32FC3);
    for (int k = 0; k < pictures; ++k) {
        // Samples the middle of each equal slice, which keeps them symmetric about the frame's
        // time: two pictures lie a quarter of the open time before and after it. For a frame at
        // time 0 the first samples are therefore at negative times.
        const double t = time + open * ((k + 0.5) / pictures - 0.5);
        cv::accumulate(pictureAt(o, ice, path.at(t), rng, markerShown), sum);
    }
    cv::Mat frame;
    sum.convertTo(frame, CV_8UC3, 1.0 / pictures);
    return frame;
}

// The perspective view: the ice's point p seen at where(p), and the frame
// warped so.
class Perspective
{
public:
    explicit Perspective(const MotionSlideOptions& o) : share_(o.perspective), size_(o.frameSize)
    {
        // The scale 1 / w, w = 1 - q (y - middle) / height, grows by the
        // share from the top row to the bottom one.
        const double q = 2.0 * share_ / (2.0 + share_);
        const double cx = size_.width / 2.0;
        const double cy = size_.height / 2.0;
        const cv::Matx33d toMiddle(1, 0, -cx, 0, 1, -cy, 0, 0, 1);
        const cv::Matx33d back(1, 0, cx, 0, 1, cy, 0, 0, 1);
        // A share of 0.5 gives q = 1 / 2.5 = 0.4, so w runs from 1.2 at the top row to 0.8 at the
        // bottom. The scales 1 / 1.2 and 1 / 0.8 differ by the factor 1.5, which is the share
        // asked for.
        const cv::Matx33d view(1, 0, 0, 0, 1, 0, 0, -q / size_.height, 1);
        // Applied from right to left: the middle goes to the origin, is viewed there and is moved
        // back, so the picture's middle stays in place.
        matrix_ = back * view * toMiddle;
    }

    bool active() const { return share_ != 0.0; }

    cv::Point2d where(cv::Point2d p) const
    {
        const cv::Vec3d v = matrix_ * cv::Vec3d(p.x, p.y, 1.0);
        return {v[0] / v[2], v[1] / v[2]};
    }

    cv::Mat view(const cv::Mat& frame) const
    {
        cv::Mat out;
        // OpenCV takes this matrix as the map from source to result, the same direction as
        // where(), so warped pixels and warped truth points agree. Replicated borders fill the
        // places that the shrunken top leaves uncovered.
        cv::warpPerspective(frame, out, cv::Mat(matrix_), size_, cv::INTER_LINEAR,
                            cv::BORDER_REPLICATE);
        return out;
    }

private:
    double share_;
    cv::Size size_;
    cv::Matx33d matrix_;
};

// Frames from the start until the stone's body reaches the bottom margin, or
// until a while after it stops.
int framesInView(const MotionSlideOptions& o, const SlidePath& path, cv::Point2d start,
                 double height)
{
    // The lowest row the centre may reach; `height` is half the stone's height. With 480 rows,
    // margin 4 and 90 it is 385. From row 94 at 300 pixels per second and 30 frames per second,
    // the 291 pixels take 29.1 intervals, hence 30 frames. A steady stone that does not move down
    // never gets there and gets a fixed 40.
    const double bottom = o.frameSize.height - 1 - o.margin - height;
    const cv::Point2d velocity = path.velocity();
    if (o.deceleration <= 0.0)
        return velocity.y > 0
                   ? static_cast<int>(std::floor((bottom - start.y) / velocity.y * o.fps)) + 1
                   : 40;
    const double down = std::cos(o.direction * kDegree);
    if (down > 0.0) {
        const double distance = (bottom - start.y) / down;
        // The squared speed left at the bottom margin; below 0 the stone stops short of it. The
        // smaller root is the first arrival: speed 300, deceleration 100 and distance 291 leave
        // 31800, which gives about 1.217 s and 37 frames at 30 per second.
        const double square = o.speed * o.speed - 2.0 * o.deceleration * distance;
        if (square >= 0.0)
            return static_cast<int>(std::floor((o.speed - std::sqrt(square)) / o.deceleration *
                                               o.fps)) +
                   1;
    }
    // Stops in view or moves up or sideways: the frames run to the stop and 0.3 s past it, so a
    // stop at 3 s gives 91 + 9 = 100 frames at 30 per second.
    return static_cast<int>(std::floor(path.stopTime() * o.fps)) + 1 +
           static_cast<int>(std::lround(0.3 * o.fps));
}

} // namespace

double frictionDeceleration(double mu, const MotionSlideOptions& o, double metres)
{
    // The stone's drawn width sets the scale: a radius of 14.55 for 0.291 m is 100 pixels per
    // metre, so mu = 0.01 gives 9.81 pixels per second squared when nothing is squashed.
    const double pixelsPerMetre = 2.0 * o.stoneRadius / metres;
    // Along the travel the picture shortens the ice's rows by the squash.
    const double d = o.direction * kDegree;
    // Straight down this equals the squash, and straight across it is 1.
    const double shown = std::hypot(std::sin(d), std::cos(d) * o.squash) /
                         std::hypot(std::sin(d), std::cos(d));
    return mu * 9.81 * pixelsPerMetre * shown;
}

std::vector<cv::Mat> motionSlideFrames(const MotionSlideOptions& o, MotionSlideTruth* truth)
{
    const double height = o.stoneRadius * o.squash;
    cv::Point2d start = o.start;
    if (start.y < 0)
        start.y = o.margin + height;
    const SlidePath path(o, start);
    const Perspective perspective(o);
    // A frame count in the options wins, then the number of given times, then the count that keeps
    // the stone in view.
    int frames = o.frames;
    if (frames <= 0 && !o.frameTimes.empty())
        frames = static_cast<int>(o.frameTimes.size());
    else if (frames <= 0)
        frames = framesInView(o, path, start, height);

    cv::RNG rng(o.seed);
    const cv::Mat ice = o.realistic ? iceTexture(o.frameSize, rng, kMotionIce)
                                    : cv::Mat(o.frameSize, CV_8UC3, kIce);
    MotionSlideTruth t;
    t.speed = o.speed;
    t.direction = o.direction;
    t.turnRate = o.turnRate;
    t.deceleration = o.deceleration;
    t.turnAcceleration = o.turnAcceleration;
    t.diameter = drawnDiameter(o);
    t.squash = o.squash;
    std::vector<cv::Mat> out;
    for (int i = 0; i < frames; ++i) {
        MotionFrameTruth f;
        f.frame = i;
        // When more frames are asked for than times are given, the remaining ones fall back to the
        // regular rate with jitter.
        if (static_cast<std::size_t>(i) < o.frameTimes.size())
            f.time = o.frameTimes[static_cast<std::size_t>(i)];
        else
            f.time = i / o.fps + (i > 0 ? rng.uniform(-o.timeJitter, o.timeJitter) : 0.0);
        // The truth is the state at the frame's nominal time, which is also the middle of the
        // exposure.
        const SlideState state = path.at(f.time);
        f.centre = state.centre;
        f.angle = state.angle;
        f.marker = markerOf(o, state);
        f.speed = state.speed;
        f.turnRate = state.turnRate;
        f.markerShown = std::find(o.hiddenMarkerFrames.begin(), o.hiddenMarkerFrames.end(), i) ==
                        o.hiddenMarkerFrames.end();
        cv::Mat frame = o.shutter > 0.0 ? exposedPicture(o, path, ice, f.time, rng, f.markerShown)
                                        : pictureAt(o, ice, state, rng, f.markerShown);
        if (perspective.active()) {
            frame = perspective.view(frame);
            f.centre = perspective.where(f.centre);
            f.marker = perspective.where(f.marker);
        }
        // Blur comes before noise so that the grain stays sharp from pixel to pixel, as a sensor
        // adds it after the light is gathered.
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
    return metresPerSecond(metres, speed);
}

double MotionSlideTruth::metresPerSecond(double metres, double pixelsPerSecond) const
{
    // Splits the speed into columns and rows, because only the rows are shortened and need
    // dividing by the squash. The drawn width then gives the scale: 300 pixels per second straight
    // down with a width of 180 and 0.291 m is 0.485 m/s, or 0.97 m/s with squash 0.5.
    const double across = pixelsPerSecond * std::sin(direction * kDegree);
    const double along = pixelsPerSecond * std::cos(direction * kDegree) / squash;
    return std::hypot(across, along) * metres / diameter;
}

double MotionSlideTruth::stopTime() const
{
    return deceleration > 0.0 ? speed / deceleration : std::numeric_limits<double>::infinity();
}

double MotionSlideTruth::speedAt(double time, double metres) const
{
    return metresPerSecond(metres, time < stopTime() ? speed - deceleration * time : 0.0);
}

double MotionSlideTruth::turnRateAt(double time) const
{
    return time < stopTime() ? turnRate + turnAcceleration * time : 0.0;
}

double MotionSlideTruth::meanSpeed(double from, double to, double metres) const
{
    // Distance over time, with the stone at rest after its stop.
    const auto travelled = [this](double t) {
        // Must stop at the same moment as SlidePath, or the truth would part from the frames. With
        // speed 300 and deceleration 100, the span from 0 to 4 s covers 450 pixels, a mean of
        // 112.5 per second.
        t = std::min(t, stopTime());
        return speed * t - 0.5 * deceleration * t * t;
    };
    return metresPerSecond(metres, (travelled(to) - travelled(from)) / (to - from));
}

double MotionSlideTruth::meanTurnRate(double from, double to) const
{
    const auto turned = [this](double t) {
        t = std::min(t, stopTime());
        return turnRate * t + 0.5 * turnAcceleration * t * t;
    };
    // The span is the divisor, so the two times have to differ.
    return (turned(to) - turned(from)) / (to - from);
}

double MotionSlideTruth::metresPerSecondSquared(double metres) const
{
    // The speed conversion only scales a length along the travel, so it serves for a deceleration
    // as well.
    return metresPerSecond(metres, deceleration);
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
    // The centre's way between touching the top margin and touching the bottom one, which the base
    // covers in frames - 1 intervals. For 480 rows, margin 4 and radius 90 it is 291 pixels; 31
    // frames at 30 per second then give a speed of 291. A single frame has no interval and gets
    // speed 0.
    const double travel = base.frameSize.height - 1 - 2.0 * (base.margin + base.stoneRadius);
    o.speed = base.frames > 1 ? travel / (base.frames - 1) * base.fps : 0.0;
    // The base's angles are in radians, these options' in degrees.
    o.startAngle = base.startAngle / kDegree;
    o.turnRate = base.turnPerFrame * base.fps / kDegree;
    return o;
}

MotionSlideOptions iceSlide(cv::Size size, double fps, double metres, double speed, double mu,
                            double rate, double squash)
{
    MotionSlideOptions o;
    o.frameSize = size;
    o.fps = fps;
    const double pixelsPerMetre = size.height / metres;
    // With 1080 rows for 5.4 m the scale is 200 pixels per metre and the radius 29.1.
    o.stoneRadius = 0.291 / 2.0 * pixelsPerMetre;
    o.markerDistance = o.stoneRadius / 2.0;
    o.margin = 4;
    o.start = cv::Point2d(size.width / 2.0 + 0.07 * size.width, -1);
    o.direction = -3.0;
    o.speed = speed * pixelsPerMetre;
    o.squash = squash;
    // Reads the stone's radius, the direction and the squash from o, so those have to be set
    // first.
    o.deceleration = frictionDeceleration(mu, o);
    o.turnRate = rate;
    o.realistic = true;
    o.shutter = 0.5;
    o.noise = 3.0;
    // Derived from the arguments so that a scene repeats exactly while others get different
    // texture: 1080 rows, 60 frames per second, mu 0.01 and rate 90 give 1240. Speed, metres and
    // squash do not enter, so scenes that differ only in those share a seed.
    o.seed = static_cast<unsigned>(size.height + fps + 1000 * mu + rate);
    return o;
}

} // namespace fixtures
