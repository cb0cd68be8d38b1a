/*
 * Loads a CSV of slides on a thread of its own and adds them to the session on the GUI thread. The
 * thread reads the file, fits each slide, leaves the result in Work and queues a call to done().
 * Meanwhile a timer reads Work's atomic counters to move the progress dialog, and cancelling only
 * sets a flag that the thread looks at. done() joins the thread, reports a problem or asks about
 * duplicates, adds the slides, emits finished() and lets the opener delete itself.
 */
#include "SlideFileOpener.h"

#include "RecentSessions.h"
#include "SlideCsvReader.h"
#include "SlideModel.h"
#include "SlideSession.h"

#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <vector>

namespace {

// The dialog's scale: the reading takes the first half, the fits the second.
constexpr int kProgressSteps = 1000;
// The dialog shows only when the work lasts longer than this.
constexpr int kProgressAfterMs = 400;
// The counters are read 20 times a second.
constexpr int kPollMs = 50;

} // namespace

// What the reading thread and the GUI thread share.
struct SlideFileOpener::Work
{
    // Set on the GUI thread; the thread looks at it in the reading callback and before each fit.
    std::atomic<bool> cancelled{false};
    // Reading: bytes read of total; fitting: records fitted of total.
    std::atomic<qint64> readDone{0};
    // Starts at 1 so that the progress can be divided by it before the first callback.
    std::atomic<qint64> readTotal{1};
    std::atomic<qint64> fitDone{0};
    // Stays 0 until the reading is over, which showProgress() takes as no fits yet.
    std::atomic<qint64> fitTotal{0};
    // Set by the thread before it hands over.
    slidecsv::ReadError error;
    // Like error, not atomic: the GUI thread may touch it only after joining the thread.
    std::vector<PlotSlide> slides;
};

// Problems of the whole file return their own sentence; those of a row only set a reason, which
// the last line joins to the file and the row's number. Cancelled and None give an empty text, and
// done() handles both before asking for one.
QString SlideFileOpener::errorText(const QString& path, const slidecsv::ReadError& error)
{
    using slidecsv::ReadProblem;
    const QString file = QDir::toNativeSeparators(path);
    const QString column = QString::fromUtf8(error.column);
    QString reason;
    switch (error.problem) {
    case ReadProblem::Unreadable:
        return tr("Impossibile leggere %1:\n%2").arg(file, error.detail);
    case ReadProblem::NotAFile:
        return tr("%1 non è un file.").arg(file);
    case ReadProblem::TooLarge:
        return tr("%1 è troppo grande: si aprono file fino a %2 MB.")
            .arg(file)
            .arg(slidecsv::kMaxReadBytes / (1024 * 1024));
    case ReadProblem::Empty:
        return tr("%1 è vuoto: manca la riga d'intestazione.").arg(file);
    case ReadProblem::RowTooLong:
        reason = tr("la riga è più lunga di %1 byte").arg(slidecsv::kMaxRowBytes);
        break;
    case ReadProblem::BadQuoting:
        reason = tr("virgolette non chiuse o fuori posto");
        break;
    case ReadProblem::NotUtf8:
        // An empty column name means that the header itself could not be read as text.
        reason = column.isEmpty() ? tr("l'intestazione non è testo UTF-8")
                                  : tr("la colonna %1 non è testo UTF-8").arg(column);
        break;
    case ReadProblem::MissingColumn:
        reason = tr("manca la colonna %1").arg(column);
        break;
    case ReadProblem::DuplicateColumn:
        reason = tr("la colonna %1 compare due volte").arg(column);
        break;
    case ReadProblem::RaggedRow:
        reason = tr("%1 campi invece di %2").arg(error.found).arg(error.expected);
        break;
    case ReadProblem::BadNumber:
        reason = tr("nella colonna %1 non c'è un numero valido").arg(column);
        break;
    case ReadProblem::BadFlag:
        reason = tr("nella colonna %1 non c'è 0 o 1").arg(column);
        break;
    case ReadProblem::BadStart:
        reason = tr("nella colonna %1 non c'è un'ora valida").arg(column);
        break;
    case ReadProblem::SlideSplit:
        reason = tr("le righe di una slide non sono tutte di seguito");
        break;
    case ReadProblem::SlideChanges:
        reason = tr("la colonna %1 cambia all'interno di una slide").arg(column);
        break;
    case ReadProblem::PartialColumn:
        reason = tr("la colonna %1 è vuota solo in alcune righe della slide").arg(column);
        break;
    case ReadProblem::TooManySlides:
        reason = tr("più di %1 slide").arg(slidecsv::kMaxReadSlides);
        break;
    case ReadProblem::Cancelled:
    case ReadProblem::None:
        return QString();
    }
    return tr("Impossibile caricare %1, riga %2: %3.").arg(file).arg(error.line).arg(reason);
}

SlideFileOpener::SlideFileOpener(const QString& path, SlideSession& session,
                                 const analysis::AnalysisSettings& settings, QWidget* parent)
    : QObject(parent), path_(path), session_(session), parent_(parent),
      work_(std::make_shared<Work>())
{
    // Translated here, so that the thread only uses a finished string.
    const QString camera = tr("camera");
    // The thread works on its own copies and its own share of Work. It uses this only to post
    // done(), and the destructor joins the thread, so the opener is still there at that point.
    thread_ = std::thread([this, work = work_, path, settings, camera] {
        slidecsv::ReadResult read =
            slidecsv::readSlideFile(path, [&work](qint64 done, qint64 total) {
                work->readDone = done;
                work->readTotal = std::max<qint64>(total, 1);
                return !work->cancelled;
            });
        // Completes the first half of the scale even if the last callback stopped short of the
        // total.
        work->readDone = work->readTotal.load();
        qint64 records = 0;
        // Progress counts records, not slides, so a long slide weighs more. With slides of 100 and
        // 300 records, the first one done gives 100 * 500 / 400 = 125 steps of the second half.
        for (const slidecsv::ReadSlide& slide : read.slides)
            records += static_cast<qint64>(slide.records.size());
        work->fitTotal = records;
        if (read.ok()) {
            work->slides.reserve(read.slides.size());
            for (slidecsv::ReadSlide& slide : read.slides) {
                // A cancel takes effect between slides; a fit already begun runs to its end.
                if (work->cancelled)
                    break;
                // Taken before the slide is moved from, when its records are still there.
                const auto size = static_cast<qint64>(slide.records.size());
                work->slides.push_back(
                    slideFromFile(std::move(slide), read.hasAngle, camera, settings));
                work->fitDone += size;
            }
        }
        work->error = read.error;
        // Cancelling wins over any other outcome. A cancel during the fits leaves slides
        // incomplete with no read error, and done() would otherwise add that part.
        if (work->cancelled)
            work->error.problem = slidecsv::ReadProblem::Cancelled;
        // Queued so that done() runs on the GUI thread, where it can show boxes and join this
        // thread. A direct call would have the thread join itself.
        QMetaObject::invokeMethod(
            this, [this] { done(); }, Qt::QueuedConnection);
    });

    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &SlideFileOpener::showProgress);
    poll_->start();
}

SlideFileOpener::~SlideFileOpener()
{
    // The flag comes before the join, or closing the window would wait for the whole file. After
    // done() the thread is already joined and no longer joinable.
    work_->cancelled = true;
    if (thread_.joinable())
        thread_.join();
    // The dialog's parent is the window, not the opener, so it would otherwise outlive the opener.
    delete progress_;
}

SlideFileOpener* SlideFileOpener::start(const QString& path, SlideSession& session,
                                        const analysis::AnalysisSettings& settings, QWidget* parent)
{
    // The opener deletes itself after finished(), so the pointer must not be used beyond that.
    return new SlideFileOpener(path, session, settings, parent);
}

// Waits in a local event loop, so the window stays alive meanwhile. Returns the number of slides
// added, -1 when the file could not be read, or -2 when cancelled.
int SlideFileOpener::open(const QString& path, SlideSession& session,
                          const analysis::AnalysisSettings& settings, QWidget* parent)
{
    SlideFileOpener* opener = start(path, session, settings, parent);
    int added = -1;
    QEventLoop loop;
    // Connecting after the start misses nothing: done() is queued for this thread and cannot run
    // before the loop does.
    connect(opener, &SlideFileOpener::finished, &loop, [&](int n) {
        added = n;
        loop.quit();
    });
    loop.exec();
    return added;
}

void SlideFileOpener::cancel()
{
    // The thread still ends by way of done(), which then reports -2.
    work_->cancelled = true;
}

void SlideFileOpener::showProgress()
{
    const qint64 readTotal = std::max<qint64>(work_->readTotal, 1);
    const qint64 fitTotal = work_->fitTotal;
    // Multiplied before dividing, to keep the fraction in whole numbers: 30 of 120 bytes give 30 *
    // 500 / 120 = 125.
    int value = static_cast<int>(work_->readDone * (kProgressSteps / 2) / readTotal);
    if (fitTotal > 0)
        value += static_cast<int>(work_->fitDone * (kProgressSteps / 2) / fitTotal);
    // Made at the first tick, so a load that ends before it never creates a dialog.
    if (progress_ == nullptr) {
        progress_ =
            new QProgressDialog(tr("Caricamento di %1…").arg(QDir::toNativeSeparators(path_)),
                                tr("Annulla"), 0, kProgressSteps, parent_);
        progress_->setWindowTitle(tr("Sorvane"));
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setMinimumDuration(kProgressAfterMs);
        // Otherwise the dialog would close or start over on reaching 1000; done() hides it
        // instead.
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        connect(progress_, &QProgressDialog::canceled, this, &SlideFileOpener::cancel);
    }
    // With a modal dialog this call can run pending events, done() among them, so it stays last
    // and no member is used after it.
    progress_->setValue(value);
}

void SlideFileOpener::done()
{
    // The join makes error and slides readable here. The timer stops before any box opens, since a
    // box's event loop would keep it ticking.
    thread_.join();
    poll_->stop();
    if (progress_ != nullptr)
        progress_->hide();
    const slidecsv::ReadError& error = work_->error;
    int added = 0;
    if (error.problem == slidecsv::ReadProblem::Cancelled) {
        // No box, since the user asked for it.
        added = -2;
    } else if (error.problem != slidecsv::ReadProblem::None) {
        QMessageBox box(QMessageBox::Critical, tr("Sorvane"),
                        errorText(path_, error) + QLatin1Char('\n') +
                            tr("Nessuna slide è stata caricata."),
                        QMessageBox::Ok, parent_);
        box.exec();
        added = -1;
    } else {
        // Only a file read to its end is remembered, even one without slides.
        addRecentSession(path_);
        if (work_->slides.empty()) {
            QMessageBox box(QMessageBox::Information, tr("Sorvane"),
                            tr("%1 non contiene slide.").arg(QDir::toNativeSeparators(path_)),
                            QMessageBox::Ok, parent_);
            box.exec();
        } else {
            std::vector<PlotSlide> slides = std::move(work_->slides);
            // Slides the plot has already (the same file opened twice, the
            // session's own file) are added again only when the user says.
            const QList<int> twice = session_.duplicatesOf(slides);
            if (!twice.isEmpty()) {
                const int total = static_cast<int>(slides.size());
                QMessageBox box(QMessageBox::Question, tr("Sorvane"),
                                twice.size() == total
                                    ? tr("Le %1 slide di %2 sono già nel grafico.")
                                          .arg(total)
                                          .arg(QDir::toNativeSeparators(path_))
                                    : tr("%1 delle %2 slide di %3 sono già nel grafico.")
                                          .arg(twice.size())
                                          .arg(total)
                                          .arg(QDir::toNativeSeparators(path_)),
                                QMessageBox::Ok | QMessageBox::Cancel, parent_);
                box.setInformativeText(
                    tr("Aggiungerle di nuovo le conta due volte nelle statistiche."));
                box.button(QMessageBox::Ok)->setText(tr("Aggiungi di nuovo"));
                box.button(QMessageBox::Cancel)
                    ->setText(twice.size() == total ? tr("Non aggiungere")
                                                    : tr("Solo le slide nuove"));
                box.setDefaultButton(QMessageBox::Cancel);
                if (box.exec() != QMessageBox::Ok) {
                    // From the back, so that each erase leaves the remaining indexes right; this
                    // relies on twice being in ascending order. For {1, 3}, erasing 1 first would
                    // move slide 3 to index 2.
                    for (int i = twice.size() - 1; i >= 0; --i)
                        slides.erase(slides.begin() + twice[i]);
                }
            }
            // Counted before the move below; 0 when every slide was a duplicate and left out.
            added = static_cast<int>(slides.size());
            // One change: the table, the plot and the legend take them at once.
            if (!slides.empty())
                session_.addFromFile(std::move(slides));
        }
    }
    // Deletion waits for the event loop, so the receivers of finished() and any caller further up
    // the stack can return first.
    emit finished(added);
    deleteLater();
}
