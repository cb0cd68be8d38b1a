#pragma once

#include "AnalysisSettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;
class SlidePlotSync;

// File → "Report della sessione…": a PDF to hand out after practice, on A4
// pages (one or two for a usual session), readable when printed in black
// and white: the title, date and sources, the slide plot and the rotation
// view (each curve labelled with its slide's number), the table of the
// slides shown with player, shot and figures as the table shows them, the
// figures per group as the table's summary gives them, and the analysis
// settings in use. Written with Qt's own PDF writer, whole or not at all.
class SessionReport : public QObject
{
    Q_OBJECT

public:
    // One slide's row, in the table's words.
    struct Row
    {
        QStringList cells;
        // The user's comment, printed under the row.
        QString comment;
    };

    SessionReport(SlidePlotSync& sync, QWidget* window);

    // The columns' titles and the rows of the slides shown, in the table's
    // order of slides.
    QStringList columns() const;
    QList<Row> rows() const;
    // The summary's lines, as the table gives them.
    QStringList statistics() const;
    // The settings' lines.
    QStringList settingsLines(const analysis::AnalysisSettings& settings) const;

    // Writes the report to path; false, with error saying why, when it
    // cannot. pages: how many pages it took.
    bool write(const QString& path, const analysis::AnalysisSettings& settings, QString* error,
               int* pages = nullptr) const;

    // The date the report shows (the session's start; now when unset).
    void setSessionStart(const QDateTime& start) { start_ = start; }

public slots:
    // Asks where to write the report, writes it, and says so.
    void writeAsked();

signals:
    void note(const QString& text);

private:
    SlidePlotSync& sync_;
    QWidget* window_ = nullptr;
    QDateTime start_;
};
