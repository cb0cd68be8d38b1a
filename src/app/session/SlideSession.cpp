#include "SlideSession.h"

#include "RecentSessions.h"
#include "SlideAdvice.h"
#include "SlideCsv.h"
#include "SlideSummary.h"

#include <QDir>

#include <cstdio>
#include <utility>

SlideSession::SlideSession(QObject* parent) : QObject(parent) {}

SlideSession::~SlideSession() = default;

SlideSession& SlideSession::current()
{
    static SlideSession session;
    return session;
}

void SlideSession::startSessionFile(const QString& folder, const QDateTime& start)
{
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
    slide.number = -1;
    slide.style = slideNr();
    if (log_) {
        // The slide reaches the disk before anything shows it. A recorded
        // camera slide names its recording there, so that it can be
        // measured again.
        PlotSlide logged = slide;
        if (slide.file.isEmpty() && !slide.video.isEmpty())
            logged.source = slide.video;
        QString error;
        const bool written =
            log_->append(SlideModel::slideRows(logged, sessionSlides_), &error);
        ++sessionSlides_;
        const QString place = QDir::toNativeSeparators(
            log_->filePath().isEmpty() ? log_->folder() : log_->filePath());
        if (written) {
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
    model_.append(std::move(slide));
    const int row = model_.rowCount() - 1;
    emit slideFinished(row);
    return row;
}

void SlideSession::addFromFile(std::vector<PlotSlide> slides)
{
    int style = slideNr();
    for (PlotSlide& s : slides)
        s.style = style++;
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

void SlideSession::reset()
{
    model_.clear();
}

QByteArray SlideSession::summaryCsv() const
{
    // The tool's first columns, the slide's source and start, then the
    // tool's last columns; the notes are the tool's, so that both summaries
    // read alike.
    QByteArray csv =
        slidesummary::header() + ",source,started," + slidesummary::figureColumns() + '\n';
    for (int row = 0; row < model_.rowCount(); ++row) {
        const PlotSlide& s = model_.slide(row);
        csv += slidesummary::row(s.number, s.file, s.frames, static_cast<int>(s.records.size()),
                                 SlideModel::figuresOf(s), motionNoteForTool(s.motion),
                                 ',' + slidecsv::field(s.source) + ',' +
                                     slidecsv::startedText(s.started));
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
