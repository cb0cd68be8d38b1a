#include "SlideFileOpener.h"

#include "RecentSessions.h"
#include "SlideCsvReader.h"
#include "SlideModel.h"
#include "SlidePlotSync.h"

#include <QDir>
#include <QMessageBox>

#include <vector>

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
    case ReadProblem::None:
        return QString();
    }
    return tr("Impossibile caricare %1, riga %2: %3.").arg(file).arg(error.line).arg(reason);
}

int SlideFileOpener::open(const QString& path, SlidePlotSync& sync,
                          const analysis::MotionOptions& options, QWidget* parent)
{
    const slidecsv::ReadResult read = slidecsv::readSlideFile(path);
    if (!read.ok()) {
        QMessageBox box(QMessageBox::Critical, tr("Sorvane"),
                        errorText(path, read.error) + QLatin1Char('\n') +
                            tr("Nessuna slide è stata caricata."),
                        QMessageBox::Ok, parent);
        box.exec();
        return -1;
    }
    addRecentSession(path);
    if (read.slides.empty()) {
        QMessageBox box(QMessageBox::Information, tr("Sorvane"),
                        tr("%1 non contiene slide.").arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Ok, parent);
        box.exec();
        return 0;
    }
    std::vector<PlotSlide> slides;
    slides.reserve(read.slides.size());
    for (const slidecsv::ReadSlide& s : read.slides)
        slides.push_back(slideFromFile(s, read.hasAngle, tr("camera"), options));
    const int added = static_cast<int>(slides.size());
    sync.addFileSlides(std::move(slides));
    return added;
}
