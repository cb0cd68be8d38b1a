#pragma once

#include "AnalysisSettings.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QTimer;
class QWidget;
class SlideSession;

namespace slidecsv {
struct ReadError;
}

// File → "Apri dati…": a CSV of slides (the export, a session file or the
// output of sorvane-analyze) back on the plot and in the table, one curve per
// slide, with its figures fitted again. The file is read and its slides
// fitted on a thread of its own, while a progress dialog (after a moment)
// offers to cancel; the window and the capture go on meanwhile. The slides
// are then added to the session as one change, drawn at once.
class SlideFileOpener : public QObject
{
    Q_OBJECT

public:
    // Why the file could not be read, naming it and the line at fault.
    static QString errorText(const QString& path, const slidecsv::ReadError& error);

    // Starts reading path; the opener deletes itself when it is done.
    // settings are those the slides to come are analysed with: the fit takes
    // them. Boxes and the progress dialog are children of parent.
    static SlideFileOpener* start(const QString& path, SlideSession& session,
                                  const analysis::AnalysisSettings& settings, QWidget* parent);
    // The same, waiting until it is done: the number of slides added, -1 for
    // a file at fault, -2 when cancelled.
    static int open(const QString& path, SlideSession& session,
                    const analysis::AnalysisSettings& settings, QWidget* parent);

    ~SlideFileOpener() override;

    // Stops the reading; nothing is added.
    void cancel();

signals:
    // The number of slides added, -1 for a file at fault (its box shown),
    // -2 when cancelled.
    void finished(int added);

private:
    struct Work;

    SlideFileOpener(const QString& path, SlideSession& session,
                    const analysis::AnalysisSettings& settings, QWidget* parent);
    void showProgress();
    void done();

    QString path_;
    SlideSession& session_;
    QPointer<QWidget> parent_;
    std::shared_ptr<Work> work_;
    std::thread thread_;
    QPointer<QProgressDialog> progress_;
    QTimer* poll_ = nullptr;
};
