#include "SlideMotion.h"

#include <opencv2/calib3d.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace analysis {

namespace {

constexpr double kDegree = CV_PI / 180.0;

// The frame rows that the erode merges into a record's row: from kRowsAbove
// above it to kRowsBelow below it. A dark body spanning columns a..b on those
// rows gives the limits a - kRowsBelow - 1 and b + kRowsAbove + 1.
constexpr int kRowsAbove = kErodeSize / 2;
constexpr int kRowsBelow = kErodeSize - 1 - kRowsAbove;

// The fit's parameters, at the middle of the slide's time: the centre, its
// velocity (pixels per second), the stone's radius, the marker's distance
// from the centre (pixels), the marker's angle (radians, clockwise on the
// picture) and its turn rate (radians per second). The squash, the stone's
// height over its width, is 1 in the motion's fit and free only in the
// roundness check.
enum Parameter {
    kCx,
    kCy,
    kVx,
    kVy,
    kRadius,
    kArm,
    kAngle,
    kRate,
    kParameters,
    kSquash = kParameters,
    kAllParameters
};
using Parameters = std::array<double, kAllParameters>;

// Starting rows of the centre, as shares of the stone's radius from the line
// through the markers' rows: the centre's row is not seen directly, and a fit
// started on the wrong side of the marker stays in a mirror solution.
constexpr std::array<double, 7> kStartRows{-0.75, -0.5, -0.25, 0.0, 0.25, 0.5, 0.75};
// Starting vertical speeds of the centre, from the markers' rows' speed, in
// steps of the stone's diameter over the slide's time: a marker that turns
// from the centre's top to its bottom during the slide runs ahead of the
// centre by up to that much.
constexpr std::array<double, 3> kStartSpeeds{-1.0, 0.0, 1.0};
// Records the starts are fitted to, and the iterations a start is given to
// find its basin before the best one is fitted to the end.
constexpr std::size_t kStartRecords = 100;
constexpr int kStartIterations = 15;
constexpr int kMaxIterations = 200;
constexpr double kSolverEpsilon = 1e-8;

// One record as the fit sees it.
struct Observation
{
    double tau = 0.0; // seconds from the slide's middle time
    double x = 0.0;   // the marker's place
    double y = 0.0;
    double left = 0.0; // the edges of the stone's dark body on the row
    double right = 0.0;
    double row = 0.0; // the record's row
    bool marker = false;
    bool chord = false;
};

// The Cauchy loss as a residual: its square is twice the loss, so the
// solver's sum of squares is the robust cost. Returns the derivative of the
// robust residual over the plain one in slope.
double robust(double r, double& slope)
{
    const double c = kMotionLossScale;
    const double u = (r / c) * (r / c);
    if (u < 1e-12) {
        slope = 1.0;
        return r;
    }
    const double root = std::sqrt(std::log1p(u));
    slope = std::fabs(r) / (c * (1.0 + u) * root);
    return std::copysign(c * root, r);
}

// The residuals of the model and their derivatives, one row per marker
// coordinate and per chord end.
class MotionModel : public cv::LMSolver::Callback
{
public:
    MotionModel(const std::vector<Observation>& observations, bool squashFree)
        : observations_(observations), count_(squashFree ? kAllParameters : kParameters)
    {
        for (const Observation& o : observations_)
            rows_ += (o.marker ? 2 : 0) + (o.chord ? 2 : 0);
    }

    int rows() const { return rows_; }
    int count() const { return count_; }

    // The plain residuals (pixels), without the loss.
    std::vector<double> residuals(const Parameters& p) const
    {
        std::vector<double> e(static_cast<std::size_t>(rows_));
        evaluate(p.data(), e.data(), nullptr);
        return e;
    }

    bool compute(cv::InputArray param, cv::OutputArray err, cv::OutputArray jac) const override
    {
        const cv::Mat p = param.getMat();
        Parameters q;
        q[kSquash] = 1.0;
        for (int i = 0; i < count_; ++i)
            q[static_cast<std::size_t>(i)] = p.at<double>(i);
        err.create(rows_, 1, CV_64F);
        cv::Mat e = err.getMat();
        cv::Mat j;
        if (jac.needed()) {
            jac.create(rows_, count_, CV_64F);
            j = jac.getMat();
        }
        evaluate(q.data(), e.ptr<double>(), j.empty() ? nullptr : j.ptr<double>());
        for (int i = 0; i < rows_; ++i) {
            double slope = 1.0;
            double& value = e.at<double>(i);
            value = robust(value, slope);
            if (!j.empty())
                for (int k = 0; k < count_; ++k)
                    j.at<double>(i, k) *= slope;
        }
        return true;
    }

private:
    // Writes the plain residuals to e and, when jac is given, their
    // derivatives (row-major, count_ a row).
    void evaluate(const double* p, double* e, double* jac) const
    {
        int row = 0;
        auto put = [&](double value, const Parameters& d) {
            e[row] = value;
            if (jac != nullptr)
                std::copy(d.begin(), d.begin() + count_, jac + row * count_);
            ++row;
        };
        const double squash = p[kSquash];
        for (const Observation& o : observations_) {
            const double t = o.tau;
            const double cx = p[kCx] + p[kVx] * t;
            const double cy = p[kCy] + p[kVy] * t;
            if (o.marker) {
                const double phi = p[kAngle] + p[kRate] * t;
                const double c = std::cos(phi);
                const double s = std::sin(phi);
                const double r = p[kArm];
                const double q = squash * r;
                put(cx + r * c - o.x, {1, 0, t, 0, 0, c, -r * s, -r * s * t, 0});
                put(cy + q * s - o.y, {0, 1, 0, t, 0, squash * s, q * c, q * c * t, r * s});
            }
            if (o.chord) {
                // The body's widest row among those merged into the record's
                // row sets the chord: the one nearest the centre.
                const double top = o.row - kRowsAbove;
                const double bottom = o.row + kRowsBelow;
                const double dy = cy > bottom ? cy - bottom : (cy < top ? cy - top : 0.0);
                const double level = dy / squash;
                const double radius = p[kRadius];
                const double square = radius * radius - level * level;
                double half = 1.0;
                double dRadius = 0.0;
                double dDy = 0.0;
                double dSquash = 0.0;
                if (square > 1.0) {
                    half = std::sqrt(square);
                    dRadius = radius / half;
                    dDy = -level / squash / half;
                    dSquash = level * level / squash / half;
                }
                put(cx - half - o.left, {1, -dDy, t, -dDy * t, -dRadius, 0, 0, 0, -dSquash});
                put(cx + half - o.right, {1, dDy, t, dDy * t, dRadius, 0, 0, 0, dSquash});
            }
        }
    }

    const std::vector<Observation>& observations_;
    int count_;
    int rows_ = 0;
};

// Least-squares line value = a + b * tau.
void fitLine(const std::vector<double>& tau, const std::vector<double>& value, double& a, double& b)
{
    const double n = static_cast<double>(tau.size());
    double st = 0, sv = 0, stt = 0, stv = 0;
    for (std::size_t i = 0; i < tau.size(); ++i) {
        st += tau[i];
        sv += value[i];
        stt += tau[i] * tau[i];
        stv += tau[i] * value[i];
    }
    const double d = n * stt - st * st;
    b = d > 0 ? (n * stv - st * sv) / d : 0.0;
    a = (sv - b * st) / n;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

// A starting point with the centre's row offset by `rowShare` of the radius
// from the markers' line and its speed by `speedStep` diameters over the
// slide's time: the centre's column and velocity from the chords' middles,
// the marker's angles about that centre unwrapped and fitted with a line.
Parameters startingPoint(const std::vector<Observation>& obs, double rowShare, double speedStep)
{
    Parameters p{};
    p[kSquash] = 1.0;
    std::vector<double> tau;
    std::vector<double> value;
    for (const Observation& o : obs) {
        if (o.chord) {
            tau.push_back(o.tau);
            value.push_back((o.left + o.right) / 2.0);
        }
    }
    if (tau.size() < 2) {
        tau.clear();
        value.clear();
        for (const Observation& o : obs) {
            tau.push_back(o.tau);
            value.push_back(o.x);
        }
    }
    fitLine(tau, value, p[kCx], p[kVx]);

    std::vector<double> halves;
    for (const Observation& o : obs)
        if (o.chord)
            halves.push_back((o.right - o.left) / 2.0);
    std::sort(halves.begin(), halves.end());
    p[kRadius] = halves.empty() ? 1.0 : halves[halves.size() * 9 / 10] + 1.0;

    tau.clear();
    value.clear();
    for (const Observation& o : obs) {
        if (o.marker) {
            tau.push_back(o.tau);
            value.push_back(o.y);
        }
    }
    fitLine(tau, value, p[kCy], p[kVy]);
    p[kCy] += rowShare * p[kRadius];
    const double duration = obs.back().tau - obs.front().tau;
    if (duration > 0)
        p[kVy] += speedStep * 2.0 * p[kRadius] / duration;

    std::vector<double> angles;
    std::vector<double> distances;
    double previous = 0.0;
    for (const Observation& o : obs) {
        if (!o.marker)
            continue;
        const double dx = o.x - (p[kCx] + p[kVx] * o.tau);
        const double dy = o.y - (p[kCy] + p[kVy] * o.tau);
        double a = std::atan2(dy, dx);
        if (!angles.empty())
            a = previous + std::remainder(a - previous, 2.0 * CV_PI);
        previous = a;
        angles.push_back(a);
        distances.push_back(std::hypot(dx, dy));
    }
    fitLine(tau, angles, p[kAngle], p[kRate]);
    p[kArm] = median(distances);
    return p;
}

double robustCost(const MotionModel& model, const Parameters& p)
{
    double cost = 0.0;
    for (const double r : model.residuals(p)) {
        double slope = 1.0;
        const double v = robust(r, slope);
        cost += v * v;
    }
    return cost;
}

// The covariance of the parameters at p: the robust residuals' variance
// times the inverse of the normal matrix.
cv::Mat covariance(const MotionModel& model, Parameters p)
{
    cv::Mat param(model.count(), 1, CV_64F, p.data());
    cv::Mat err;
    cv::Mat jac;
    model.compute(param, err, jac);
    const double dof = std::max(1, err.rows - model.count());
    return (jac.t() * jac).inv(cv::DECOMP_SVD) * (err.dot(err) / dof);
}

bool finite(const Parameters& p)
{
    return std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); });
}

// Fits from every starting row and speed and keeps the fit of least robust
// cost. The starts are fitted to at most kStartRecords records spread over
// the slide, and the best one is then fitted to all records.
bool fitMotion(const std::vector<Observation>& obs, Parameters& best)
{
    std::vector<Observation> sample;
    const std::size_t step = (obs.size() + kStartRecords - 1) / kStartRecords;
    for (std::size_t i = 0; i < obs.size(); i += step)
        sample.push_back(obs[i]);
    const MotionModel sampleModel(sample, false);
    const cv::Ptr<cv::LMSolver> solver = cv::LMSolver::create(cv::makePtr<MotionModel>(sampleModel),
                                                              kStartIterations, kSolverEpsilon);
    double bestCost = std::numeric_limits<double>::infinity();
    for (const double share : kStartRows) {
        for (const double speed : kStartSpeeds) {
            Parameters p = startingPoint(sample, share, speed);
            if (!finite(p))
                continue;
            cv::Mat param(kParameters, 1, CV_64F, p.data());
            solver->run(param);
            if (!finite(p) || p[kRadius] <= 0)
                continue;
            const double cost = robustCost(sampleModel, p);
            if (cost < bestCost) {
                bestCost = cost;
                best = p;
            }
        }
    }
    if (!std::isfinite(bestCost))
        return false;
    const MotionModel model(obs, false);
    cv::Mat param(kParameters, 1, CV_64F, best.data());
    cv::LMSolver::create(cv::makePtr<MotionModel>(model), kMaxIterations, kSolverEpsilon)
        ->run(param);
    if (best[kArm] < 0) {
        best[kArm] = -best[kArm];
        best[kAngle] += CV_PI;
    }
    return finite(best) && best[kRadius] > 0 && best[kArm] < best[kRadius];
}

} // namespace

SlideMotion fitSlideMotion(const std::vector<PuntoTracciato>& records,
                           const std::vector<double>& times, cv::Size frameSize,
                           const MotionOptions& options)
{
    SlideMotion motion;
    const std::size_t n = records.size();
    bool timesGood = times.size() == n;
    for (std::size_t i = 0; timesGood && i < n; ++i)
        timesGood = std::isfinite(times[i]) && (i == 0 || times[i] > times[i - 1]);
    if (!timesGood) {
        motion.problem = MotionProblem::BadTimes;
        return motion;
    }
    if (n < static_cast<std::size_t>(kMotionMinRecords)) {
        motion.problem = MotionProblem::TooFewRecords;
        return motion;
    }

    // A found left limit lies at least kLimitRunPixels - 1 columns in, a found
    // right one at least kLimitRunPixels columns before the last: a scan that
    // met the picture's edge first reports 0.
    const double edge = kMotionMarkerEdge * options.markerScale;
    const double middle = (times.front() + times.back()) / 2.0;
    std::vector<Observation> obs(n);
    int markers = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const PuntoTracciato& r = records[i];
        Observation& o = obs[i];
        o.tau = times[i] - middle;
        o.x = r.x;
        o.y = r.y;
        o.row = r.y;
        o.left = r.limiteSx + kRowsBelow + 1 - 0.5;
        o.right = r.limiteDx - kRowsAbove - 1 + 0.5;
        o.marker = r.y >= edge && r.y <= frameSize.height - 1 - edge && r.x >= edge &&
                   r.x <= frameSize.width - 1 - edge;
        o.chord = r.limiteSx >= kLimitRunPixels - 1 &&
                  r.limiteDx <= frameSize.width - kLimitRunPixels && r.limiteDx > r.limiteSx;
        markers += o.marker ? 1 : 0;
        motion.cutRecords += o.chord ? 0 : 1;
    }
    if (markers < kMotionMinRecords) {
        motion.problem = MotionProblem::TooFewRecords;
        return motion;
    }
    if (motion.cutRecords > kMotionMaxCutShare * static_cast<double>(n)) {
        motion.problem = MotionProblem::StoneCut;
        return motion;
    }

    const MotionModel model(obs, false);
    Parameters p{};
    if (!fitMotion(obs, p)) {
        motion.problem = MotionProblem::NoFit;
        return motion;
    }

    // The RMS of the residuals without the largest kMotionResidualTrim share:
    // a spot the detector misplaced does not make the stone look unround.
    std::vector<double> e = model.residuals(p);
    for (double& v : e)
        v = std::fabs(v);
    std::sort(e.begin(), e.end());
    const std::size_t kept =
        e.size() - static_cast<std::size_t>(kMotionResidualTrim * static_cast<double>(e.size()));
    double sum = 0.0;
    for (std::size_t i = 0; i < kept; ++i)
        sum += e[i] * e[i];
    motion.rmsResidual = std::sqrt(sum / static_cast<double>(kept));
    // One standard error of the speed (pixels per second, scaled below) and
    // of the turn rate from the fit's covariance: the robust residuals'
    // variance times the inverse of the normal matrix.
    {
        const cv::Mat cov = covariance(model, p);
        const double v = std::hypot(p[kVx], p[kVy]);
        cv::Mat g = cv::Mat::zeros(kParameters, 1, CV_64F);
        g.at<double>(kVx) = p[kVx] / v / (2.0 * p[kRadius]);
        g.at<double>(kVy) = p[kVy] / v / (2.0 * p[kRadius]);
        g.at<double>(kRadius) = -v / (2.0 * p[kRadius] * p[kRadius]);
        motion.speedError =
            std::sqrt(cv::Mat(g.t() * cov * g).at<double>(0)) * options.stoneDiameter;
        motion.turnRateError = std::sqrt(cov.at<double>(kRate, kRate)) / kDegree;
    }
    // The roundness check: the same fit with the stone's height over its
    // width free, from the motion's fit.
    {
        const MotionModel squashed(obs, true);
        Parameters q = p;
        cv::Mat param(kAllParameters, 1, CV_64F, q.data());
        cv::LMSolver::create(cv::makePtr<MotionModel>(squashed), kMaxIterations, kSolverEpsilon)
            ->run(param);
        if (finite(q)) {
            motion.squash = q[kSquash];
            motion.squashError = std::sqrt(covariance(squashed, q).at<double>(kSquash, kSquash));
        }
    }
    const double first = obs.front().tau;
    const double last = obs.back().tau;
    motion.centre = cv::Point2d(p[kCx] + p[kVx] * first, p[kCy] + p[kVy] * first);
    motion.velocity = cv::Point2d(p[kVx], p[kVy]);
    motion.stoneDiameterPixels = 2.0 * p[kRadius];
    motion.markerDistancePixels = p[kArm];
    motion.turned = p[kRate] * (last - first) / kDegree;
    if (std::fabs(motion.turned) < kMotionMinTurn) {
        motion.problem = MotionProblem::TooLittleTurn;
        return motion;
    }
    const double unround = std::fabs(1.0 - motion.squash);
    if (motion.rmsResidual > kMotionMaxResidual ||
        (unround > kMotionMaxSquash && unround > kMotionSquashSigmas * motion.squashError)) {
        motion.problem = MotionProblem::NotRound;
        return motion;
    }
    const double speedPixels = std::hypot(p[kVx], p[kVy]);
    const double speed = speedPixels * options.stoneDiameter / (2.0 * p[kRadius]);
    if (!(motion.speedError <= kMotionMaxSpeedSpread * speed) ||
        !(motion.turnRateError <= kMotionMaxTurnRateSpread * std::fabs(p[kRate]) / kDegree)) {
        motion.problem = MotionProblem::Uncertain;
        return motion;
    }

    motion.speed = speed;
    motion.direction = std::atan2(p[kVx], p[kVy]) / kDegree;
    motion.turnRate = std::fabs(p[kRate]) / kDegree;
    motion.turnDirection =
        p[kRate] >= 0 ? TurnDirection::Clockwise : TurnDirection::CounterClockwise;
    motion.turns = std::fabs(motion.turned) / 360.0;
    const double start = p[kAngle] + p[kRate] * first;
    for (std::size_t i = 0; i < n; ++i) {
        const Observation& o = obs[i];
        const double fitted = p[kAngle] + p[kRate] * o.tau;
        const double seen =
            std::atan2(o.y - (p[kCy] + p[kVy] * o.tau), o.x - (p[kCx] + p[kVx] * o.tau));
        MotionRecord m;
        m.time = times[i];
        m.angle = (fitted + std::remainder(seen - fitted, 2.0 * CV_PI) - start) / kDegree;
        m.markerUsed = o.marker;
        m.chordUsed = o.chord;
        motion.records.push_back(m);
    }
    return motion;
}

} // namespace analysis
