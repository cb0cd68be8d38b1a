/*
 * Builds and fills a small panel that lists problems with video files. addVideoProblem and
 * addVideoEnding turn a file and its fault into one sentence, hand it to add and return it to the
 * caller. add puts it in the list with an icon and the time and shows the panel; dismiss empties
 * and hides it again. The bare sentence is kept apart from the displayed text, so problems can
 * give it back without the time.
 */
#include "ProblemList.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Rows shown before the list scrolls.
constexpr int kVisibleRows = 4;

} // namespace

ProblemList::ProblemList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("problemList"));
    title_ = new QLabel(tr("Problemi con i video"), this);
    list_ = new QListWidget(this);
    list_->setWordWrap(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    close_ = new QPushButton(tr("Chiudi"), this);
    close_->setToolTip(tr("Togliere i problemi dall'elenco"));
    connect(close_, &QPushButton::clicked, this, &ProblemList::dismiss);

    auto* top = new QHBoxLayout;
    top->addWidget(title_, 1);
    top->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(list_);
    // A row is taken as the font height plus 6 pixels: a font 16 high and a frame 1 wide give at
    // most 4 × 22 + 2 = 90 pixels. An entry wrapped over several lines uses up more than one of
    // these rows, so the list then scrolls sooner.
    const int row = list_->fontMetrics().height() + 6;
    list_->setMaximumHeight(kVisibleRows * row + 2 * list_->frameWidth());
    // Never taller than its rows: the picture and the plot keep the space.
    list_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Hidden explicitly, so that showing the parent window does not bring up an empty panel; add
    // is what shows it.
    setVisible(false);
}

void ProblemList::add(Severity severity, const QString& text)
{
    const QStyle::StandardPixmap icon =
        severity == Severity::Error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning;
    // The time of day tells the problems of two batches apart.
    auto* item = new QListWidgetItem(style()->standardIcon(icon),
                                     QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                                         QStringLiteral("  ") + text);
    // problems reads this role, so the text is stored here as well: the item's own text begins
    // with the time.
    item->setData(Qt::UserRole, text);
    item->setToolTip(text);
    list_->addItem(item);
    list_->scrollToItem(item);
    setVisible(true);
}

QStringList ProblemList::problems() const
{
    QStringList texts;
    for (int i = 0; i < list_->count(); ++i)
        texts << list_->item(i)->data(Qt::UserRole).toString();
    return texts;
}

void ProblemList::dismiss()
{
    list_->clear();
    setVisible(false);
}

QString ProblemList::addVideoProblem(const QString& file, VideoProblem problem)
{
    QString reason;
    switch (problem) {
    case VideoProblem::Missing:
        reason = tr("il file non esiste");
        break;
    case VideoProblem::Directory:
        reason = tr("è una cartella, non un video");
        break;
    case VideoProblem::Unreadable:
        reason = tr("il file non si può leggere");
        break;
    case VideoProblem::Empty:
        reason = tr("il file è vuoto");
        break;
    case VideoProblem::NotVideo:
        reason = tr("non è un video");
        break;
    case VideoProblem::NoFrames:
        reason = tr("nessun frame leggibile");
        break;
    case VideoProblem::Broken:
        reason = tr("il video è danneggiato: la slide tiene i frame letti fino al guasto");
        break;
    case VideoProblem::None:
        break;
    }
    // Both values go in with one arg call: a file name that itself holds %2 is then left as it is,
    // where two chained calls would put the reason inside it.
    const QString text = tr("Video %1: %2").arg(QDir::toNativeSeparators(file), reason);
    // Broken still leaves a slide with the frames read before the damage, so it is only a warning;
    // a video that gave no slide is an error.
    add(problem == VideoProblem::Broken ? Severity::Warning : Severity::Error, text);
    return text;
}

QString ProblemList::addVideoEnding(const QString& file, const VideoEnding& ending)
{
    if (ending.frames == 0) {
        // Cut so short that not one frame could be decoded: no slide.
        const QString text =
            tr("Video %1: troncato, il file finisce dopo %2 dei %3 byte dichiarati; nessun frame "
               "leggibile.")
                .arg(QDir::toNativeSeparators(file), QString::number(ending.length.fileBytes),
                     QString::number(ending.length.declaredBytes));
        add(Severity::Error, text);
        return text;
    }
    // Seconds follow the user's locale with two decimals, while bytes and frames are plain digits:
    // 1.5 s of 4 s with 45 frames reads "1,50 s di 4,00 s (frame 45)" in an Italian locale.
    const QLocale locale;
    const QString reached = locale.toString(ending.reachedSeconds, 'f', 2);
    const QString declared = locale.toString(ending.declaredSeconds, 'f', 2);
    const QString text =
        ending.end == VideoEnd::Truncated
            ? tr("Video %1: troncato, il file finisce dopo %2 dei %3 byte dichiarati; decodifica "
                 "fermata a %4 s di %5 s (frame %6). La slide tiene i frame letti.")
                  .arg(QDir::toNativeSeparators(file), QString::number(ending.length.fileBytes),
                       QString::number(ending.length.declaredBytes), reached, declared,
                       QString::number(ending.frames))
            : tr("Video %1: danneggiato, decodifica fermata a %2 s di %3 s (frame %4) dentro il "
                 "file. La slide tiene i frame letti.")
                  .arg(QDir::toNativeSeparators(file), reached, declared,
                       QString::number(ending.frames));
    add(Severity::Warning, text);
    return text;
}
