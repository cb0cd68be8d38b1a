/*
 * Checks what a live run left behind against independent sources. The recording's undecoded
 * pictures give the numbers of the frames that reached the file, the command-line tool's CSV gives
 * records to compare with the window's, and a generated stone's truth gives the figures its fitted
 * motion must come near. The comparisons return a text that is empty when nothing is off, so that
 * a test can show what differed.
 */
#include "LiveChecks.h"

#include "AnalysisParameters.h"
#include "PacedMjpegServer.h"
#include "ToolRun.h"

#include <QtGlobal>

#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>

namespace livechecks {

std::vector<QByteArray> recordedPictures(const QString& path)
{
    std::vector<QByteArray> pictures;
    // With the format set to -1 the FFmpeg backend hands out the stored packets undecoded, so the
    // bytes are those in the file. Each is copied into its own QByteArray because the next read
    // may reuse the matrix. A file that does not open gives an empty list.
    cv::VideoCapture raw(path.toStdString(), cv::CAP_FFMPEG, {cv::CAP_PROP_FORMAT, -1});
    cv::Mat packet;
    while (raw.isOpened() && raw.read(packet))
        pictures.emplace_back(reinterpret_cast<const char*>(packet.datastart),
                              static_cast<int>(packet.dataend - packet.datastart));
    return pictures;
}

std::vector<int> recordedNumbers(const QString& path)
{
    std::vector<int> numbers;
    for (const QByteArray& picture : recordedPictures(path))
        numbers.push_back(pictureNumber(picture));
    return numbers;
}

int missingNumbers(const std::vector<int>& numbers)
{
    if (numbers.empty())
        return 0;
    // The span of numbers less how many there are: 5, 6, 9 gives 9 - 5 + 1 - 3 = 2. This needs
    // rising numbers without repeats, and pictures lost before the first or after the last do not
    // count.
    return numbers.back() - numbers.front() + 1 - static_cast<int>(numbers.size());
}

bool toolRecords(const QString& tool, const QString& video, QVector<toolcsv::CsvRow>& rows)
{
    const toolrun::ToolRun run =
        toolrun::runTool(tool, {QStringLiteral("-q"), QStringLiteral("--csv"), QStringLiteral("-"), video});
    if (run.exitCode != 0) {
        qWarning("sorvane-analyze failed on %s: %s", qPrintable(video), run.err.constData());
        return false;
    }
    return toolcsv::parseCsv(run.out, rows);
}

QString sameRecords(const std::vector<PuntoTracciato>& records,
                    const QVector<toolcsv::CsvRow>& rows)
{
    // Equal counts let one index serve both lists below.
    if (static_cast<int>(records.size()) != rows.size())
        return QStringLiteral("%1 records, the tool %2").arg(records.size()).arg(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const PuntoTracciato& p = records[static_cast<std::size_t>(i)];
        const toolcsv::CsvRow& r = rows[i];
        // Values are compared exactly, the relative distance too, with no tolerance for rounding
        // in the CSV.
        if (p.frameNum != r.frame || p.x != r.x || p.y != r.y || p.limiteSx != r.limiteSx ||
            p.limiteDx != r.limiteDx || p.distanzaRelativa != r.distanzaRelativa)
            return QStringLiteral("record %1: frame %2 (%3, %4) %5-%6 %7, the tool's frame %8 "
                                  "(%9, %10) %11-%12 %13")
                .arg(i)
                .arg(p.frameNum)
                .arg(p.x)
                .arg(p.y)
                .arg(p.limiteSx)
                .arg(p.limiteDx)
                .arg(double(p.distanzaRelativa))
                .arg(r.frame)
                .arg(r.x)
                .arg(r.y)
                .arg(r.limiteSx)
                .arg(r.limiteDx)
                .arg(double(r.distanzaRelativa));
    }
    return QString();
}

QString figuresOff(const PlotSlide& slide, const fixtures::StoneTruth& truth)
{
    const analysis::SlideMotion& m = slide.motion;
    // The figures are dereferenced further down, so all five must be present before going on.
    if (m.problem != analysis::MotionProblem::None || !m.speed || !m.direction || !m.turnRate ||
        !m.turnDirection || !m.turns)
        return QStringLiteral("no figures (problem %1)").arg(static_cast<int>(m.problem));
    const fixtures::MotionSlideTruth& t = truth.motion;
    const double speed = t.metresPerSecond(analysis::kStoneDiameter);
    // The turns between the first and the last record whose marker was
    // found: the records that repeat the last place found (a marker gone
    // past the picture's edge) say nothing of the turn.
    double first = NAN;
    double last = NAN;
    for (std::size_t i = 0; i < slide.times.size() && i < m.records.size(); ++i) {
        if (!m.records[i].markerFound)
            continue;
        if (std::isnan(first))
            first = slide.times[i];
        last = slide.times[i];
    }
    // Marker found from 0.2 s to 1.4 s at 150 degrees a second: 1.2 * 150 / 360 = 0.5 turns.
    const double turns = std::fabs(t.turnRate) * (last - first) / 360.0;
    // The error as a share of the truth, which therefore must not be zero: the stone has to move
    // and turn.
    const auto off = [](double fitted, double real) {
        return std::fabs(fitted - real) / std::fabs(real);
    };
    // One per cent, or three times the fit's own stated error when that is more: an error of 0.01
    // on 2 m/s allows 1.5 per cent, so 0.03 m/s.
    const double speedTolerance = std::max(0.01, 3.0 * m.speedError / speed);
    const double rateTolerance = std::max(0.01, 3.0 * m.turnRateError / std::fabs(t.turnRate));
    QStringList problems;
    if (off(*m.speed, speed) >= speedTolerance)
        problems << QStringLiteral("speed %1 m/s, truth %2 (stated uncertainty %3)")
                        .arg(*m.speed)
                        .arg(speed)
                        .arg(m.speedError);
    // An absolute limit in degrees, since a stone sliding straight down has direction 0 and a
    // share of it would divide by zero.
    if (std::fabs(*m.direction - t.direction) >= 0.3)
        problems << QStringLiteral("direction %1 deg, truth %2").arg(*m.direction).arg(t.direction);
    if (off(*m.turnRate, std::fabs(t.turnRate)) >= rateTolerance)
        problems << QStringLiteral("turn rate %1 deg/s, truth %2 (stated uncertainty %3)")
                        .arg(*m.turnRate)
                        .arg(std::fabs(t.turnRate))
                        .arg(m.turnRateError);
    // The truth keeps the way of turning in the sign of its rate, positive for clockwise, while
    // the fitted rate is compared without sign; the way needs this check of its own.
    const analysis::TurnDirection way = t.turnRate > 0 ? analysis::TurnDirection::Clockwise
                                                       : analysis::TurnDirection::CounterClockwise;
    if (*m.turnDirection != way)
        problems << QStringLiteral("turns the wrong way");
    // Turns are the rate times a span of time, so they get the rate's tolerance.
    if (off(*m.turns, turns) >= rateTolerance)
        problems << QStringLiteral("turns %1, truth %2").arg(*m.turns).arg(turns);
    // Logged on success as well, so the margins can be read from a passing run.
    qInfo("speed %.4f (sd %.4f) / %.4f m/s  direction %.3f / %.3f deg  rate %.2f (sd %.2f) / "
          "%.2f deg/s  turns %.3f / %.3f",
          *m.speed, m.speedError, speed, *m.direction, t.direction, *m.turnRate, m.turnRateError,
          std::fabs(t.turnRate), *m.turns, turns);
    return problems.join(QStringLiteral("; "));
}

} // namespace livechecks
