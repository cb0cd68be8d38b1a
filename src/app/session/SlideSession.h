#pragma once

#include "SessionLog.h"
#include "SlideModel.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// The session's slides and their one owner. Every slide comes here: a
// finished slide from the capture loop, slides read from a file, a slide
// brought back by undo. The owner numbers it, writes a finished slide to the
// session file before anything shows it, and then puts it in its model, whose
// signals tell the views (the plot, the table, the rotation view, the
// status bar). Reset, Delete and Undo go through it too, so that the slide
// number `slideNr` (the number of curves on the plot, the next slide's curve
// index and look) is always its number of slides, and nothing else keeps a
// count of its own.
class SlideSession : public QObject
{
    Q_OBJECT

public:
    explicit SlideSession(QObject* parent = nullptr);
    ~SlideSession() override;

    // The process's slides: the capture loop hands every finished slide to
    // this one.
    static SlideSession& current();

    const SlideModel& model() const { return model_; }
    // The views edit a slide's visibility, name and reference through the
    // model's own interface; rows come and go only through the owner.
    SlideModel& model() { return model_; }
    int rowCount() const { return model_.rowCount(); }
    const PlotSlide& slide(int row) const { return model_.slide(row); }

    // The number of slides: the next slide's curve index and look.
    int slideNr() const { return model_.rowCount(); }

    // Starts a new session: no slides, and from now on every finished slide
    // is written to a new session file in folder, named after start (the
    // window's). Without a call no session file is written.
    void startSessionFile(const QString& folder, const QDateTime& start);
    // The session file; empty until it has been reserved (its first slide,
    // or the first camera slide's recording).
    QString sessionFile() const;
    // The folder of the session files; empty without one.
    QString sessionFilesFolder() const;
    // The name of camera slides' source (the camera the capture opened).
    void setCameraName(const QString& name) { cameraName_ = name; }
    QString cameraName() const { return cameraName_; }
    // Where the camera slide about to start is recorded: the session's own
    // folder, slide-<n>.mkv with n the slide's number in the session file.
    // Empty, with error saying why, when the session's name cannot be
    // reserved (or no session file is kept).
    QString cameraRecordingPath(QString* error);
    // Whether the last write of the session file failed, and why.
    bool sessionFileFailing() const { return failing_; }
    QString sessionFileError() const { return error_; }

    // A finished slide: written to the session file, then added as the last
    // row with the next number; its look is slideNr. A camera slide's source
    // is the camera's name (a recorded one names its recording in the
    // session file). Returns its row.
    int addFinished(PlotSlide slide);
    // Slides read from a file, added as one change (PlotSlide numbers as
    // SlideModel::appendFromFile gives them); their looks are slideNr and
    // the numbers after it. Not written to the session file.
    void addFromFile(std::vector<PlotSlide> slides);
    // Delete: takes the rows out; restore() puts them back (Undo).
    std::vector<SlideModel::Taken> remove(const QList<int>& rows);
    void restore(const std::vector<SlideModel::Taken>& taken);
    // Reset: no slides; slideNr and the slides' numbering start again at 0.
    // The session file keeps every slide. What was taken out comes back with
    // restoreReset() (Undo), before any slide added since.
    SlideModel::Cleared reset();
    void restoreReset(const SlideModel::Cleared& cleared);

    // The slides among `slides` that the session has already (the same
    // records of the same file or camera), by their index there.
    QList<int> duplicatesOf(const std::vector<PlotSlide>& slides) const;
    // The row of a slide whose video is this file (the same file under any
    // name); -1 when none is.
    int rowWithVideo(const QString& path) const;
    // The slide's video was moved to path: the slide and its rows in the
    // session file name it there.
    bool relocateVideo(int row, const QString& path);

    // The export of every slide, and the summary, one row per slide.
    QByteArray exportCsv() const { return model_.exportCsv(); }
    QByteArray summaryCsv() const;

    // Forgets the slides and the session file (tests only).
    void clearForTesting();

signals:
    // A finished slide is in the model (and so on the plot) at row.
    void slideFinished(int row);
    // A write of the session file went (written) or failed, error saying
    // why; also when it works again after a failure.
    void sessionFileWritten(bool written, const QString& error);

private:
    // A slide's rows in the session file, as they are to be written.
    QByteArray sessionRows(const PlotSlide& slide) const;
    // Writes again the session file's rows of these slides.
    void rewriteSessionRows(const QList<quint64>& ids);
    // Tells how a write of the session file went.
    void noteWrite(bool written, const QString& error);

    SlideModel model_;
    std::unique_ptr<SessionLog> log_;
    // Slides written to the session file so far (Reset does not change it).
    int sessionSlides_ = 0;
    bool failing_ = false;
    QString error_;
    bool listed_ = false;
    QString cameraName_;
};
