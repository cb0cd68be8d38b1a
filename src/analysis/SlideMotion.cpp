#include "SlideMotion.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace analysis {

namespace {

constexpr double kDegree = CV_PI / 180.0;
constexpr double kGravity = 9.81; // metres per second squared

// The frame rows that the erode merges into a record's row: from kRowsAbove
// above it to kRowsBelow below it. A dark body spanning columns a..b on those
// rows gives the limits a - kRowsBelow - 1 and b + kRowsAbove + 1.
constexpr int kRowsAbove = kErodeSize / 2;
constexpr int kRowsBelow = kErodeSize - 1 - kRowsAbove;

// The model's parameters, at the middle of the records' time span (tau = 0):
// the centre and its velocity (pixels, pixels per second), its relative
// slowing k (per second: the centre is at c + v (tau - k tau^2 / 2)), the
// stone's radius across the picture, the marker's distance from the centre
// (pixels), the marker's angle (radians, clockwise on the picture), its turn
// rate and that rate's change (per second, per second squared), the stone's
// height over its width, and the stone's relative growth per second (a view
// in perspective; 0 but in its check). The smear is how long the shutter is
// open, halved and shortened by the dark body's threshold (seconds): the
// smear along the picture's rows is that times the row speed. It may come
// out below 0 when the limits lie outside the stone's edge.
enum Parameter {
    kCx,
    kCy,
    kVx,
    kVy,
    kSlow,
    kRadius,
    kArm,
    kAngle,
    kRate,
    kSpin,
    kSmear,
    kSquash,
    kGrowth,
    kParameters
};
using Parameters = std::array<double, kParameters>;
using Mask = std::array<bool, kParameters>;

// The motion: everything but the squash (the camera taken to look straight
// down) and the growth. The tilt: the squash too. The size check: the growth
// as well.
constexpr Mask kMotionMask{true, true, true, true, true, true, true,
                           true, true, true, true, false, false};
constexpr Mask kTiltMask{true, true, true, true, true, true, true,
                         true, true, true, true, true, false};
// How gently a row's distance from the centre turns round at 0 when the
// stone smears (pixels): the lens the smear leaves has a tip there.
constexpr double kSmearSoftness = 0.5;
// The smear's start: none.
constexpr double kStartSmear = 0.0;

Mask withGrowth(Mask mask)
{
    mask[kGrowth] = true;
    return mask;
}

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
// find its basin before the best one is fitted to convergence.
constexpr std::size_t kStartRecords = 100;
constexpr int kStartIterations = 15;
constexpr double kSolverEpsilon = 1e-8;

// One record as the fit sees it.
struct Observation
{
    double tau = 0.0; // seconds from the middle of the records' time span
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
// coordinate and per chord end, over the parameters the mask frees; the
// others keep the values of `fixed`.
class MotionModel : public cv::LMSolver::Callback
{
public:
    MotionModel(const std::vector<Observation>& observations, const Mask& mask,
                const Parameters& fixed)
        : observations_(observations), fixed_(fixed)
    {
        for (int i = 0; i < kParameters; ++i)
            if (mask[static_cast<std::size_t>(i)])
                free_.push_back(i);
        for (const Observation& o : observations_)
            rows_ += (o.marker ? 2 : 0) + (o.chord ? 2 : 0);
    }

    int rows() const { return rows_; }
    int count() const { return static_cast<int>(free_.size()); }
    const std::vector<int>& freeParameters() const { return free_; }

    // The free parameters of p, as the solver holds them.
    cv::Mat freeOf(const Parameters& p) const
    {
        cv::Mat m(count(), 1, CV_64F);
        for (int i = 0; i < count(); ++i)
            m.at<double>(i) = p[static_cast<std::size_t>(free_[static_cast<std::size_t>(i)])];
        return m;
    }
    // p with the free parameters of m.
    Parameters withFree(const cv::Mat& m) const
    {
        Parameters p = fixed_;
        for (int i = 0; i < count(); ++i)
            p[static_cast<std::size_t>(free_[static_cast<std::size_t>(i)])] = m.at<double>(i);
        return p;
    }

    // The plain residuals (pixels), without the loss.
    std::vector<double> residuals(const Parameters& p) const
    {
        std::vector<double> e(static_cast<std::size_t>(rows_));
        evaluate(p, e.data(), nullptr);
        return e;
    }

    bool compute(cv::InputArray param, cv::OutputArray err, cv::OutputArray jac) const override
    {
        const Parameters p = withFree(param.getMat());
        err.create(rows_, 1, CV_64F);
        cv::Mat e = err.getMat();
        cv::Mat j;
        if (jac.needed()) {
            jac.create(rows_, count(), CV_64F);
            j = jac.getMat();
        }
        evaluate(p, e.ptr<double>(), j.empty() ? nullptr : j.ptr<double>());
        for (int i = 0; i < rows_; ++i) {
            double slope = 1.0;
            double& value = e.at<double>(i);
            value = robust(value, slope);
            if (!j.empty())
                for (int k = 0; k < count(); ++k)
                    j.at<double>(i, k) *= slope;
        }
        return true;
    }

private:
    // Writes the plain residuals to e and, when jac is given, their
    // derivatives over the free parameters (row-major).
    void evaluate(const Parameters& p, double* e, double* jac) const
    {
        int row = 0;
        auto put = [&](double value, const Parameters& d) {
            e[row] = value;
            if (jac != nullptr)
                for (std::size_t k = 0; k < free_.size(); ++k)
                    jac[static_cast<std::size_t>(row) * free_.size() + k] =
                        d[static_cast<std::size_t>(free_[k])];
            ++row;
        };
        const double squash = p[kSquash];
        for (const Observation& o : observations_) {
            const double t = o.tau;
            // The centre's path and its derivatives.
            const double along = t - 0.5 * p[kSlow] * t * t;
            const double dAlongSlow = -0.5 * t * t;
            const double cx = p[kCx] + p[kVx] * along;
            const double cy = p[kCy] + p[kVy] * along;
            // The stone's scale at this time (1 but in the size check).
            const double grow = 1.0 + p[kGrowth] * t;
            if (o.marker) {
                const double phi = p[kAngle] + p[kRate] * t + 0.5 * p[kSpin] * t * t;
                const double c = std::cos(phi);
                const double s = std::sin(phi);
                const double r = p[kArm] * grow;
                const double q = squash * r;
                Parameters dx{};
                dx[kCx] = 1;
                dx[kVx] = along;
                dx[kSlow] = p[kVx] * dAlongSlow;
                dx[kArm] = c * grow;
                dx[kAngle] = -r * s;
                dx[kRate] = -r * s * t;
                dx[kSpin] = -r * s * 0.5 * t * t;
                dx[kGrowth] = p[kArm] * c * t;
                put(cx + r * c - o.x, dx);
                Parameters dy{};
                dy[kCy] = 1;
                dy[kVy] = along;
                dy[kSlow] = p[kVy] * dAlongSlow;
                dy[kArm] = squash * s * grow;
                dy[kAngle] = q * c;
                dy[kRate] = q * c * t;
                dy[kSpin] = q * c * 0.5 * t * t;
                dy[kSquash] = r * s;
                dy[kGrowth] = squash * p[kArm] * s * t;
                put(cy + q * s - o.y, dy);
            }
            if (o.chord) {
                // The body's widest row among those merged into the record's
                // row sets the chord: the one nearest the centre.
                const double top = o.row - kRowsAbove;
                const double bottom = o.row + kRowsBelow;
                const double dy = cy > bottom ? cy - bottom : (cy < top ? cy - top : 0.0);
                const bool off = dy != 0.0;
                // While the shutter is open the stone moves down the picture
                // by twice smear: a row is dark where the stone covered it
                // all that while, so the chord is that of a row smear further
                // from the centre (smooth where the row crosses it).
                const double rowSpeed = p[kVy] * (1.0 - p[kSlow] * t);
                const double smear = p[kSmear] * std::fabs(rowSpeed);
                const double soft = std::sqrt(dy * dy + kSmearSoftness * kSmearSoftness);
                const double far = dy * dy + smear * smear + 2.0 * smear * soft; // squared
                const double radius = p[kRadius] * grow;
                const double square = radius * radius - far / (squash * squash);
                double half = 1.0;
                double dRadius = 0.0; // over the scaled radius
                double dFar = 0.0;    // over the squared distance
                double dSquash = 0.0;
                if (square > 1.0) {
                    half = std::sqrt(square);
                    dRadius = radius / half;
                    dFar = -0.5 / (squash * squash) / half;
                    dSquash = far / (squash * squash * squash) / half;
                }
                const double dFarDy = 2.0 * dy + 2.0 * smear * dy / soft;
                const double dFarSmear = 2.0 * smear + 2.0 * soft;
                const double sign = rowSpeed >= 0.0 ? 1.0 : -1.0;
                Parameters d{};
                d[kCx] = 1;
                d[kVx] = along;
                d[kSlow] = p[kVx] * dAlongSlow;
                Parameters h{}; // the half width's derivatives
                if (off) {
                    h[kCy] = dFar * dFarDy;
                    h[kVy] = dFar * dFarDy * along;
                    h[kSlow] = dFar * dFarDy * p[kVy] * dAlongSlow;
                }
                h[kVy] += dFar * dFarSmear * p[kSmear] * sign * (1.0 - p[kSlow] * t);
                h[kSlow] += dFar * dFarSmear * p[kSmear] * sign * (-p[kVy] * t);
                h[kSmear] = dFar * dFarSmear * std::fabs(rowSpeed);
                h[kRadius] = dRadius * grow;
                h[kSquash] = dSquash;
                h[kGrowth] = dRadius * p[kRadius] * t;
                Parameters dl = d;
                Parameters dr = d;
                for (std::size_t k = 0; k < kParameters; ++k) {
                    dl[k] -= h[k];
                    dr[k] += h[k];
                }
                put(cx - half - o.left, dl);
                put(cx + half - o.right, dr);
            }
        }
    }

    const std::vector<Observation>& observations_;
    Parameters fixed_;
    std::vector<int> free_;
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
    a = n > 0 ? (sv - b * st) / n : 0.0;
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
// the marker's angles about that centre unwrapped and fitted with a line; no
// slowing, a steady turn, the camera looking straight down.
Parameters startingPoint(const std::vector<Observation>& obs, double rowShare, double speedStep)
{
    Parameters p{};
    p[kSquash] = 1.0;
    p[kSmear] = kStartSmear;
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

bool finite(const Parameters& p)
{
    return std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); });
}

// A fit of model from p, in place: the iterations it took, and whether it
// converged within maxIterations to finite parameters. It converged when the
// solver's own criterion stopped it (its step below kSolverEpsilon), or when
// its robust cost fell by less than kStallShare of itself over a round of
// kStallIterations: a valley so flat that the parameters' covariance, not
// the solver, says how well they are known.
struct Solved
{
    int iterations = 0;
    bool converged = false;
    // A start that turns the other way fits the records about as well.
    bool ambiguous = false;
};

constexpr int kStallIterations = 50;
constexpr int kGrowthIterations = 100;
constexpr double kStallShare = 1e-6;

Solved solve(const MotionModel& model, Parameters& p, int maxIterations)
{
    Solved solved;
    double cost = robustCost(model, p);
    while (solved.iterations < maxIterations) {
        const int round = std::min(kStallIterations, maxIterations - solved.iterations);
        cv::Mat param = model.freeOf(p);
        const cv::Ptr<cv::LMSolver> solver =
            cv::LMSolver::create(cv::makePtr<MotionModel>(model), round, kSolverEpsilon);
        // The solver gives the iterations it took, negative when it used them
        // all.
        const int taken = solver->run(param);
        p = model.withFree(param);
        if (!finite(p))
            return solved;
        solved.iterations += std::abs(taken);
        if (taken >= 0 && taken < round) {
            solved.converged = true;
            return solved;
        }
        const double next = robustCost(model, p);
        if (cost - next <= kStallShare * next) {
            solved.converged = true;
            return solved;
        }
        cost = next;
    }
    return solved;
}

// The covariance of the free parameters at p: the inverse of the normal
// matrix of the robust residuals times their variance, and times the
// inflation that their correlation from record to record calls for.
cv::Mat covariance(const MotionModel& model, const Parameters& p, double inflation)
{
    cv::Mat param = model.freeOf(p);
    cv::Mat err;
    cv::Mat jac;
    model.compute(param, err, jac);
    const double dof = std::max(1, err.rows - model.count());
    return (jac.t() * jac).inv(cv::DECOMP_SVD) * (err.dot(err) / dof * inflation);
}

// The row of parameter k in the covariance of model; -1 when it is fixed.
int rowOf(const MotionModel& model, int k)
{
    const std::vector<int>& f = model.freeParameters();
    const auto at = std::find(f.begin(), f.end(), k);
    return at == f.end() ? -1 : static_cast<int>(at - f.begin());
}

double variance(const MotionModel& model, const cv::Mat& cov, int k)
{
    const int r = rowOf(model, k);
    return r < 0 ? 0.0 : cov.at<double>(r, r);
}

// The variance of a function of the parameters with these derivatives.
double variance(const MotionModel& model, const cv::Mat& cov, const Parameters& gradient)
{
    cv::Mat g = cv::Mat::zeros(model.count(), 1, CV_64F);
    for (int k = 0; k < kParameters; ++k) {
        const int r = rowOf(model, k);
        if (r >= 0)
            g.at<double>(r) = gradient[static_cast<std::size_t>(k)];
    }
    return cv::Mat(g.t() * cov * g).at<double>(0);
}

// How much more the parameters vary than independent residuals would make
// them: (1 + rho) / (1 - rho) for the residuals' correlation rho from one
// record to the next (each kind of residual in time order), within
// [1, kMotionMaxInflation]. Large residuals are clipped so that a misplaced
// spot does not set it.
double correlationInflation(const MotionModel& model, const std::vector<Observation>& obs,
                            const Parameters& p)
{
    const std::vector<double> e = model.residuals(p);
    // The residuals' kinds in their order: marker x, marker y, left, right.
    std::array<std::vector<double>, 4> kinds;
    std::size_t row = 0;
    const double clip = 3.0 * kMotionLossScale;
    const auto take = [&](int kind) {
        kinds[static_cast<std::size_t>(kind)].push_back(std::clamp(e[row++], -clip, clip));
    };
    for (const Observation& o : obs) {
        if (o.marker) {
            take(0);
            take(1);
        }
        if (o.chord) {
            take(2);
            take(3);
        }
    }
    double lagged = 0.0;
    double squares = 0.0;
    for (const std::vector<double>& k : kinds) {
        for (std::size_t i = 0; i < k.size(); ++i) {
            squares += k[i] * k[i];
            if (i + 1 < k.size())
                lagged += k[i] * k[i + 1];
        }
    }
    const double rho = squares > 0.0 ? std::clamp(lagged / squares, 0.0, 0.95) : 0.0;
    return std::clamp((1.0 + rho) / (1.0 - rho), 1.0, kMotionMaxInflation);
}

// Fits from every starting row and speed and keeps the fit of least robust
// cost. The starts are fitted to at most kStartRecords records spread over
// the slide, and the best one is then fitted to all records.
Solved fitMotion(const std::vector<Observation>& obs, Parameters& best)
{
    std::vector<Observation> sample;
    const std::size_t step = (obs.size() + kStartRecords - 1) / kStartRecords;
    for (std::size_t i = 0; i < obs.size(); i += step)
        sample.push_back(obs[i]);
    Parameters fixed{};
    fixed[kSquash] = 1.0;
    const MotionModel sampleModel(sample, kMotionMask, fixed);
    // The starts are independent: they run side by side, and the best is
    // chosen in their order, so that the result never depends on which
    // finished first.
    constexpr int kStarts = static_cast<int>(kStartRows.size() * kStartSpeeds.size());
    std::array<Parameters, kStarts> starts{};
    std::array<double, kStarts> costs{};
    cv::parallel_for_(cv::Range(0, kStarts), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            costs[i] = std::numeric_limits<double>::infinity();
            Parameters p = startingPoint(sample, kStartRows[i / kStartSpeeds.size()],
                                         kStartSpeeds[i % kStartSpeeds.size()]);
            if (!finite(p))
                continue;
            solve(sampleModel, p, kStartIterations);
            if (!finite(p) || p[kRadius] <= 0)
                continue;
            costs[i] = robustCost(sampleModel, p);
            starts[i] = p;
        }
    });
    double bestCost = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (costs[i] < bestCost) {
            bestCost = costs[i];
            best = starts[i];
        }
    }
    if (!std::isfinite(bestCost))
        return {};
    const MotionModel model(obs, kMotionMask, fixed);
    Solved solved = solve(model, best, kMotionMaxIterations);
    if (best[kArm] < 0) {
        best[kArm] = -best[kArm];
        best[kAngle] += CV_PI;
    }
    solved.converged =
        solved.converged && best[kRadius] > 0 && best[kArm] < best[kRadius];
    // The best start that turns the other way, fitted to the end too: when
    // it fits about as well, the records cannot tell which way the stone
    // turned (a mirror solution).
    double otherCost = std::numeric_limits<double>::infinity();
    Parameters other{};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (costs[i] < otherCost && std::signbit(starts[i][kRate]) != std::signbit(best[kRate])) {
            otherCost = costs[i];
            other = starts[i];
        }
    }
    // The best's own mirror too: the marker on the other side of the centre,
    // turning the other way, the centre moved across its path.
    Parameters mirror = best;
    mirror[kAngle] = -best[kAngle];
    mirror[kRate] = -best[kRate];
    mirror[kSpin] = -best[kSpin];
    mirror[kCy] = best[kCy] + 2.0 * best[kArm] * std::sin(best[kAngle]);
    mirror[kVy] = best[kVy] + 2.0 * best[kArm] * std::cos(best[kAngle]) * best[kRate];
    if (solved.converged) {
        const double finalCost = robustCost(model, best);
        for (Parameters candidate : {other, mirror}) {
            if (!finite(candidate) || candidate[kRadius] <= 0)
                continue;
            solve(model, candidate, kMotionMaxIterations);
            if (finite(candidate) && candidate[kRadius] > 0 &&
                std::signbit(candidate[kRate]) != std::signbit(best[kRate]) &&
                robustCost(model, candidate) <= (1.0 + kMotionMirrorShare) * finalCost)
                solved.ambiguous = true;
        }
    }
    return solved;
}

// The RMS of the residuals without the largest kMotionResidualTrim share: a
// spot the detector misplaced does not make the fit look bad.
double trimmedRms(const MotionModel& model, const Parameters& p)
{
    std::vector<double> e = model.residuals(p);
    for (double& v : e)
        v = std::fabs(v);
    std::sort(e.begin(), e.end());
    const std::size_t kept =
        e.size() - static_cast<std::size_t>(kMotionResidualTrim * static_cast<double>(e.size()));
    double sum = 0.0;
    for (std::size_t i = 0; i < kept; ++i)
        sum += e[i] * e[i];
    return kept > 0 ? std::sqrt(sum / static_cast<double>(kept)) : 0.0;
}

// The records at the end of a slide whose stone came to rest: found markers
// that stay within kMotionRestPixels of the last one for at least
// kMotionRestSeconds. Returns the index of the first of them (the stone's
// arrival where it rests), or obs.size() when the stone did not stop.
std::size_t restStart(const std::vector<Observation>& obs)
{
    std::size_t last = obs.size();
    while (last > 0 && !obs[last - 1].marker)
        --last;
    if (last == 0)
        return obs.size();
    const Observation& end = obs[last - 1];
    std::size_t first = last - 1;
    int still = 1;
    for (std::size_t i = last - 1; i-- > 0;) {
        if (!obs[i].marker)
            continue;
        if (std::fabs(obs[i].x - end.x) > kMotionRestPixels ||
            std::fabs(obs[i].y - end.y) > kMotionRestPixels)
            break;
        first = i;
        ++still;
    }
    if (still < kMotionRestRecords || end.tau - obs[first].tau < kMotionRestSeconds)
        return obs.size();
    return first;
}

} // namespace

SlideMotion fitSlideMotion(const std::vector<PuntoTracciato>& records,
                           const std::vector<double>& times, cv::Size frameSize,
                           const MotionOptions& options)
{
    return fitSlideMotion(records, {}, times, frameSize, options);
}

SlideMotion fitSlideMotion(const std::vector<PuntoTracciato>& records,
                           const std::vector<bool>& markerFound,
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
    const auto found = [&](std::size_t i) {
        return markerFound.size() != n || markerFound[i];
    };

    // A found left limit lies at least kLimitRunPixels - 1 columns in, a found
    // right one at least kLimitRunPixels columns before the last: a scan that
    // met the picture's edge first reports 0. A record whose marker was not
    // found repeats the last place found, which this frame did not show: it
    // is not fitted at all.
    const double edge = kMotionMarkerEdge * options.markerScale;
    std::vector<Observation> all(n);
    std::vector<std::size_t> index; // the observations fitted, as records
    int markers = 0;
    int foundRecords = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const PuntoTracciato& r = records[i];
        Observation& o = all[i];
        o.x = r.x;
        o.y = r.y;
        o.row = r.y;
        o.left = r.limiteSx + kRowsBelow + 1 - 0.5;
        o.right = r.limiteDx - kRowsAbove - 1 + 0.5;
        if (!found(i)) {
            ++motion.repeatedRecords;
            continue;
        }
        ++foundRecords;
        o.marker = !options.frameSizeKnown || (r.y >= edge && r.y <= frameSize.height - 1 - edge &&
                                               r.x >= edge && r.x <= frameSize.width - 1 - edge);
        o.chord = r.limiteSx >= kLimitRunPixels - 1 &&
                  (!options.frameSizeKnown || r.limiteDx <= frameSize.width - kLimitRunPixels) &&
                  r.limiteDx > r.limiteSx;
        markers += o.marker ? 1 : 0;
        motion.cutRecords += o.chord ? 0 : 1;
        index.push_back(i);
    }
    if (markers < kMotionMinRecords) {
        motion.problem = MotionProblem::TooFewRecords;
        return motion;
    }
    if (motion.cutRecords > kMotionMaxCutShare * static_cast<double>(foundRecords)) {
        motion.problem = MotionProblem::StoneCut;
        return motion;
    }

    // The records fitted, timed from the middle of their span; a stone at
    // rest at the end keeps only its arrival there.
    std::vector<Observation> obs;
    for (const std::size_t i : index) {
        Observation o = all[i];
        o.tau = times[i];
        obs.push_back(o);
    }
    const std::size_t rest = restStart(obs);
    if (rest + 1 < obs.size()) {
        obs.resize(rest + 1);
        index.resize(rest + 1);
        motion.caveats.stoppedInView = true;
        if (std::count_if(obs.begin(), obs.end(), [](const Observation& o) { return o.marker; }) <
            kMotionMinRecords) {
            motion.problem = MotionProblem::Stopped;
            return motion;
        }
    }
    const double middle = (obs.front().tau + obs.back().tau) / 2.0;
    for (Observation& o : obs)
        o.tau -= middle;
    const double first = obs.front().tau;
    const double last = obs.back().tau;

    // The motion with the camera looking straight down, from many starts.
    Parameters p{};
    const Solved straight = fitMotion(obs, p);
    motion.iterations = straight.iterations;
    motion.converged = straight.converged;
    if (!straight.converged) {
        motion.problem = MotionProblem::NoFit;
        return motion;
    }
    // The camera's tilt, from there: the marker's circle seen as an ellipse
    // against the centre's path. A short arc cannot tell it from the path's
    // slowing (one of less than kMotionMinTiltTurn is not tried); then the
    // camera is taken to look straight down.
    Mask mask = kMotionMask;
    bool tiltMeasured = false;
    const double straightTurn =
        std::fabs(p[kRate] * (last - first) + 0.5 * p[kSpin] * (last * last - first * first)) /
        kDegree;
    if (straightTurn >= kMotionMinTiltTurn) {
        Parameters q = p;
        const MotionModel tiltModel(obs, kTiltMask, q);
        const Solved tilted = solve(tiltModel, q, kMotionMaxIterations);
        if (tilted.converged && q[kRadius] > 0 && q[kSquash] >= kMotionMinTilt &&
            q[kSquash] <= kMotionMaxTilt) {
            const double inflation = correlationInflation(tiltModel, obs, q);
            const double error =
                std::sqrt(variance(tiltModel, covariance(tiltModel, q, inflation), kSquash));
            motion.squash = q[kSquash];
            motion.squashError = error;
            if (error <= kMotionMaxTiltError) {
                p = q;
                mask = kTiltMask;
                tiltMeasured = true;
                motion.iterations = tilted.iterations;
            }
        }
    }
    if (!tiltMeasured) {
        motion.caveats.tiltUnknown = true;
        motion.squash = 1.0;
    }
    // A change of the turn rate that the records cannot tell from none is
    // left out: the rate at the middle of the span is the same either way,
    // and known better without it.
    {
        const MotionModel spinning(obs, mask, p);
        const double spread = std::sqrt(
            variance(spinning, covariance(spinning, p, correlationInflation(spinning, obs, p)),
                     kSpin));
        if (std::fabs(p[kSpin]) <= kMotionSpinSigmas * spread) {
            Parameters q = p;
            q[kSpin] = 0.0;
            Mask steady = mask;
            steady[kSpin] = false;
            const MotionModel steadyModel(obs, steady, q);
            const Solved solved = solve(steadyModel, q, kMotionMaxIterations);
            if (solved.converged && q[kRadius] > 0 && q[kArm] < q[kRadius]) {
                p = q;
                mask = steady;
                motion.iterations = solved.iterations;
            }
        }
    }
    const MotionModel model(obs, mask, p);
    const double inflation = correlationInflation(model, obs, p);
    const cv::Mat cov = covariance(model, p, inflation);

    motion.rmsResidual = trimmedRms(model, p);
    const double alongFirst = first - 0.5 * p[kSlow] * first * first;
    motion.centre = cv::Point2d(p[kCx] + p[kVx] * alongFirst, p[kCy] + p[kVy] * alongFirst);
    motion.velocity =
        cv::Point2d(p[kVx], p[kVy]) * (1.0 - p[kSlow] * first);
    motion.stoneDiameterPixels = 2.0 * p[kRadius];
    motion.markerDistancePixels = p[kArm];
    motion.turned = (p[kRate] * (last - first) + 0.5 * p[kSpin] * (last * last - first * first)) /
                    kDegree;

    // The stone's change of size along the path: a view in perspective. The
    // fit with the growth free, from the fit without, for at most
    // kGrowthIterations: a growth that has not settled by then has shown
    // itself already.
    {
        Parameters g = p;
        const MotionModel growthModel(obs, withGrowth(mask), g);
        solve(growthModel, g, kGrowthIterations);
        if (finite(g)) {
            const double spread = std::sqrt(variance(
                growthModel, covariance(growthModel, g, correlationInflation(growthModel, obs, g)),
                kGrowth));
            motion.sizeChange = g[kGrowth] * (last - first);
            motion.sizeChangeError = spread * (last - first);
        }
    }

    // The figures and their uncertainties. The speed on the ice undoes the
    // squash along the picture's rows; the stone's width is the ruler.
    const double metresPerPixel = options.stoneDiameter / (2.0 * p[kRadius]);
    const double s = p[kSquash];
    const double ground = std::hypot(p[kVx], p[kVy] / s);
    const double speed = ground * metresPerPixel;
    Parameters gradient{};
    gradient[kVx] = metresPerPixel * p[kVx] / ground;
    gradient[kVy] = metresPerPixel * p[kVy] / (s * s) / ground;
    gradient[kSquash] = -metresPerPixel * p[kVy] * p[kVy] / (s * s * s) / ground;
    gradient[kRadius] = -speed / p[kRadius];
    motion.speedError = std::sqrt(variance(model, cov, gradient) +
                                  std::pow(kMotionSpeedBias * speed, 2));
    const double rate = std::fabs(p[kRate]) / kDegree;
    motion.turnRateError = std::sqrt(variance(model, cov, kRate) / (kDegree * kDegree) +
                                     std::pow(kMotionTurnRateBias * rate, 2));

    if (std::fabs(motion.turned) < kMotionMinTurn) {
        motion.problem = MotionProblem::TooLittleTurn;
        return motion;
    }
    if (straight.ambiguous) {
        motion.problem = MotionProblem::Ambiguous;
        return motion;
    }
    if (std::fabs(motion.sizeChange) > kMotionMaxSizeChange &&
        std::fabs(motion.sizeChange) > kMotionSizeChangeSigmas * motion.sizeChangeError) {
        motion.problem = MotionProblem::SizeChanges;
        return motion;
    }
    // A stone seen coming to rest has its last record there, at no speed; one
    // that was not is moving at its last record, or the slowing is not steady.
    double outShare = 1.0 - p[kSlow] * last;
    const double inShare = 1.0 - p[kSlow] * first;
    if (motion.caveats.stoppedInView)
        outShare = std::max(0.0, outShare);
    else if (outShare <= 0.0) {
        motion.problem = MotionProblem::Stopped;
        return motion;
    }
    if (motion.rmsResidual > kMotionMaxResidual) {
        motion.problem = MotionProblem::NotRound;
        return motion;
    }
    // A figure too uncertain is left out, the others given; none when both
    // the speed and the turn rate are.
    const bool speedKnown = motion.speedError <= kMotionMaxSpeedSpread * speed;
    const bool turnKnown = motion.turnRateError <= kMotionMaxTurnRateSpread * rate;
    if (!speedKnown && !turnKnown) {
        motion.problem = MotionProblem::Uncertain;
        return motion;
    }
    Parameters slowing = gradient;
    for (double& g : slowing)
        g *= p[kSlow];
    slowing[kSlow] = speed;
    motion.decelerationError =
        std::sqrt(variance(model, cov, slowing) + kMotionDecelerationBias * kMotionDecelerationBias);
    motion.caveats.speedUncertain = !speedKnown;
    motion.caveats.turnUncertain = !turnKnown;
    motion.caveats.slowingUncertain =
        speedKnown && motion.decelerationError > kMotionMaxDecelerationError;

    motion.direction = std::atan2(p[kVx], p[kVy] / s) / kDegree;
    if (speedKnown) {
        motion.speed = speed;
        if (!motion.caveats.slowingUncertain) {
            motion.speedIn = speed * inShare;
            motion.speedOut = speed * outShare;
            motion.deceleration = speed * p[kSlow];
            motion.friction = *motion.deceleration / kGravity;
        }
    }
    motion.turnDirection =
        p[kRate] >= 0 ? TurnDirection::Clockwise : TurnDirection::CounterClockwise;
    if (turnKnown) {
        motion.turnRate = rate;
        // Positive when the turn quickens, whichever way it goes.
        motion.turnAcceleration = std::copysign(1.0, p[kRate]) * p[kSpin] / kDegree;
        motion.turns = std::fabs(motion.turned) / 360.0;
    }
    if (tiltMeasured)
        motion.tilt = s;

    const double start = p[kAngle] + p[kRate] * first + 0.5 * p[kSpin] * first * first;
    std::vector<bool> used(n, false);
    std::vector<bool> usedChord(n, false);
    for (std::size_t k = 0; k < index.size(); ++k) {
        used[index[k]] = obs[k].marker;
        usedChord[index[k]] = obs[k].chord;
    }
    for (std::size_t i = 0; i < n; ++i) {
        MotionRecord m;
        m.time = times[i];
        m.markerFound = found(i);
        m.markerUsed = used[i];
        m.chordUsed = usedChord[i];
        if (m.markerFound) {
            const double tau = times[i] - middle;
            const double along = tau - 0.5 * p[kSlow] * tau * tau;
            const double fitted = p[kAngle] + p[kRate] * tau + 0.5 * p[kSpin] * tau * tau;
            const double seen = std::atan2((all[i].y - (p[kCy] + p[kVy] * along)) / s,
                                           all[i].x - (p[kCx] + p[kVx] * along));
            m.angle = (fitted + std::remainder(seen - fitted, 2.0 * CV_PI) - start) / kDegree;
        } else {
            m.angle = std::numeric_limits<double>::quiet_NaN();
        }
        motion.records.push_back(m);
    }
    return motion;
}

} // namespace analysis
