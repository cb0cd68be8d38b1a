/*
 * Owns the program's slides and keeps the table model and the session file in step. A finished
 * slide is given its index in the session file, is written there, goes into the model, and is then
 * announced by a signal. Later edits to it come back through the model's slidesEdited signal,
 * which has its rows written again. Slides read from a file go to the model alone. Nothing is
 * written until startSessionFile has made log_; while that is null the file steps are skipped.
 */
#include "SlideSession.h"

#include "RecentSessions.h"
#include "SlideAdvice.h"
#include "SlideCsv.h"
#include "SlideSummary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <utility>

SlideSession::SlideSession(QObject* parent) : QObject(parent)
{
    // Slides are edited straight in the model, so this connection is the path by which an edit, or
    // a moved video, reaches the session file.
    connect(&model_, &SlideModel::slidesEdited, this, &SlideSession::rewriteSessionRows);
}

SlideSession::~SlideSession() = default;

SlideSession& SlideSession::current()
{
    static SlideSession session;
    return session;
}

void SlideSession::startSessionFile(const QString& folder, const QDateTime& start)
{
    // The slides' sessionIndex values count the slides of the old file, so they go before the new
    // log takes its place.
    model_.clear();
    log_ = std::make_unique<SessionLog>(folder, start, SlideModel::exportHeader());
    sessionSlides_ = 0;
    failing_ = false;
    error_.clear();
    listed_ = false;
}

QString SlideSession::sessionFile() const
{
    return log_ ? log_->filePath() : QString();
}

QString SlideSession::sessionFilesFolder() const
{
    return log_ ? log_->folder() : QString();
}

QString SlideSession::cameraRecordingPath(QString* error)
{
    if (!log_) {
        *error = QStringLiteral("no session file is kept");
        return QString();
    }
    const QString folder = log_->sessionFolder(error);
    if (folder.isEmpty())
        return QString();
    // Named after the slide's row in the session file.
    return QDir(folder).filePath(QStringLiteral("slide-%1.mkv").arg(sessionSlides_));
}

int SlideSession::addFinished(PlotSlide slide)
{
    if (slide.file.isEmpty() && slide.source.isEmpty())
        slide.source = cameraName_;
    // -1 has the model give the next number. The style is the row count before the append: with 3
    // slides on the plot the new one gets style 3 and row 3.
    slide.number = -1;
    slide.style = slideNr();
    slide.sessionIndex = -1;
    if (log_) {
        // The slide reaches the disk before anything shows it.
        slide.sessionIndex = sessionSlides_;
        QString error;
        const bool written = log_->append(sessionRows(slide), &error);
        // Counted even when the write failed, so that no later slide takes the same index: if
        // slide 1 fails, the next is still 2.
        ++sessionSlides_;
        noteWrite(written, error);
    }
    model_.append(std::move(slide));
    const int row = model_.rowCount() - 1;
    emit slideFinished(row);
    return row;
}

QByteArray SlideSession::sessionRows(const PlotSlide& slide) const
{
    // A recorded camera slide names its recording there, so that it can be
    // measured again.
    PlotSlide logged = slide;
    if (slide.file.isEmpty() && !slide.video.isEmpty())
        logged.source = slide.video;
    // A slide just finished has id 0 until the model takes it, so isReference is false for it and
    // its first rows are not marked.
    return SlideModel::slideRows(logged, slide.sessionIndex, model_.isReference(slide));
}

void SlideSession::rewriteSessionRows(const QList<quint64>& ids)
{
    if (!log_)
        return;
    // Every change the user makes to a slide of this session reaches its
    // file: the file is written whole again, as for a new slide, so that it
    // holds the slides' last words and is never left half-written.
    std::vector<std::pair<int, QByteArray>> rows;
    for (quint64 id : ids) {
        const int row = model_.rowOf(id);
        if (row < 0)
            continue;
        const PlotSlide& s = model_.slide(row);
        // Slides read from a file carry -1 and are passed over, as is an index the log does not
        // hold.
        if (s.sessionIndex >= 0 && s.sessionIndex < log_->slides())
            rows.emplace_back(s.sessionIndex, sessionRows(s));
    }
    if (rows.empty())
        return;
    QString error;
    const bool written = log_->replace(rows, &error);
    noteWrite(written, error);
}

void SlideSession::noteWrite(bool written, const QString& error)
{
    const QString place =
        QDir::toNativeSeparators(log_->filePath().isEmpty() ? log_->folder() : log_->filePath());
    if (written) {
        // failing_ still tells of the write before this one, so the message comes once, on the
        // first success after a failure; it is updated below.
        if (failing_)
            std::fprintf(stderr, "Sorvane: the session file %s is written again\n",
                         place.toLocal8Bit().constData());
        // The session file is among the recent ones from its first slide
        // on.
        if (!listed_) {
            listed_ = true;
            addRecentSession(log_->filePath());
        }
    } else {
        // Every failed write is logged; the slides held meanwhile are
        // written with the next write that works.
        std::fprintf(stderr, "Sorvane: cannot write the session file %s: %s\n",
                     place.toLocal8Bit().constData(), error.toLocal8Bit().constData());
    }
    failing_ = !written;
    error_ = written ? QString() : error;
    emit sessionFileWritten(written, error_);
}

void SlideSession::addFromFile(std::vector<PlotSlide> slides)
{
    int style = slideNr();
    for (PlotSlide& s : slides) {
        s.style = style++;
        s.sessionIndex = -1;
    }
    model_.appendFromFile(std::move(slides));
}

std::vector<SlideModel::Taken> SlideSession::remove(const QList<int>& rows)
{
    return model_.take(rows);
}

void SlideSession::restore(const std::vector<SlideModel::Taken>& taken)
{
    model_.restore(taken);
}

SlideModel::Cleared SlideSession::reset()
{
    // log_ and sessionSlides_ are left alone: after two finished slides and a Reset, the next one
    // is number 0 but has sessionIndex 2.
    return model_.takeAll();
}

void SlideSession::restoreReset(const SlideModel::Cleared& cleared)
{
    model_.restoreCleared(cleared);
}

namespace {

// Compares exactly, with no tolerance; times, names and notes do not count. Camera slides all have
// an empty file, so their records alone tell them apart. Slides without records never match.
bool sameRecords(const PlotSlide& a, const PlotSlide& b)
{
    if (a.file != b.file || a.records.size() != b.records.size() || a.records.empty())
        return false;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const PuntoTracciato& p = a.records[i];
        const PuntoTracciato& q = b.records[i];
        if (p.frameNum != q.frameNum || p.x != q.x || p.y != q.y || p.limiteSx != q.limiteSx ||
            p.limiteDx != q.limiteDx)
            return false;
    }
    return true;
}

QString sameFileName(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath() resolves links and dots but is empty for a file that does not exist, so
    // the absolute path stands in for a video that is gone.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

QList<int> SlideSession::duplicatesOf(const std::vector<PlotSlide>& slides) const
{
    QList<int> found;
    for (std::size_t i = 0; i < slides.size(); ++i)
        for (int row = 0; row < model_.rowCount(); ++row)
            if (sameRecords(slides[i], model_.slide(row))) {
                found << static_cast<int>(i);
                break;
            }
    return found;
}

int SlideSession::rowWithVideo(const QString& path) const
{
    const QString wanted = sameFileName(path);
    for (int row = 0; row < model_.rowCount(); ++row) {
        const PlotSlide& s = model_.slide(row);
        if (!s.file.isEmpty() && sameFileName(QFile::decodeName(s.file)) == wanted)
            return row;
    }
    return -1;
}

bool SlideSession::relocateVideo(int row, const QString& path)
{
    return model_.setVideo(row, path);
}

QByteArray SlideSession::summaryCsv() const
{
    // The tool's first columns, the slide's source, start and who and what,
    // then the tool's last columns; the notes are the tool's, so that both
    // summaries read alike.
    QByteArray csv = slidesummary::header() + ",source,started,name,player,shot,comment," +
                     slidesummary::figureColumns() + '\n';
    for (int row = 0; row < model_.rowCount(); ++row) {
        const PlotSlide& s = model_.slide(row);
        // The trailing fields begin with a comma and follow the order of the names put into the
        // header above; the two have to change together.
        csv += slidesummary::row(
            s.number, s.file, s.frames, static_cast<int>(s.records.size()),
            SlideModel::figuresOf(s), motionNoteForTool(s.motion),
            ',' + slidecsv::field(s.source) + ',' + slidecsv::startedText(s.started) + ',' +
                slidecsv::field(s.name) + ',' + slidecsv::field(s.player) + ',' +
                slidecsv::field(s.shot) + ',' + slidecsv::field(s.comment));
    }
    return csv;
}

void SlideSession::clearForTesting()
{
    model_.clear();
    log_.reset();
    sessionSlides_ = 0;
    failing_ = false;
    error_.clear();
    listed_ = false;
    cameraName_.clear();
}
