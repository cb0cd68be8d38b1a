/*
 * Keeps the list of slides behind the table, turns their stored figures into cells, tooltips and
 * sort values, and writes them out as CSV. Slides come in one by one through append(), or as a
 * batch through appendFromFile() after slideFromFile() has fitted their motion again. The
 * reference slide is held by id, not by row, so it outlives moves and a take() followed by
 * restore(); difference() looks its row up each time. Edits go through the setters, which emit
 * slidesEdited() beside the usual model signals, so callers can tell a change of content from a
 * mere redraw.
 */
#include "SlideModel.h"

#include "SlideAdvice.h"
#include "SlideCsv.h"
#include "SlideCsvReader.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

// Builds a slide out of what the CSV reader found. The motion is not read back: it is fitted anew
// from the records with the given settings, so the same file can show other figures under other
// settings. The slide's id is not set here; the model gives it on insertion.
PlotSlide slideFromFile(slidecsv::ReadSlide read, bool fileHasAngles, const QString& sourceWhenNone,
                        const analysis::AnalysisSettings& settings)
{
    PlotSlide s;
    s.number = read.slide;
    s.file = read.file;
    s.source = read.source;
    // The video is settled before the source gets its fallback below, so sourceWhenNone never ends
    // up as a video path. Without a file name, only an absolute path in the source counts as a
    // video; a camera's name, say, leaves it empty.
    if (!read.file.isEmpty())
        s.video = QFile::decodeName(read.file);
    else if (QDir::isAbsolutePath(s.source))
        s.video = s.source;
    if (s.source.isEmpty())
        s.source = read.file.isEmpty() ? sourceWhenNone : QFile::decodeName(read.file);
    s.started = read.started;
    s.frames = read.frames;
    s.fps = read.fps;
    s.name = read.name;
    s.player = read.player;
    s.shot = read.shot;
    s.comment = read.comment;
    s.visible = !read.hidden;
    s.markedReference = read.reference;
    s.dropped = read.dropped;
    s.records = std::move(read.records);
    s.times = std::move(read.times);
    s.angles = std::move(read.angles);

    analysis::MotionOptions fit = analysis::motionOptions(settings);
    // The fits below are given an empty cv::Size, as no frame size is at hand here; this flag has
    // to agree with that.
    fit.frameSizeKnown = false;
    // A file's angles tell which records repeat a marker not found: those
    // have none.
    std::vector<bool> found;
    // One flag per record, so the angles are used only when there are as many as records. Angles
    // of 10, NaN, 12 give true, false, true. In the other cases the list stays empty and the fit
    // gets no such hint.
    if (fileHasAngles && s.angles.size() == s.records.size())
        for (const double a : s.angles)
            found.push_back(!std::isnan(a));
    if (!s.times.empty()) {
        s.motion = analysis::fitSlideMotion(s.records, found, s.times, cv::Size(), fit);
    } else {
        // Frame numbers in place of times: the turn's geometry does not
        // depend on the time's scale, its rates do.
        std::vector<double> frames;
        frames.reserve(s.records.size());
        for (const PuntoTracciato& p : s.records)
            frames.push_back(p.frameNum);
        // Records of frames 100, 101 and 103 keep their uneven spacing this way, which a plain
        // count 0, 1, 2 would lose.
        s.motion = analysis::fitSlideMotion(s.records, found, frames, cv::Size(), fit);
        // Without times there are no rates, speeds or their changes.
        const analysis::SlideMotion geometry = s.motion;
        // Starts from an empty motion and copies back only what does not hang on the time's unit,
        // so a rate per frame can never be shown as a rate per second. A field later added to
        // SlideMotion is dropped here for slides without times unless it is copied too.
        s.motion = analysis::SlideMotion();
        s.motion.problem = geometry.problem;
        s.motion.caveats = geometry.caveats;
        s.motion.direction = geometry.direction;
        s.motion.turnDirection = geometry.turnDirection;
        s.motion.turns = geometry.turns;
        s.motion.tilt = geometry.tilt;
        s.motion.rmsResidual = geometry.rmsResidual;
        s.motion.turned = geometry.turned;
        s.motion.squash = geometry.squash;
        s.motion.cutRecords = geometry.cutRecords;
        s.motion.repeatedRecords = geometry.repeatedRecords;
    }
    // Angles read from the file are kept as they are; only a file without them gets those of the
    // fit. This needs times, because the branch without them does not copy the motion's records
    // back.
    if (!fileHasAngles && !s.times.empty())
        for (const analysis::MotionRecord& m : s.motion.records)
            s.angles.push_back(m.angle);
    return s;
}

namespace {

// The short reason a slide has no usable figures, as note() shows it; empty for None. The switch
// has no default, so a compiler that warns about enums can point at a new problem without a text.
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
    case MotionProblem::Ambiguous:
        return SlideModel::tr("verso della rotazione incerto");
    case MotionProblem::SizeChanges:
        return SlideModel::tr("pietra vista in prospettiva");
    case MotionProblem::Stopped:
        return SlideModel::tr("pietra ferma: pochi punti del moto");
    case MotionProblem::NotRound:
        return SlideModel::tr("i punti non seguono una pietra");
    case MotionProblem::Uncertain:
        return SlideModel::tr("cifre incerte: slide troppo corta");
    case MotionProblem::None:
        break;
    }
    return QString();
}

// Formats the absolute value and puts the sign in front itself, so the plus is written out too and
// the minus is the typographic one. With two decimals 0.25 becomes +0.25 and -0.25 becomes −0.25,
// with the locale's decimal separator; zero gets a plus.
QString signedNumber(double value, int decimals)
{
    const QString text = QLocale().toString(std::fabs(value), 'f', decimals);
    return (value < 0 ? QStringLiteral("−") : QStringLiteral("+")) + text;
}

} // namespace

SlideModel::SlideModel(QObject* parent) : QAbstractTableModel(parent) {}

int SlideModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(slides_.size());
}

int SlideModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SlideModel::displayName(int row) const
{
    // at() throws on a row out of range, while most other methods here index without a check;
    // callers must pass a row that exists.
    const PlotSlide& s = slides_.at(static_cast<std::size_t>(row));
    return s.name.isEmpty() ? tr("Slide %1").arg(s.number) : s.name;
}

// The gravest reason wins: no points, then a failed fit, then missing times. Only a slide that
// passes all three gets the list of caveats, joined by dots, and that list may be empty.
QString SlideModel::note(int row) const
{
    const PlotSlide& s = slides_.at(static_cast<std::size_t>(row));
    if (s.records.empty())
        return tr("nessun punto");
    if (s.motion.problem != analysis::MotionProblem::None)
        return problemText(s.motion.problem);
    if (s.times.empty())
        return tr("senza tempi: velocità e rotazione al secondo mancano");
    // What the figures rest on, briefly; the tooltip says it whole.
    const analysis::MotionCaveats& c = s.motion.caveats;
    QStringList notes;
    if (c.nominalTimes)
        notes << tr("tempi a frequenza nominale");
    if (c.readBehind)
        notes << tr("camera letta in ritardo");
    // That the camera is taken to look straight down holds for most slides,
    // too short to tell its tilt: the tooltips say it, not every row.
    if (c.stoppedInView)
        notes << tr("pietra ferma nell'immagine");
    if (c.speedUncertain)
        notes << tr("velocità incerta");
    if (c.slowingUncertain)
        notes << tr("attrito incerto");
    if (c.turnUncertain)
        notes << tr("rotazione incerta");
    return notes.join(QStringLiteral(" · "));
}

// The text put in brackets after a figure: how far this row lies from the reference. It is empty
// without a reference, or when either slide lacks the figure. A speed of 2.31 against a reference
// of 2.25 gives +0.06. The reference's own row is marked as such before the column is looked at.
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
    // Turn rates are compared only in the same way of turning: a clockwise
    // rate less a counter-clockwise one means nothing.
    if (column == TurnRateColumn && mine.turnRate && theirs.turnRate && mine.turnDirection &&
        theirs.turnDirection) {
        // data() compares with this very text to choose the tooltip, so the two strings must
        // change together.
        if (*mine.turnDirection != *theirs.turnDirection)
            return tr("altro verso");
        return signedNumber(*mine.turnRate - *theirs.turnRate, 0);
    }
    // Columns other than speed and turn rate are not compared.
    return QString();
}

// Tooltip for a measured figure: the value with its error, at more decimals than the cell shows,
// then the camera's tilt and the caveats if there are any. Empty when the column has no figure, so
// the caveats do not appear on an empty cell.
QString SlideModel::uncertaintyTip(const PlotSlide& s, int column) const
{
    const QLocale locale;
    const analysis::SlideMotion& m = s.motion;
    QStringList lines;
    if (column == SpeedColumn && m.speed) {
        lines << tr("Velocità a metà slide %1 ± %2 m/s")
                     .arg(locale.toString(*m.speed, 'f', 3), locale.toString(m.speedError, 'f', 3));
        if (m.speedIn && m.speedOut)
            lines << tr("entrata %1 m/s, uscita %2 m/s")
                         .arg(locale.toString(*m.speedIn, 'f', 3),
                              locale.toString(*m.speedOut, 'f', 3));
    } else if (column == FrictionColumn && m.friction && m.deceleration) {
        // Only the deceleration carries an error. Dividing it by 9.81 turns it into the
        // friction's: 0.0981 m/s² is shown as 0.0100.
        lines << tr("Attrito %1 ± %2: decelerazione %3 ± %4 m/s²")
                     .arg(locale.toString(*m.friction, 'f', 4),
                          locale.toString(m.decelerationError / 9.81, 'f', 4),
                          locale.toString(*m.deceleration, 'f', 3),
                          locale.toString(m.decelerationError, 'f', 3));
    } else if (column == TurnRateColumn && m.turnRate) {
        lines << tr("Rotazione a metà slide %1 ± %2°/s")
                     .arg(locale.toString(*m.turnRate, 'f', 1),
                          locale.toString(m.turnRateError, 'f', 1));
    } else {
        return QString();
    }
    if (m.tilt)
        lines << tr("camera inclinata: altezza/larghezza della pietra %1")
                     .arg(locale.toString(*m.tilt, 'f', 3));
    const QString caveats = motionNote(m);
    if (!caveats.isEmpty())
        lines << caveats;
    return lines.join(QLatin1Char('\n'));
}

// The text of a cell. Missing figures give an empty string; the columns without text, visibility
// and colour, fall through to an invalid QVariant and are served by other roles.
QVariant SlideModel::display(const PlotSlide& s, int row, int column) const
{
    const QLocale locale;
    // Speed and turn rate pass through here last, so the difference follows all the rest. A slide
    // at 2.30 m/s, entering at 2.45 and leaving at 2.15, against a reference of 2.25, reads "2.30
    // m/s (2.45→2.15) (+0.05)".
    const auto withDifference = [&](const QString& value) {
        const QString d = difference(row, column);
        return d.isEmpty() ? value : tr("%1 (%2)").arg(value, d);
    };
    switch (column) {
    case NameColumn:
        return displayName(row);
    case PlayerColumn:
        return s.player;
    case ShotColumn:
        return s.shot;
    case CommentColumn:
        return s.comment;
    case SourceColumn:
        return s.source;
    case StartedColumn:
        return s.started.isValid() ? locale.toString(s.started, QStringLiteral("HH:mm:ss"))
                                   : QString();
    case PointsColumn:
        return locale.toString(static_cast<qlonglong>(s.records.size()));
    case SpeedColumn: {
        if (!s.motion.speed)
            return QString();
        QString speed = tr("%1 m/s").arg(locale.toString(*s.motion.speed, 'f', 2));
        // With its speeds on entering and leaving, when the slide tells them.
        if (s.motion.speedIn && s.motion.speedOut)
            speed = tr("%1 (%2→%3)")
                        .arg(speed, locale.toString(*s.motion.speedIn, 'f', 2),
                             locale.toString(*s.motion.speedOut, 'f', 2));
        return withDifference(speed);
    }
    case FrictionColumn:
        return s.motion.friction ? locale.toString(*s.motion.friction, 'f', 4) : QString();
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

// Sorting needs the bare values: as texts, "10.00" would come before "9.00", and the differences
// in brackets would get in the way. A missing figure is an invalid QVariant, which keeps it apart
// from a true zero.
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
    case PlayerColumn:
    case ShotColumn:
    case CommentColumn:
        // Empty texts become invalid too, so that they count as missing, like the figures.
        return display(s, row, column).toString().isEmpty() ? QVariant() : display(s, row, column);
    case SourceColumn:
        return s.source;
    case StartedColumn:
        return s.started.isValid() ? QVariant(s.started) : QVariant();
    case PointsColumn:
        return static_cast<qlonglong>(s.records.size());
    case SpeedColumn:
        return figure(s.motion.speed);
    case FrictionColumn:
        return figure(s.motion.friction);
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
    // isValid() already rules out negative rows and columns; the upper bounds are checked here
    // because slides_ is indexed without a check below.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return QVariant();
    const int row = index.row();
    const PlotSlide& s = slides_[static_cast<std::size_t>(row)];
    switch (role) {
    case Qt::DisplayRole:
        return display(s, row, index.column());
    // The editor opens on the shown text, so an unnamed slide offers "Slide 7" to edit. setName()
    // recognises that text and stores no name, so opening and closing the editor changes nothing.
    case Qt::EditRole:
        return display(s, row, index.column());
    case Qt::CheckStateRole:
        if (index.column() == VisibleColumn)
            return s.visible ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::ToolTipRole:
        // The whole motion note is for slides that have both points and times. The others drop to
        // the next test, which repeats the cell's short note.
        if (index.column() == NoteColumn && !s.records.empty() && !s.times.empty())
            return motionNote(s.motion);
        if (index.column() == NoteColumn || index.column() == SourceColumn ||
            index.column() == CommentColumn || index.column() == NameColumn)
            return display(s, row, index.column());
        // Must stay before the test for the uncertainty tip, which also takes this column and
        // would hide the explanation.
        if (index.column() == TurnRateColumn &&
            difference(row, index.column()) == tr("altro verso"))
            return tr("Il riferimento gira nell'altro verso: le rotazioni non si confrontano");
        if (index.column() == SpeedColumn || index.column() == FrictionColumn ||
            index.column() == TurnRateColumn)
            return uncertaintyTip(s, index.column());
        if (index.column() == StartedColumn && s.started.isValid())
            return QLocale().toString(s.started, QLocale::LongFormat);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == PointsColumn || index.column() == SpeedColumn ||
            index.column() == FrictionColumn ||
            index.column() == TurnRateColumn || index.column() == TurnsColumn)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case SortRole:
        return sortValue(s, row, index.column());
    case StyleRole:
        return s.style;
    case ReferenceRole:
        return isReference(s);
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
    case PlayerColumn:
        return tr("Giocatore");
    case ShotColumn:
        return tr("Tiro");
    case CommentColumn:
        return tr("Commento");
    case SourceColumn:
        return tr("Sorgente");
    case StartedColumn:
        return tr("Inizio");
    case PointsColumn:
        return tr("Punti");
    case SpeedColumn:
        return tr("Velocità");
    case FrictionColumn:
        return tr("Attrito");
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
    // The editable columns are those setData() has a case for; a column added to one needs adding
    // to the other.
    if (index.column() == NameColumn || index.column() == PlayerColumn ||
        index.column() == ShotColumn || index.column() == CommentColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool SlideModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    // Anything but Checked hides the slide. The setters return true for a row that exists, even
    // when the value was already the same.
    if (index.column() == VisibleColumn && role == Qt::CheckStateRole)
        return setVisible(index.row(), value.toInt() == Qt::Checked);
    if (role != Qt::EditRole)
        return false;
    switch (index.column()) {
    case NameColumn:
        return setName(index.row(), value.toString());
    case PlayerColumn:
        return setPlayer(index.row(), value.toString());
    case ShotColumn:
        return setShot(index.row(), value.toString());
    case CommentColumn:
        return setComment(index.row(), value.toString());
    default:
        break;
    }
    return false;
}

// An id of 0 means none given yet. A slide that has one keeps it, and clear() does not reset
// nextId_, so a slide brought back later does not meet a new one under the same id.
void SlideModel::identify(PlotSlide& slide)
{
    if (slide.id == 0)
        slide.id = nextId_++;
}

void SlideModel::append(PlotSlide slide)
{
    identify(slide);
    // A negative number asks for the next free one. With nextNumber_ at 3, a slide of number -1
    // becomes 3 and the next is 4; a slide that comes with number 7 keeps it and the next is 8.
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
    // The file's numbers are kept all together or not at all. With nextNumber_ at 5, slides 5 and
    // 6 stay as they are; slides 3 and 6 become 5 and 6, since one number below 5 is enough to
    // renumber the whole batch.
    const bool keep = std::all_of(slides.begin(), slides.end(),
                                  [this](const PlotSlide& s) { return s.number >= nextNumber_; });
    int next = nextNumber_;
    for (PlotSlide& s : slides) {
        if (!keep)
            s.number = next++;
        next = std::max(next, s.number + 1);
    }
    nextNumber_ = next;
    // The ids must be in place before the reference is looked for, as it is remembered by id until
    // the rows exist.
    for (PlotSlide& s : slides)
        identify(s);
    // A file's reference is the reference when there is none yet.
    quint64 reference = 0;
    // A reference whose slide has been taken out counts as none. If the file marks several slides,
    // the first one wins.
    if (referenceId_ == 0 || rowOf(referenceId_) < 0)
        for (const PlotSlide& s : slides)
            if (s.markedReference) {
                reference = s.id;
                break;
            }
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(slides.size()) - 1);
    for (PlotSlide& s : slides) {
        // From here on referenceId_ alone says which slide is the reference; a flag left on the
        // slide could contradict it.
        s.markedReference = false;
        slides_.push_back(std::move(s));
    }
    endInsertRows();
    // Only after the insertion is closed: rowOf() searches slides_, and setReference() emits
    // signals of its own.
    if (reference != 0)
        setReference(rowOf(reference));
}

// Removes the rows and hands their slides over in ascending order, each with the row it had before
// anything was removed, which is what restore() relies on. Repeated and out-of-range rows are
// ignored: 4, 1, 4 takes rows 1 and 4. referenceId_ is left alone, so a reference taken out is the
// reference again once restored.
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

// Undoes take(). Going up through the rows makes each old position right again: with B and E taken
// from A B C D E, B goes back at 1, and only then is 4 the place for E. The slides are copied, so
// the same list can be restored again.
void SlideModel::restore(const std::vector<Taken>& taken)
{
    // In the order of their rows, each back at its own.
    for (const Taken& t : taken) {
        // Held within the present table, in case it has become shorter since; such a slide goes to
        // the end.
        const int row = std::min(std::max(t.row, 0), rowCount());
        beginInsertRows(QModelIndex(), row, row);
        slides_.insert(slides_.begin() + row, t.slide);
        nextNumber_ = std::max(nextNumber_, t.slide.number + 1);
        endInsertRows();
    }
    if (!taken.empty())
        emitFiguresChanged();
}

// Numbering starts again from 0 and the reference is forgotten, but nextId_ runs on.
void SlideModel::clear()
{
    beginResetModel();
    slides_.clear();
    nextNumber_ = 0;
    referenceId_ = 0;
    endResetModel();
}

// Empties the model like clear(), but returns what restoreCleared() needs. The reference and the
// next number are saved first, because clear() sets both to 0.
SlideModel::Cleared SlideModel::takeAll()
{
    Cleared cleared;
    cleared.reference = referenceId_;
    cleared.nextNumber = nextNumber_;
    for (std::size_t i = 0; i < slides_.size(); ++i)
        cleared.slides.push_back({static_cast<int>(i), std::move(slides_[i])});
    slides_.clear();
    clear();
    return cleared;
}

// Puts the cleared slides back at the top, with their old numbers, ahead of those added in the
// meantime. Does nothing when there were none.
void SlideModel::restoreCleared(const Cleared& cleared)
{
    if (cleared.slides.empty())
        return;
    const int count = static_cast<int>(cleared.slides.size());
    // The slides already there are only pushed down by count rows, so to the views this is a plain
    // insertion at the top, although slides_ is rebuilt whole.
    beginInsertRows(QModelIndex(), 0, count - 1);
    std::vector<PlotSlide> back;
    back.reserve(slides_.size() + cleared.slides.size());
    for (const Taken& t : cleared.slides)
        back.push_back(t.slide);
    // The slides added since follow, numbered and drawn as if they had come
    // after the ones brought back.
    int next = cleared.nextNumber;
    // Guards against a saved counter that is not above each number brought back. With slides 0, 1,
    // 2 and a next number of 3, two slides added since as 0 and 1 become 3 and 4, and their styles
    // become 3 and 4 as well.
    for (const Taken& t : cleared.slides)
        next = std::max(next, t.slide.number + 1);
    int style = count;
    for (PlotSlide& s : slides_) {
        s.number = next++;
        s.style = style++;
        back.push_back(std::move(s));
    }
    slides_ = std::move(back);
    nextNumber_ = next;
    endInsertRows();
    // The old reference takes over again if its slide is present; otherwise the one chosen since
    // stays.
    if (cleared.reference != 0 && rowOf(cleared.reference) >= 0)
        referenceId_ = cleared.reference;
    // The insertion told the views only of the new rows; the numbers, styles and differences of
    // the rows pushed down may have changed as well.
    emitFiguresChanged();
    QList<quint64> ids;
    for (const PlotSlide& s : slides_)
        ids << s.id;
    emit slidesEdited(ids);
}

bool SlideModel::setVideo(int row, const QString& path)
{
    if (row < 0 || row >= rowCount())
        return false;
    PlotSlide& s = slides_[static_cast<std::size_t>(row)];
    s.video = path;
    // A video slide names its file; a camera slide's source stays the
    // camera, its recording is its video.
    if (!s.file.isEmpty()) {
        // The file name is kept as encoded bytes, the counterpart of the decodeName() in
        // slideFromFile().
        s.file = QFile::encodeName(path);
        s.source = path;
    }
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    emit slidesEdited({s.id});
    return true;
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
        emit slidesEdited({s.id});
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
    // Typing the slide's own default name stores an empty one: "  Slide 7 " on slide 7 leaves it
    // unnamed. The name then goes on following the number if the slide is renumbered.
    const QString kept = simplified == own ? QString() : simplified;
    if (s.name != kept) {
        s.name = kept;
        emit dataChanged(index(row, NameColumn), index(row, NameColumn));
        emit slidesEdited({s.id});
    }
    return true;
}

// Shared by the player, shot and comment setters, which pass the member to write. The column must
// belong to that member, as it decides both the cleaning and the cell reported as changed.
bool SlideModel::setText(int row, int column, QString PlotSlide::*field, const QString& value)
{
    if (row < 0 || row >= rowCount())
        return false;
    PlotSlide& s = slides_[static_cast<std::size_t>(row)];
    // Blanks around the text, and line breaks, are no part of it.
    const QString kept = column == CommentColumn ? value.trimmed() : value.simplified();
    if (s.*field != kept) {
        s.*field = kept;
        emit dataChanged(index(row, column), index(row, column));
        emit slidesEdited({s.id});
    }
    return true;
}

bool SlideModel::setPlayer(int row, const QString& player)
{
    return setText(row, PlayerColumn, &PlotSlide::player, player);
}

bool SlideModel::setShot(int row, const QString& shot)
{
    return setText(row, ShotColumn, &PlotSlide::shot, shot);
}

bool SlideModel::setComment(int row, const QString& comment)
{
    return setText(row, CommentColumn, &PlotSlide::comment, comment);
}

// Searches from the top and gives -1 for an id not in the table. 0 is turned away first, as it
// stands for no slide.
int SlideModel::rowOf(quint64 id) const
{
    if (id == 0)
        return -1;
    for (std::size_t i = 0; i < slides_.size(); ++i)
        if (slides_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Each name once, in the order of first appearance, hidden slides included. The comparison is
// exact, so names that differ in case are two players.
QStringList SlideModel::players() const
{
    QStringList names;
    for (const PlotSlide& s : slides_)
        if (!s.player.isEmpty() && !names.contains(s.player))
            names << s.player;
    return names;
}

QStringList SlideModel::shotsOf(const QString& player) const
{
    QStringList shots;
    for (const PlotSlide& s : slides_)
        if (s.player == player && !s.shot.isEmpty() && !shots.contains(s.shot))
            shots << s.shot;
    return shots;
}

void SlideModel::setReference(int row)
{
    // A row out of range, such as -1, gives id 0 and so clears the reference.
    const quint64 id = row >= 0 && row < rowCount() ? slides_[static_cast<std::size_t>(row)].id : 0;
    if (id == referenceId_)
        return;
    // Both the slide that stops being the reference and the one that becomes it are reported,
    // since the mark is written out with each of them.
    QList<quint64> changed;
    if (referenceId_ != 0)
        changed << referenceId_;
    if (id != 0)
        changed << id;
    referenceId_ = id;
    emitFiguresChanged();
    emit slidesEdited(changed);
}

// -1 without a reference, and also while its slide is taken out; the differences then stay empty
// until it is restored.
int SlideModel::referenceRow() const
{
    return rowOf(referenceId_);
}

// Redraws the whole table, since a change of reference alters the speed and turn rate cells of
// other rows too. An empty table has no last row to name, hence the test.
void SlideModel::emitFiguresChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// The order of these columns must match what slideRows() puts together: records, source and start,
// motion, the slide's own fields, dropped.
QByteArray SlideModel::exportHeader()
{
    return slidecsv::recordColumns() + ",source,started," + slidecsv::motionColumns() + ',' +
           slidecsv::slideColumns() + ',' + slidecsv::droppedColumn() + '\n';
}

analysis::SlideFigures SlideModel::figuresOf(const PlotSlide& s)
{
    analysis::SlideFigures figures;
    figures.times = s.times;
    figures.fps = s.fps;
    figures.motion = s.motion;
    return figures;
}

// The reference mark is passed in, because the slide's own flag is cleared when it enters the
// model.
QByteArray SlideModel::slideRows(const PlotSlide& s, int number, bool reference)
{
    slidecsv::SlideFields own;
    own.frames = s.frames;
    own.fps = s.fps;
    own.name = s.name;
    own.player = s.player;
    own.shot = s.shot;
    own.comment = s.comment;
    own.hidden = !s.visible;
    own.reference = reference;
    // The rows' times and angles are the slide's own, as captured or as read.
    analysis::SlideFigures written;
    written.times = s.times;
    // The angles come from s.angles and not from the fitted records: a slide read with angles but
    // without times has no fitted records left, and its angles would be lost on saving. Only the
    // angle of each record is filled in.
    written.motion.records.resize(s.angles.size());
    for (std::size_t i = 0; i < s.angles.size(); ++i)
        written.motion.records[i].angle = s.angles[i];
    // The first text begins with a comma because it follows the record columns; the second has
    // none in front.
    return slidecsv::slideRows(number, s.file, s.records, written,
                               ',' + slidecsv::field(s.source) + ',' +
                                   slidecsv::startedText(s.started),
                               slidecsv::slideFields(own) + ',' + slidecsv::droppedField(s.dropped));
}

// Writes each slide in table order, hidden ones too; their being hidden is itself a field, so it
// survives a reload.
QByteArray SlideModel::exportCsv() const
{
    QByteArray csv = exportHeader();
    for (const PlotSlide& s : slides_)
        csv += slideRows(s, s.number, isReference(s));
    return csv;
}
