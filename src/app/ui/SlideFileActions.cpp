/*
 * Connects the File menu's entries to file dialogs and to the session. Opening, from the dialog or
 * from the recent menu, goes through openDataFile(), which starts a background load and returns.
 * Both exports take finished CSV bytes from the session and share saveCsv() for the dialog, the
 * writing and the error box. The recent menu is built anew each time it is about to show.
 */
#include "SlideFileActions.h"

#include "AnalysisSettings.h"
#include "OutputFile.h"
#include "RecentSessions.h"
#include "SlideCsvReader.h"
#include "SlideFileOpener.h"
#include "SlideSession.h"
#include "SorvaneCore.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

SlideFileActions::SlideFileActions(SlideSession& session, const Entries& entries, QWidget* window)
    : QObject(window), session_(session), window_(window), entries_(entries)
{
    // Every entry used without a check must be set; report alone may be null, and it is not
    // connected here.
    connect(entries_.openData, &QAction::triggered, this, &SlideFileActions::openData);
    connect(entries_.recent, &QMenu::aboutToShow, this, &SlideFileActions::fillRecentMenu);
    connect(entries_.exportData, &QAction::triggered, this, &SlideFileActions::exportData);
    connect(entries_.exportSummary, &QAction::triggered, this, &SlideFileActions::exportSummary);
    connect(entries_.sessionsFolder, &QAction::triggered, this,
            &SlideFileActions::openSessionsFolder);

    // Export is offered only while the session has slides.
    const SlideModel& model = session_.model();
    connect(&model, &QAbstractItemModel::rowsInserted, this, &SlideFileActions::updateActions);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &SlideFileActions::updateActions);
    connect(&model, &QAbstractItemModel::modelReset, this, &SlideFileActions::updateActions);
    updateActions();
}

void SlideFileActions::updateActions()
{
    entries_.exportData->setEnabled(session_.rowCount() > 0);
    entries_.exportSummary->setEnabled(session_.rowCount() > 0);
    if (entries_.report != nullptr)
        entries_.report->setEnabled(session_.rowCount() > 0);
}

void SlideFileActions::openData()
{
    const QString folder = openFolder_.isEmpty() ? QDir::currentPath() : openFolder_;
    const QString path = QFileDialog::getOpenFileName(
        window_, tr("Apri dati"), folder, tr("Dati CSV (*.csv *.CSV);;Tutti i file (*)"));
    // A cancelled dialog gives an empty path.
    if (!path.isEmpty())
        openDataFile(path);
}

// Nothing is kept or waited for: the opener shows its own progress and errors and deletes itself
// when done.
void SlideFileActions::openDataFile(const QString& path)
{
    // The figures are fitted with the settings of the slides to come.
    SlideFileOpener::start(path, session_, analysisSettings(), window_);
}

void SlideFileActions::fillRecentMenu()
{
    QMenu* recent = entries_.recent;
    // Clearing also deletes the actions the menu owns, and their connections with them.
    recent->clear();
    const QStringList paths = recentSessions();
    if (paths.isEmpty()) {
        recent->addAction(tr("Nessuna sessione recente"))->setEnabled(false);
        return;
    }
    const QLocale locale;
    for (const QString& path : paths) {
        // Each session by its date and its slides, then its file's name.
        const QFileInfo info(path);
        // The pattern is 19 characters long, so whatever follows it in the name is ignored. A name
        // that does not begin this way gives an invalid date, and the file's last change is used
        // instead.
        QDateTime when = QDateTime::fromString(info.completeBaseName().left(19),
                                               QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        if (!when.isValid())
            when = info.lastModified();
        QString text;
        // A session whose file is gone stays in the list, disabled and without a date.
        if (!info.isFile()) {
            text = tr("%1 (non c'è più)").arg(info.fileName());
        } else {
            const int slides = slidecsv::countSlides(path);
            // A negative count leaves the number out, while 0 is shown. The file's name is never
            // searched for place markers, so a "%2" in it stays as it is.
            text = slides < 0 ? tr("%1 · %2").arg(locale.toString(when, QLocale::ShortFormat),
                                                  info.fileName())
                              : tr("%1 · %2 slide · %3")
                                    .arg(locale.toString(when, QLocale::ShortFormat))
                                    .arg(slides)
                                    .arg(info.fileName());
        }
        // A single & in a menu text marks a shortcut key; "A&B.csv" must be given as "A&&B.csv" to
        // show its &.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = recent->addAction(text);
        action->setStatusTip(QDir::toNativeSeparators(path));
        action->setEnabled(info.isFile());
        // The path is captured by copy, since the action is triggered long after the loop has
        // ended.
        connect(action, &QAction::triggered, this, [this, path] { openDataFile(path); });
    }
}

void SlideFileActions::saveCsv(const QString& title, const QByteArray& csv, const QString& failure)
{
    QString fileName =
        QFileDialog::getSaveFileName(window_, title, QDir::currentPath(), tr("Dati CSV (*.csv)"));
    if (fileName.isEmpty())
        return;
    // "prova" becomes "prova.csv", while "prova.txt" keeps the suffix the user typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".csv");

    // Written beside its place and renamed into it when whole.
    OutputFile file(QFile::encodeName(fileName));
    // The chain stops at the first step that fails, and the box below gives the reason. Without
    // commit() the data would not reach its place.
    const bool written = file.open() && file.write(csv) && file.commit();
    if (!written)
        QMessageBox::critical(window_, tr("Sorvane"),
                              failure.arg(QDir::toNativeSeparators(fileName), file.errorString()),
                              QMessageBox::Ok);
}

void SlideFileActions::exportData()
{
    // The CSV is built before the dialog opens, so it holds the session as it was when the export
    // was asked for.
    saveCsv(tr("Esporta dati"), session_.exportCsv(),
            tr("Impossibile esportare i dati in %1:\n%2"));
}

void SlideFileActions::exportSummary()
{
    // This is a public slot, so it can be called while the menu entry is disabled.
    if (session_.rowCount() == 0) {
        QMessageBox::information(window_, tr("Sorvane"),
                                 tr("Nessuna slide nel grafico: non c'è niente da riepilogare."),
                                 QMessageBox::Ok);
        return;
    }
    saveCsv(tr("Esporta riepilogo"), session_.summaryCsv(),
            tr("Impossibile esportare il riepilogo in %1:\n%2"));
}

void SlideFileActions::openSessionsFolder()
{
    const QString folder = session_.sessionFilesFolder();
    // The order matters: an empty folder is never created or opened, and mkpath() also succeeds
    // when the folder is already there. Whichever step fails, the same note is sent.
    if (folder.isEmpty() || !QDir().mkpath(folder) ||
        !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        emit note(tr("Impossibile aprire la cartella %1").arg(QDir::toNativeSeparators(folder)));
}
