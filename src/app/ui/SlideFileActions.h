#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;
class SlideSession;

// What the File menu's entries for the session's slides as files do:
// "Apri dati…" with "Sessioni recenti", "Esporta dati…", "Esporta
// riepilogo…" (offered only while the session has slides) and "Apri cartella
// sessioni". The window makes the entries (their texts are the window's);
// the rows come from the session; this asks where to read or write them and
// says why when it cannot.
class SlideFileActions : public QObject
{
    Q_OBJECT

public:
    struct Entries
    {
        QAction* openData = nullptr;
        QMenu* recent = nullptr;
        QAction* exportData = nullptr;
        QAction* exportSummary = nullptr;
        // Offered only while the session has slides; what it does is the
        // report's.
        QAction* report = nullptr;
        QAction* sessionsFolder = nullptr;
    };

    // window: the parent of the dialogs and boxes.
    SlideFileActions(SlideSession& session, const Entries& entries, QWidget* window);

    // Loads a CSV of slides into the session, off the GUI thread.
    void openDataFile(const QString& path);
    // Where "Apri dati…" and "Apri video…" start: the folder of the videos
    // opened last; empty for the working directory.
    void setOpenFolder(const QString& folder) { openFolder_ = folder; }
    QString openFolder() const { return openFolder_; }

signals:
    // A passing note for the status bar.
    void note(const QString& text);

public slots:
    // "Esporta dati…" and "Esporta riepilogo…".
    void exportData();
    void exportSummary();

private:
    void openData();
    void fillRecentMenu();
    void openSessionsFolder();
    void updateActions();
    // Asks where to write a CSV (dialog title) and writes it whole; says why
    // when it cannot (failure: the text with the file and the reason).
    void saveCsv(const QString& title, const QByteArray& csv, const QString& failure);

    SlideSession& session_;
    QWidget* window_ = nullptr;
    Entries entries_;
    QString openFolder_;
};
