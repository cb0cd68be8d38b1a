#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;
class SlideSession;

// The File menu's entries for the session's slides as files: "Apri dati…"
// with "Sessioni recenti", "Esporta dati…", "Esporta riepilogo…" (offered
// only while the session has slides) and "Apri cartella sessioni". The rows
// come from the session; this asks where to read or write them and says why
// when it cannot.
class SlideFileActions : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the dialogs and boxes.
    SlideFileActions(SlideSession& session, QWidget* window);

    QAction* openDataAction() const { return openData_; }
    QMenu* recentMenu() const { return recent_; }
    QAction* exportAction() const { return export_; }
    QAction* summaryAction() const { return summary_; }
    QAction* sessionsAction() const { return sessions_; }

    // Loads a CSV of slides into the session, off the GUI thread.
    void openDataFile(const QString& path);
    // Where "Apri dati…" and "Apri video…" start: the folder of the videos
    // opened last; empty for the working directory.
    void setOpenFolder(const QString& folder) { openFolder_ = folder; }
    QString openFolder() const { return openFolder_; }

signals:
    // A passing note for the status bar.
    void note(const QString& text);

private:
    void openData();
    void fillRecentMenu();
    void exportData();
    void exportSummary();
    void openSessionsFolder();
    void updateActions();
    // Asks where to write a CSV (dialog title) and writes it whole; says why
    // when it cannot (failure: the text with the file and the reason).
    void saveCsv(const QString& title, const QByteArray& csv, const QString& failure);

    SlideSession& session_;
    QWidget* window_ = nullptr;
    QAction* openData_ = nullptr;
    QMenu* recent_ = nullptr;
    QAction* export_ = nullptr;
    QAction* summary_ = nullptr;
    QAction* sessions_ = nullptr;
    QString openFolder_;
};
