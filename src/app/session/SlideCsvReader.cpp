/*
 * Turns CSV text into slides with their records, or into one error, and can also count a file's
 * slides without a full parse. readSlideFile loads the bytes and hands them to readSlides, where
 * RowReader cuts them into rows, the header gives each column's place, and SlideBuilder checks
 * each data row and appends its record to the last slide of the result. Reader and builder report
 * a fault the same way, by filling the ReadError and returning false, which ends the loop and
 * empties the slides. The builder compares a row only with the slide at the back, so a slide's
 * rows must follow one another. countSlides works apart from this, on plain lines and commas.
 */
#include "SlideCsvReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace slidecsv {

namespace {

// One row of fields and the line where it starts.
struct Row
{
    QList<QByteArray> fields;
    qint64 line = 0;
};

// Splits the text into rows of fields, one at a time: fields separated by
// commas, a field in quotes when it holds commas, quotes (doubled) or line
// breaks; rows ended by a line break (\n or \r\n, the last one optional).
// Empty lines are skipped.
class RowReader
{
public:
    // Reading starts after the mark's three bytes; otherwise they would become part of the first
    // column's name and that column would not be found.
    explicit RowReader(const QByteArray& text) : text_(text)
    {
        // A byte order mark, as some spreadsheets write one.
        if (text_.startsWith("\xEF\xBB\xBF"))
            pos_ = 3;
    }

    // How far the rows read reach, in bytes.
    int position() const { return pos_; }

    // The next row; false at the end of the text or on a fault (error set).
    bool next(Row& row, ReadError& error)
    {
        // The caller passes the same Row each time, so the fields of the row before must go first.
        row.fields.clear();
        // Empty lines between rows are no rows.
        while (pos_ < text_.size() && (text_[pos_] == '\n' || startsCrLf(pos_))) {
            // A \r without a \n after it is no line break: it is left for the field that follows.
            pos_ += text_[pos_] == '\n' ? 1 : 2;
            ++line_;
        }
        // The error stays untouched here, which is how the caller tells the end of the text from a
        // fault.
        if (pos_ >= text_.size())
            return false;
        row.line = line_;
        // Taken after the empty lines, so that the length limit counts the row's own bytes only.
        const int start = pos_;
        QByteArray field;
        // quoted alone means inside the quotes, quoted with closed means after the closing quote,
        // and neither means plain text. For example a,"b ""c""",d gives the fields a, b "c" and d.
        bool quoted = false;
        bool closed = false; // a quoted field's closing quote has been read
        // Faults carry the line where the row starts, even when quoted line breaks have moved
        // line_ further on.
        const auto fault = [&](ReadProblem problem) {
            error.problem = problem;
            error.line = row.line;
            return false;
        };
        while (true) {
            // Tested before every step, so a quote that is never closed stops here instead of
            // drawing the rest of a large file into one field.
            if (pos_ - start > kMaxRowBytes)
                return fault(ReadProblem::RowTooLong);
            if (pos_ >= text_.size()) {
                if (quoted && !closed)
                    return fault(ReadProblem::BadQuoting);
                // The last row needs no line break. A text ending in "a," still gives two fields,
                // the second one empty.
                row.fields << field;
                return true;
            }
            const char c = text_[pos_];
            // This case comes before those for commas and line breaks, which are plain text inside
            // quotes.
            if (quoted && !closed) {
                ++pos_;
                if (c == '"') {
                    // A quote followed by another is one quote of text; any other quote, also one
                    // at the very end of the text, closes the field.
                    if (pos_ < text_.size() && text_[pos_] == '"') {
                        field += '"';
                        ++pos_;
                    } else {
                        closed = true;
                    }
                } else {
                    // A \r\n inside quotes stays in the field as both bytes and counts as one
                    // line, by its \n.
                    if (c == '\n')
                        ++line_;
                    field += c;
                }
                continue;
            }
            if (c == ',') {
                row.fields << field;
                field.clear();
                // Both flags go back together, or the next field would start in the state of this
                // one.
                quoted = closed = false;
                ++pos_;
                continue;
            }
            if (c == '\n' || startsCrLf(pos_)) {
                pos_ += c == '\n' ? 1 : 2;
                ++line_;
                row.fields << field;
                return true;
            }
            // After a closing quote only a comma, a line break or the end of the text may follow,
            // so even a blank there is a fault.
            if (closed)
                return fault(ReadProblem::BadQuoting);
            if (c == '"') {
                // A quote opens a field only as its first character: a"b is refused.
                if (!field.isEmpty())
                    return fault(ReadProblem::BadQuoting);
                quoted = true;
                ++pos_;
                continue;
            }
            field += c;
            ++pos_;
        }
    }

private:
    // Expects `at` to lie inside the text, which both callers have tested. A \r as the last byte
    // is no line break.
    bool startsCrLf(int at) const
    {
        return text_[at] == '\r' && at + 1 < text_.size() && text_[at + 1] == '\n';
    }

    // Not a copy: the text must outlive the reader.
    const QByteArray& text_;
    int pos_ = 0;
    qint64 line_ = 1;
};

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(const QByteArray& bytes)
{
    // Read as unsigned, since with a signed char the bytes from 0x80 up would be negative and pass
    // the comparison below as ASCII.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int more = 0;
        unsigned int code = 0;
        // The smallest code that needs this many bytes. C0 AF decodes to 0x2F, below 0x80, and so
        // is refused as overlong.
        unsigned int lowest = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1F;
            lowest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0F;
            lowest = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07;
            lowest = 0x10000;
        } else {
            // A continuation byte with no lead before it, or a byte from 0xF8 up.
            return false;
        }
        // Tested before the loop, which would otherwise read past the end on a sequence cut short.
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*p & 0x3F);
        }
        // ED A0 80 decodes to 0xD800, a surrogate, and F4 90 80 80 to 0x110000, past the last code
        // point; both are refused here.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

// Reads the whole field as one number, whatever the locale. from_chars skips no blanks and stops
// at the first character it cannot use, so " 12" fails at once and "12a" fails because the end is
// not reached; a number too large for T fails by its error code.
template <typename T> std::optional<T> parseNumber(const QByteArray& field)
{
    T value{};
    const char* const end = field.constData() + field.size();
    const auto result = std::from_chars(field.constData(), end, value);
    if (field.isEmpty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    // from_chars accepts "inf" and "nan" for floating types, so these have to be refused apart.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

// The columns a file must have, and those it may have.
const char* const kRequired[] = {"slide", "file",     "frame",    "x",
                                 "y",     "limiteSx", "limiteDx", "distanzaRelativa"};

// Each column's index in a row, -1 when the header lacks it. readSlides fills this only once the
// required columns are known to be there, so only the optional ones need a test before use.
struct Columns
{
    int slide = -1, file = -1, frame = -1, x = -1, y = -1, limiteSx = -1, limiteDx = -1,
        distanzaRelativa = -1, source = -1, started = -1, time = -1, angle = -1, frames = -1,
        fps = -1, name = -1, player = -1, shot = -1, comment = -1, hidden = -1, reference = -1,
        dropped = -1;
};

// A slide's own fields on one row, as read.
struct RowSlideFields
{
    int frames = 0;
    // NaN stands for a rate that is missing or empty, as in ReadSlide.
    double fps = std::numeric_limits<double>::quiet_NaN();
    QString name;
    QString player;
    QString shot;
    QString comment;
    bool hidden = false;
    bool reference = false;
};

// Reads one data row into the slide it belongs to.
class SlideBuilder
{
public:
    SlideBuilder(const Columns& columns, ReadResult& result) : c_(columns), result_(result) {}

    // Reads and checks the fields into locals first, then starts a slide or compares the row with
    // the last one, then adds the record. The row must have as many fields as the header, which
    // readSlides tests before the call, because the column places index it directly. After a false
    // the result may already hold the slide of the faulty row; readSlides clears it.
    bool add(const Row& row, ReadError& error)
    {
        const auto fault = [&](ReadProblem problem, const char* column) {
            error.problem = problem;
            error.line = row.line;
            error.column = column;
            return false;
        };
        const auto integer = [&](int column) { return parseNumber<int>(row.fields[column]); };
        // A column or row of a frame: none lies outside one, and the
        // differences between them stay within an int.
        const auto coordinate = [&](int column) -> std::optional<int> {
            // With a limit of 65536 the values 0 to 65535 pass, so a difference of two lies
            // between -65535 and 65535.
            const std::optional<int> value = integer(column);
            if (!value || *value < 0 || *value >= kMaxFrameSide)
                return std::nullopt;
            return value;
        };

        const std::optional<int> slide = integer(c_.slide);
        if (!slide || *slide < 0 || *slide > kMaxSlideNumber)
            return fault(ReadProblem::BadNumber, "slide");
        PuntoTracciato p;
        const std::optional<int> frame = integer(c_.frame);
        if (!frame || *frame < 0)
            return fault(ReadProblem::BadNumber, "frame");
        const std::optional<int> x = coordinate(c_.x);
        if (!x)
            return fault(ReadProblem::BadNumber, "x");
        const std::optional<int> y = coordinate(c_.y);
        if (!y)
            return fault(ReadProblem::BadNumber, "y");
        const std::optional<int> left = coordinate(c_.limiteSx);
        if (!left)
            return fault(ReadProblem::BadNumber, "limiteSx");
        const std::optional<int> right = coordinate(c_.limiteDx);
        if (!right)
            return fault(ReadProblem::BadNumber, "limiteDx");
        const std::optional<float> relative = parseNumber<float>(row.fields[c_.distanzaRelativa]);
        if (!relative)
            return fault(ReadProblem::BadNumber, "distanzaRelativa");
        // The record as the run kept it; its relative position as written,
        // not worked out again.
        p.x = *x;
        p.y = *y;
        p.limiteSx = *left;
        p.limiteDx = *right;
        p.frameNum = *frame;
        // These two are not in the file but follow from its columns: x 110, limiteSx 100 and
        // limiteDx 140 give 10 and 40.
        p.erroreSx = *x - *left;
        p.dimensioneSasso = *right - *left;
        p.distanzaRelativa = *relative;

        // An empty time or angle stands for none.
        std::optional<double> time;
        std::optional<double> angle;
        if (c_.time >= 0 && !row.fields[c_.time].isEmpty()) {
            time = parseNumber<double>(row.fields[c_.time]);
            if (!time)
                return fault(ReadProblem::BadNumber, "time");
        }
        if (c_.angle >= 0 && !row.fields[c_.angle].isEmpty()) {
            angle = parseNumber<double>(row.fields[c_.angle]);
            if (!angle)
                return fault(ReadProblem::BadNumber, "angle");
        }

        // Both keep their empty values when the column is missing, so the comparison between a
        // slide's rows further down holds without a case of its own.
        QString source;
        QDateTime started;
        if (c_.source >= 0) {
            if (!isUtf8(row.fields[c_.source]))
                return fault(ReadProblem::NotUtf8, "source");
            source = QString::fromUtf8(row.fields[c_.source]);
        }
        if (c_.started >= 0 && !row.fields[c_.started].isEmpty()) {
            if (!isUtf8(row.fields[c_.started]))
                return fault(ReadProblem::NotUtf8, "started");
            // Text that is not an ISO date and time gives an invalid QDateTime, not an error,
            // hence the test after it.
            started = QDateTime::fromString(QString::fromUtf8(row.fields[c_.started]), Qt::ISODate);
            if (!started.isValid())
                return fault(ReadProblem::BadStart, "started");
        }
        RowSlideFields own;
        // A missing column and an empty field both leave the default, so a frames field of 0 reads
        // the same as an empty one. The rate below has to be above 0 when it is given.
        if (c_.frames >= 0 && !row.fields[c_.frames].isEmpty()) {
            const std::optional<int> frames = integer(c_.frames);
            if (!frames || *frames < 0)
                return fault(ReadProblem::BadNumber, "frames");
            own.frames = *frames;
        }
        if (c_.fps >= 0 && !row.fields[c_.fps].isEmpty()) {
            const std::optional<double> fps = parseNumber<double>(row.fields[c_.fps]);
            if (!fps || *fps <= 0)
                return fault(ReadProblem::BadNumber, "fps");
            own.fps = *fps;
        }
        // Pairs each text column with its name for the error and the member it fills, so that one
        // loop checks them all alike.
        const struct
        {
            int column;
            const char* name;
            QString* text;
        } texts[] = {{c_.name, "name", &own.name},
                     {c_.player, "player", &own.player},
                     {c_.shot, "shot", &own.shot},
                     {c_.comment, "comment", &own.comment}};
        for (const auto& t : texts) {
            if (t.column < 0)
                continue;
            if (!isUtf8(row.fields[t.column]))
                return fault(ReadProblem::NotUtf8, t.name);
            *t.text = QString::fromUtf8(row.fields[t.column]);
        }
        const struct
        {
            int column;
            const char* name;
            bool* flag;
        } flags[] = {{c_.hidden, "hidden", &own.hidden},
                     {c_.reference, "reference", &own.reference}};
        for (const auto& f : flags) {
            if (f.column < 0)
                continue;
            const QByteArray& value = row.fields[f.column];
            // An empty field counts as 0; any other text, such as "true", is a fault.
            if (value == "1")
                *f.flag = true;
            else if (!value.isEmpty() && value != "0")
                return fault(ReadProblem::BadFlag, f.name);
        }
        // -1 is kept for "not said", apart from a written 0, which is a known count.
        int dropped = -1;
        if (c_.dropped >= 0 && !row.fields[c_.dropped].isEmpty()) {
            const std::optional<int> value = integer(c_.dropped);
            if (!value || *value < 0)
                return fault(ReadProblem::BadNumber, "dropped");
            dropped = *value;
        }
        // Kept and compared as bytes, with no UTF-8 test, since a file name given by the system
        // may be in another encoding.
        const QByteArray& file = row.fields[c_.file];

        // A new slide, or the next row of the one being read.
        std::vector<ReadSlide>& slides = result_.slides;
        // Slide numbers 3, 3, 5, 3 on four rows: the first starts a slide, the second joins it,
        // the third starts another, and the last is refused because 3 has been seen and is no
        // longer at the back.
        if (slides.empty() || slides.back().slide != *slide) {
            if (seen_.contains(*slide))
                return fault(ReadProblem::SlideSplit, "slide");
            // Tested before the slide is added, so exactly kMaxReadSlides are accepted and the
            // next one is the fault.
            if (static_cast<int>(slides.size()) == kMaxReadSlides)
                return fault(ReadProblem::TooManySlides, "slide");
            seen_.insert(*slide);
            ReadSlide s;
            s.slide = *slide;
            s.file = file;
            s.source = source;
            s.started = started;
            s.dropped = dropped;
            s.line = row.line;
            s.frames = own.frames;
            s.fps = own.fps;
            s.name = own.name;
            s.player = own.player;
            s.shot = own.shot;
            s.comment = own.comment;
            s.hidden = own.hidden;
            s.reference = own.reference;
            slides.push_back(std::move(s));
        } else {
            // Holds the values of the slide's first row, against which each later row is compared.
            const ReadSlide& s = slides.back();
            if (s.file != file)
                return fault(ReadProblem::SlideChanges, "file");
            if (s.source != source)
                return fault(ReadProblem::SlideChanges, "source");
            // QDateTime compares moments: 18:00+01:00 equals 17:00+00:00. The offsets are compared
            // too, so that such a change of text is noticed.
            if (s.started != started || s.started.offsetFromUtc() != started.offsetFromUtc())
                return fault(ReadProblem::SlideChanges, "started");
            // The slide's own fields are the same on all its rows.
            const auto sameNumber = [](double a, double b) {
                // NaN never equals itself, so without this a slide with no rate would seem to
                // change on its second row.
                return a == b || (std::isnan(a) && std::isnan(b));
            };
            if (s.frames != own.frames)
                return fault(ReadProblem::SlideChanges, "frames");
            if (!sameNumber(s.fps, own.fps))
                return fault(ReadProblem::SlideChanges, "fps");
            if (s.name != own.name)
                return fault(ReadProblem::SlideChanges, "name");
            if (s.player != own.player)
                return fault(ReadProblem::SlideChanges, "player");
            if (s.shot != own.shot)
                return fault(ReadProblem::SlideChanges, "shot");
            if (s.comment != own.comment)
                return fault(ReadProblem::SlideChanges, "comment");
            if (s.hidden != own.hidden)
                return fault(ReadProblem::SlideChanges, "hidden");
            if (s.reference != own.reference)
                return fault(ReadProblem::SlideChanges, "reference");
            if (s.dropped != dropped)
                return fault(ReadProblem::SlideChanges, "dropped");
            // A time on every row of a slide, or on none.
            if (s.times.empty() != !time)
                return fault(ReadProblem::PartialColumn, "time");
        }
        // An angle only with a time; a timed row without one is a record
        // whose marker was not found in its frame.
        if (angle && !time)
            return fault(ReadProblem::PartialColumn, "angle");
        // Taken only now, because the push_back above may have moved the slides.
        ReadSlide& s = slides.back();
        s.records.push_back(p);
        if (time)
            s.times.push_back(*time);
        // A timed row without an angle still adds a NaN, which keeps angles in step with records
        // by index.
        if (c_.angle >= 0 && time)
            s.angles.push_back(angle ? *angle : std::numeric_limits<double>::quiet_NaN());
        return true;
    }

private:
    // Columns and result are held by reference and must outlive the builder.
    const Columns& c_;
    ReadResult& result_;
    // The numbers of the slides started so far, the current one included.
    QSet<int> seen_;
};

} // namespace

ReadResult readSlides(const QByteArray& text, const ReadProgress& progress)
{
    ReadResult result;
    RowReader reader(text);
    Row row;
    // False without an error means that the text holds nothing but empty lines, or nothing at all.
    if (!reader.next(row, result.error)) {
        if (result.ok()) {
            result.error.problem = ReadProblem::Empty;
            result.error.line = 1;
        }
        return result;
    }

    // The header: every column's place by its name.
    const int width = row.fields.size();
    QHash<QByteArray, int> places;
    for (int i = 0; i < width; ++i) {
        const QByteArray& name = row.fields[i];
        if (!isUtf8(name)) {
            // No column is named here, as the name itself is what cannot be read.
            result.error = {ReadProblem::NotUtf8, row.line, QByteArray(), 0, 0, QString()};
            return result;
        }
        // Holds for unknown columns too, and for two columns with empty names.
        if (places.contains(name)) {
            result.error = {ReadProblem::DuplicateColumn, row.line, name, 0, 0, QString()};
            return result;
        }
        places.insert(name, i);
    }
    for (const char* name : kRequired) {
        if (!places.contains(name)) {
            result.error = {ReadProblem::MissingColumn, row.line, name, 0, 0, QString()};
            return result;
        }
    }
    Columns c;
    c.slide = places.value("slide");
    c.file = places.value("file");
    c.frame = places.value("frame");
    c.x = places.value("x");
    c.y = places.value("y");
    c.limiteSx = places.value("limiteSx");
    c.limiteDx = places.value("limiteDx");
    c.distanzaRelativa = places.value("distanzaRelativa");
    // The -1 has to be given for the optional columns: the hash's own default is 0, which would
    // read the first column in their place.
    c.source = places.value("source", -1);
    c.started = places.value("started", -1);
    c.time = places.value("time", -1);
    c.angle = places.value("angle", -1);
    c.frames = places.value("frames", -1);
    c.fps = places.value("fps", -1);
    c.name = places.value("name", -1);
    c.player = places.value("player", -1);
    c.shot = places.value("shot", -1);
    c.comment = places.value("comment", -1);
    c.hidden = places.value("hidden", -1);
    c.reference = places.value("reference", -1);
    c.dropped = places.value("dropped", -1);
    result.hasSource = c.source >= 0;
    result.hasStarted = c.started >= 0;
    result.hasTime = c.time >= 0;
    result.hasAngle = c.angle >= 0;

    SlideBuilder builder(c, result);
    // Told every this many rows.
    constexpr int kRowsBetweenProgress = 4096;
    int rows = 0;
    // The loop ends alike at the end of the text and on a fault; result.error tells them apart
    // afterwards.
    while (reader.next(row, result.error)) {
        // Rows are counted only when there is someone to tell, and the header is not among them.
        // The first call comes at data row 4096, so a shorter file makes none.
        if (progress && ++rows % kRowsBetweenProgress == 0 &&
            !progress(reader.position(), text.size())) {
            result.error = {ReadProblem::Cancelled, row.line, QByteArray(), 0, 0, QString()};
            break;
        }
        // Must come before add, which would index past the end of a short row.
        if (row.fields.size() != width) {
            result.error = {ReadProblem::RaggedRow,
                            row.line,
                            QByteArray(),
                            width,
                            static_cast<int>(row.fields.size()),
                            QString()};
            break;
        }
        if (!builder.add(row, result.error))
            break;
    }
    // Nothing of a file at fault is kept. A slide without one angle has
    // none.
    if (!result.ok())
        result.slides.clear();
    // Angles NaN, NaN become an empty list, while NaN, 12.5 stays whole. An angle column with all
    // its fields empty thus reads like a file without one, though hasAngle stays true.
    for (ReadSlide& s : result.slides)
        if (std::all_of(s.angles.begin(), s.angles.end(), [](double a) { return std::isnan(a); }))
            s.angles.clear();
    return result;
}

ReadResult readSlideFile(const QString& path, const ReadProgress& progress)
{
    ReadResult result;
    // A folder, a device or a pipe is no file to read whole.
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        result.error.problem = ReadProblem::NotAFile;
        return result;
    }
    // A path that does not exist passes the test above and fails to open here, so it is reported
    // as Unreadable with the system's reason.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error.problem = ReadProblem::Unreadable;
        result.error.detail = file.errorString();
        return result;
    }
    if (file.size() > kMaxReadBytes) {
        result.error.problem = ReadProblem::TooLarge;
        return result;
    }
    const QByteArray text = file.readAll();
    // readAll returns what it could get and no status, so a reading that broke off shows only in
    // the file's error.
    if (file.error() != QFileDevice::NoError) {
        result.error.problem = ReadProblem::Unreadable;
        result.error.detail = file.errorString();
        return result;
    }
    // A file that grew while it was read.
    if (text.size() > kMaxReadBytes) {
        result.error.problem = ReadProblem::TooLarge;
        return result;
    }
    return readSlides(text, progress);
}

int countSlides(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > kMaxReadBytes || !file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    int start = 0;
    int column = -1;
    int slides = 0;
    // The number of the current run, compared as text. Rows numbered 1, 1, 2, 1 count as three,
    // although readSlides would refuse such a file.
    QByteArray last;
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        // Trimming also takes off the \r of a \r\n.
        const QByteArray line = text.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(',');
        if (column < 0) {
            QByteArray first = fields.value(0);
            // The mark would cling to the first name, so that one is compared without it and the
            // other names are searched as they are.
            if (first.startsWith("\xEF\xBB\xBF"))
                first = first.mid(3);
            column = first == "slide" ? 0 : fields.indexOf("slide");
            if (column < 0)
                return -1;
            continue;
        }
        // The columns before the slide's hold no comma in the files written
        // here (it comes first).
        const QByteArray number = fields.value(column);
        if (number != last) {
            ++slides;
            last = number;
        }
    }
    // The column is still unknown here only when the file held no line with text.
    return column < 0 ? -1 : slides;
}

} // namespace slidecsv
