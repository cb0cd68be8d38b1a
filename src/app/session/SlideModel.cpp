#include "SlideModel.h"

#include "SlideCsv.h"
#include "SlideCsvReader.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

PlotSlide slideFromFile(slidecsv::ReadSlide read, bool fileHasAngles,
                        const QString& sourceWhenNone, const analysis::AnalysisSettings& settings)
{
    PlotSlide s;
    s.number = read.slide;
    s.file = read.file;
    s.source = read.source;
    if (!read.file.isEmpty())
        s.video = QFile::decodeName(read.file);
    else if (QDir::isAbsolutePath(s.source))
        s.video = s.source;
    if (s.source.isEmpty())
        s.source = read.file.isEmpty() ? sourceWhenNone : QFile::decodeName(read.file);
    s.started = read.started;
    s.dropped = read.dropped;
    s.records = std::move(read.records);
    s.times = std::move(read.times);
    s.angles = std::move(read.angles);

    analysis::MotionOptions fit = analysis::motionOptions(settings);
    fit.frameSizeKnown = false;
    if (!s.times.empty()) {
        s.motion = analysis::fitSlideMotion(s.records, s.times, cv::Size(), fit);
    } else {
        // Frame numbers in place of times: the turn's geometry does not
        // depend on the time's scale, its rates do.
        std::vector<double> frames;
        frames.reserve(s.records.size());
        for (const PuntoTracciato& p : s.records)
            frames.push_back(p.frameNum);
        s.motion = analysis::fitSlideMotion(s.records, frames, cv::Size(), fit);
        s.motion.speed.reset();
        s.motion.turnRate.reset();
        s.motion.records.clear();
    }
    if (!fileHasAngles && !s.times.empty())
        for (const analysis::MotionRecord& m : s.motion.records)
            s.angles.push_back(m.angle);
    return s;
}

namespace {

QString problemText(analysis::MotionProblem problem)
{
    using analysis::MotionProblem;
    switch (problem) {
    case MotionProblem::BadTimes:
        return SlideModel::tr("tempi non validi");
    case MotionProblem::TooFewRecords:
        return SlideModel::tr("troppo pochi punti");
    case MotionProblem::StoneCut:
        return SlideModel::tr("pietra tagliata dal bordo dell'immagine");
    case MotionProblem::NoFit:
        return SlideModel::tr("moto non trovato");
    case MotionProblem::TooLittleTurn:
        return SlideModel::tr("rotazione troppo piccola");
    case MotionProblem::NotRound:
        return SlideModel::tr("la pietra non appare rotonda");
    case MotionProblem::Uncertain:
        return SlideModel::tr("cifre incerte: slide troppo corta");
    case MotionProblem::None:
        break;
    }
    return QString();
}

QString signedNumber(double value, int decimals)
{
    const QString text = QLocale().toString(std::fabs(value), 'f', decimals);
    return (value < 0 ? QStringLiteral("−") : QStringLiteral("+")) + text;
}

} // namespace

SlideModel::SlideModel(QObject* parent) : QAbstractTableModel(parent) {}

int SlideModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(slides_.size());
}

int SlideModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SlideModel::displayName(int row) const
{
    const PlotSlide& s = slides_.at(static_cast<std::size_t>(row));
    return s.name.isEmpty() ? tr("Slide %1").arg(s.number) : s.name;
}

QString SlideModel::note(int row) const
{
    const PlotSlide& s = slides_.at(static_cast<std::size_t>(row));
    if (s.records.empty())
        return tr("nessun punto");
    if (s.motion.problem != analysis::MotionProblem::None)
        return problemText(s.motion.problem);
    if (s.times.empty())
        return tr("senza tempi: velocità e rotazione al secondo mancano");
    return QString();
}

QString SlideModel::difference(int row, int column) const
{
    const int reference = referenceRow();
    if (reference < 0)
        return QString();
    if (reference == row)
        return tr("rif.");
    const analysis::SlideMotion& mine = slides_[static_cast<std::size_t>(row)].motion;
    const analysis::SlideMotion& theirs = slides_[static_cast<std::size_t>(reference)].motion;
    if (column == SpeedColumn && mine.speed && theirs.speed)
        return signedNumber(*mine.speed - *theirs.speed, 2);
    if (column == TurnRateColumn && mine.turnRate && theirs.turnRate)
        return signedNumber(*mine.turnRate - *theirs.turnRate, 0);
    return QString();
}

QVariant SlideModel::display(const PlotSlide& s, int row, int column) const
{
    const QLocale locale;
    const auto withDifference = [&](const QString& value) {
        const QString d = difference(row, column);
        return d.isEmpty() ? value : tr("%1 (%2)").arg(value, d);
    };
    switch (column) {
    case NameColumn:
        return displayName(row);
    case SourceColumn:
        return s.source;
    case StartedColumn:
        return s.started.isValid() ? locale.toString(s.started, QStringLiteral("HH:mm:ss"))
                                   : QString();
    case PointsColumn:
        return locale.toString(static_cast<qlonglong>(s.records.size()));
    case SpeedColumn:
        if (!s.motion.speed)
            return QString();
        return withDifference(tr("%1 m/s").arg(locale.toString(*s.motion.speed, 'f', 2)));
    case TurnRateColumn:
        if (!s.motion.turnRate)
            return QString();
        return withDifference(tr("%1°/s").arg(locale.toString(*s.motion.turnRate, 'f', 0)));
    case DirectionColumn:
        if (!s.motion.turnDirection)
            return QString();
        return *s.motion.turnDirection == analysis::TurnDirection::Clockwise ? tr("orario")
                                                                             : tr("antiorario");
    case TurnsColumn:
        return s.motion.turns ? locale.toString(*s.motion.turns, 'f', 2) : QString();
    case NoteColumn:
        return note(row);
    default:
        break;
    }
    return QVariant();
}

QVariant SlideModel::sortValue(const PlotSlide& s, int row, int column) const
{
    const auto figure = [](const std::optional<double>& value) {
        return value ? QVariant(*value) : QVariant();
    };
    switch (column) {
    case VisibleColumn:
        return s.visible;
    case ColourColumn:
        return s.style;
    case NameColumn:
        return displayName(row);
    case SourceColumn:
        return s.source;
    case StartedColumn:
        return s.started.isValid() ? QVariant(s.started) : QVariant();
    case PointsColumn:
        return static_cast<qlonglong>(s.records.size());
    case SpeedColumn:
        return figure(s.motion.speed);
    case TurnRateColumn:
        return figure(s.motion.turnRate);
    case DirectionColumn:
        return s.motion.turnDirection ? display(s, row, column) : QVariant();
    case TurnsColumn:
        return figure(s.motion.turns);
    case NoteColumn:
        return note(row);
    default:
        break;
    }
    return QVariant();
}

QVariant SlideModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return QVariant();
    const int row = index.row();
    const PlotSlide& s = slides_[static_cast<std::size_t>(row)];
    switch (role) {
    case Qt::DisplayRole:
        return display(s, row, index.column());
    case Qt::EditRole:
        return index.column() == NameColumn ? QVariant(displayName(row))
                                            : display(s, row, index.column());
    case Qt::CheckStateRole:
        if (index.column() == VisibleColumn)
            return s.visible ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::ToolTipRole:
        if (index.column() == NoteColumn || index.column() == SourceColumn)
            return display(s, row, index.column());
        if (index.column() == StartedColumn && s.started.isValid())
            return QLocale().toString(s.started, QLocale::LongFormat);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == PointsColumn || index.column() == SpeedColumn ||
            index.column() == TurnRateColumn || index.column() == TurnsColumn)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case SortRole:
        return sortValue(s, row, index.column());
    case StyleRole:
        return s.style;
    case ReferenceRole:
        return s.number == referenceNumber_;
    default:
        break;
    }
    return QVariant();
}

QVariant SlideModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::ToolTipRole && section == VisibleColumn)
        return tr("Curva mostrata nel grafico");
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case VisibleColumn:
        return tr("Vis.");
    case ColourColumn:
        return tr("Colore");
    case NameColumn:
        return tr("Nome");
    case SourceColumn:
        return tr("Sorgente");
    case StartedColumn:
        return tr("Inizio");
    case PointsColumn:
        return tr("Punti");
    case SpeedColumn:
        return tr("Velocità");
    case TurnRateColumn:
        return tr("Rotazione");
    case DirectionColumn:
        return tr("Verso");
    case TurnsColumn:
        return tr("Giri");
    case NoteColumn:
        return tr("Nota");
    default:
        break;
    }
    return QVariant();
}

Qt::ItemFlags SlideModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == VisibleColumn)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == NameColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool SlideModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    if (index.column() == VisibleColumn && role == Qt::CheckStateRole)
        return setVisible(index.row(), value.toInt() == Qt::Checked);
    if (index.column() == NameColumn && role == Qt::EditRole)
        return setName(index.row(), value.toString());
    return false;
}

void SlideModel::append(PlotSlide slide)
{
    if (slide.number < 0)
        slide.number = nextNumber_;
    nextNumber_ = std::max(nextNumber_, slide.number + 1);
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    slides_.push_back(std::move(slide));
    endInsertRows();
}

void SlideModel::appendFromFile(std::vector<PlotSlide> slides)
{
    if (slides.empty())
        return;
    const bool keep = std::all_of(slides.begin(), slides.end(),
                                  [this](const PlotSlide& s) { return s.number >= nextNumber_; });
    int next = nextNumber_;
    for (PlotSlide& s : slides) {
        if (!keep)
            s.number = next++;
        next = std::max(next, s.number + 1);
    }
    nextNumber_ = next;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(slides.size()) - 1);
    for (PlotSlide& s : slides)
        slides_.push_back(std::move(s));
    endInsertRows();
}

std::vector<SlideModel::Taken> SlideModel::take(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<Taken> taken;
    // From the last row up, so that the rows still to take keep their
    // places.
    for (int i = rows.size() - 1; i >= 0; --i) {
        const int row = rows[i];
        if (row < 0 || row >= rowCount())
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        taken.push_back({row, std::move(slides_[static_cast<std::size_t>(row)])});
        slides_.erase(slides_.begin() + row);
        endRemoveRows();
    }
    std::reverse(taken.begin(), taken.end());
    // The others' differences from a reference that went, or from one that
    // is still there: the same, but a reference's own row may have moved.
    if (!taken.empty())
        emitFiguresChanged();
    return taken;
}

void SlideModel::restore(const std::vector<Taken>& taken)
{
    // In the order of their rows, each back at its own.
    for (const Taken& t : taken) {
        const int row = std::min(std::max(t.row, 0), rowCount());
        beginInsertRows(QModelIndex(), row, row);
        slides_.insert(slides_.begin() + row, t.slide);
        nextNumber_ = std::max(nextNumber_, t.slide.number + 1);
        endInsertRows();
    }
    if (!taken.empty())
        emitFiguresChanged();
}

void SlideModel::clear()
{
    beginResetModel();
    slides_.clear();
    nextNumber_ = 0;
    referenceNumber_ = -1;
    endResetModel();
}

bool SlideModel::setVisible(int row, bool visible)
{
    if (row < 0 || row >= rowCount())
        return false;
    PlotSlide& s = slides_[static_cast<std::size_t>(row)];
    if (s.visible != visible) {
        s.visible = visible;
        // The whole row: a hidden slide's cells are drawn greyed.
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1),
                         {Qt::CheckStateRole, SortRole});
    }
    return true;
}

bool SlideModel::setName(int row, const QString& name)
{
    if (row < 0 || row >= rowCount())
        return false;
    // A name of blanks only gives the slide its own name back.
    const QString simplified = name.simplified();
    PlotSlide& s = slides_[static_cast<std::size_t>(row)];
    const QString own = tr("Slide %1").arg(s.number);
    const QString kept = simplified == own ? QString() : simplified;
    if (s.name != kept) {
        s.name = kept;
        emit dataChanged(index(row, NameColumn), index(row, NameColumn));
    }
    return true;
}

void SlideModel::setReference(int row)
{
    const int number =
        row >= 0 && row < rowCount() ? slides_[static_cast<std::size_t>(row)].number : -1;
    if (number == referenceNumber_)
        return;
    referenceNumber_ = number;
    emitFiguresChanged();
}

int SlideModel::referenceRow() const
{
    for (std::size_t i = 0; i < slides_.size(); ++i)
        if (slides_[i].number == referenceNumber_)
            return static_cast<int>(i);
    return -1;
}

void SlideModel::emitFiguresChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

QByteArray SlideModel::exportHeader()
{
    return slidecsv::recordColumns() + ",source,started," + slidecsv::motionColumns() + ',' +
           slidecsv::droppedColumn() + '\n';
}

analysis::SlideFigures SlideModel::figuresOf(const PlotSlide& s)
{
    analysis::SlideFigures figures;
    figures.times = s.times;
    figures.fps = s.fps;
    figures.motion = s.motion;
    return figures;
}

QByteArray SlideModel::slideRows(const PlotSlide& s, int number)
{
    // The rows' times and angles are the slide's own, as captured or as read.
    analysis::SlideFigures written;
    written.times = s.times;
    written.motion.records.resize(s.angles.size());
    for (std::size_t i = 0; i < s.angles.size(); ++i)
        written.motion.records[i].angle = s.angles[i];
    return slidecsv::slideRows(number, s.file, s.records, written,
                               ',' + slidecsv::field(s.source) + ',' +
                                   slidecsv::startedText(s.started),
                               ',' + slidecsv::droppedField(s.dropped));
}

QByteArray SlideModel::exportCsv() const
{
    QByteArray csv = exportHeader();
    for (const PlotSlide& s : slides_)
        csv += slideRows(s, s.number);
    return csv;
}
