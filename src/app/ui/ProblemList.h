#pragma once

#include "VideoEnding.h"
#include "VideoFileCheck.h"

#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

// The problems met with recorded videos, listed under the plot without
// holding anything up: each entry stays until the user dismisses the list
// ("Chiudi"), and the list hides itself when it is empty. A batch of files
// goes on while its problems are listed.
class ProblemList : public QWidget
{
    Q_OBJECT

public:
    enum class Severity { Warning, Error };

    explicit ProblemList(QWidget* parent = nullptr);

    // Adds a problem at the end of the list and shows the list.
    void add(Severity severity, const QString& text);
    // Adds what went wrong with a recorded video: it gave no slide, or its
    // decoding stopped before the end its container declares (truncated or
    // damaged, its slide keeping the frames before). Returns the text.
    QString addVideoProblem(const QString& file, VideoProblem problem);
    QString addVideoEnding(const QString& file, const VideoEnding& ending);
    // The problems listed, oldest first.
    QStringList problems() const;
    // Empties the list and hides it.
    void dismiss();

private:
    QLabel* title_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* close_ = nullptr;
};
