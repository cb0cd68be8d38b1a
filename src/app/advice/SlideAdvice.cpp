/*
 * Turns the figures of an analysed slide into sentences that tell the user what went wrong and
 * what to try. Each kind of advice comes in two forms: a translatable Italian one with numbers in
 * the default locale for the window, and an English one with C-locale numbers for the tool. The
 * public functions pick a sentence by the problem or failed step, and the helpers supply formatted
 * numbers, caveats and colour ranges. The colour helpers all walk one table, kRangeFields, whose
 * order they rely on. No function keeps state between calls, so the order of calls does not
 * matter.
 */
#include "SlideAdvice.h"

#include "AnalysisParameters.h"

#include <QLocale>
#include <QObject>
#include <QStringList>

#include <iterator>

#include <cmath>

namespace {

// The hint's measures as the advice shows them.
struct HintNumbers
{
    QString typicalArea;
    QString minArea;
    QString maxArea;
    QString suggestedScale;
};

HintNumbers hintNumbers(const MarkerSizeHint& hint, const QLocale& locale)
{
    // The order follows the fields of HintNumbers, since this is aggregate initialisation of four
    // strings. The typical area is rounded to a whole number, while 'g' with 4 keeps up to four
    // significant digits and adds no zeros: in the C locale a bound of 37.5 reads 37.5 and one of
    // 150 reads 150.
    return {locale.toString(hint.typicalArea, 'f', 0),
            locale.toString(static_cast<double>(hint.minArea), 'g', 4),
            locale.toString(static_cast<double>(hint.maxArea), 'g', 4),
            locale.toString(hint.suggestedScale, 'f', 1)};
}

} // namespace

QString markerSizeAdvice(const MarkerSizeHint& hint)
{
    // A default-constructed QLocale is the application's default locale, so the decimal separator
    // is the one the user expects.
    const HintNumbers numbers = hintNumbers(hint, QLocale());
    // Both texts number their placeholders alike, so the one chain of arg calls below fills
    // either. A translation has to keep %1 to %6 with the same meanings.
    const QString text =
        hint.tooLarge
            ? QObject::tr("Nessun punto tenuto: in %1 frame su %2 c'erano macchie del colore del "
                          "marcatore di circa %3 px², più grandi dell'intervallo ammesso (%4–%5 "
                          "px²). Provare la scala del marcatore %6 in File → Impostazioni "
                          "analisi…")
            : QObject::tr("Nessun punto tenuto: in %1 frame su %2 c'erano macchie del colore del "
                          "marcatore di circa %3 px², più piccole dell'intervallo ammesso (%4–%5 "
                          "px²). Provare la scala del marcatore %6 in File → Impostazioni "
                          "analisi…");
    return text.arg(hint.frames)
        .arg(hint.framesFed)
        .arg(numbers.typicalArea)
        .arg(numbers.minArea)
        .arg(numbers.maxArea)
        .arg(numbers.suggestedScale);
}

QString markerSizeAdviceForTool(const MarkerSizeHint& hint)
{
    // The C locale writes the numbers as QString::number does.
    const HintNumbers numbers = hintNumbers(hint, QLocale::c());
    // The two single arg calls take %1 and %2; the last call then fills %3 to %7 in one pass, its
    // five strings in placeholder order. The words for larger or smaller are the %4 between the
    // typical area and the accepted bounds.
    return QStringLiteral("no record kept, but %1 of %2 frames showed blobs of the marker's colour "
                          "of about %3 square pixels, %4 the accepted %5 to %6: try "
                          "--marker-scale %7 (markerScale in the [analysis] group of a "
                          "--settings file)")
        .arg(hint.frames)
        .arg(hint.framesFed)
        .arg(numbers.typicalArea,
             hint.tooLarge ? QStringLiteral("larger than") : QStringLiteral("smaller than"),
             numbers.minArea, numbers.maxArea, numbers.suggestedScale);
}

namespace {

// The caveats' texts, in the order the figures go: times, camera, speed,
// turn. Joined with "; ".
QStringList caveatNotes(const analysis::MotionCaveats& c, const QLocale& locale,
                        const analysis::SlideMotion& motion)
{
    // Several caveats can hold at once, so each flag has its own test and adds its own note. With
    // no flag set the list stays empty, and the joined text is empty as well.
    QStringList notes;
    if (c.nominalTimes)
        notes << QObject::tr("il video non ha tempi dei frame: contati a %1 fps")
                     .arg(locale.toString(c.nominalFps, 'f', 2));
    if (c.readBehind)
        notes << QObject::tr("il computer leggeva la camera in ritardo: i tempi sono quelli "
                             "della lettura, velocità e rotazione possono risultare più basse "
                             "del vero");
    if (c.tiltUnknown)
        notes << QObject::tr("l'angolo della camera non si può misurare su questa slide: cifre "
                             "per una camera che guarda dall'alto");
    if (c.stoppedInView)
        notes << QObject::tr("la pietra si è fermata nell'immagine: cifre fino all'arresto");
    // The caveats hold only the flag here; the size of the error comes from the motion. A
    // speedError of 0.034 reads ±0.03 m/s.
    if (c.speedUncertain)
        notes << QObject::tr("velocità incerta (±%1 m/s)")
                     .arg(locale.toString(motion.speedError, 'f', 2));
    if (c.slowingUncertain)
        notes << QObject::tr("rallentamento incerto (±%1 m/s²)")
                     .arg(locale.toString(motion.decelerationError, 'f', 2));
    // Turn rates are told in whole degrees per second, unlike the two decimals of speed and
    // slowing: an error of 12.4 reads ±12°/s.
    if (c.turnUncertain)
        notes << QObject::tr("rotazione incerta (±%1°/s)")
                     .arg(locale.toString(motion.turnRateError, 'f', 0));
    return notes;
}

QStringList caveatNotesForTool(const analysis::MotionCaveats& c, const QLocale& locale,
                               const analysis::SlideMotion& motion)
{
    // These texts keep to ASCII, with +- for ± and m/s2 for m/s², so they print the same whatever
    // the terminal's encoding. They are not passed through tr and stay English in every language.
    QStringList notes;
    if (c.nominalTimes)
        notes << QStringLiteral("the video has no frame times: counted at %1 fps")
                     .arg(locale.toString(c.nominalFps, 'f', 2));
    if (c.tiltUnknown)
        notes << QStringLiteral("the camera's angle cannot be measured on this slide: figures "
                                "for a camera looking straight down");
    if (c.stoppedInView)
        notes << QStringLiteral("the stone stopped in the picture: figures up to its stop");
    if (c.speedUncertain)
        notes << QStringLiteral("speed uncertain (+-%1 m/s)")
                     .arg(locale.toString(motion.speedError, 'f', 2));
    if (c.slowingUncertain)
        notes << QStringLiteral("slowing uncertain (+-%1 m/s2)")
                     .arg(locale.toString(motion.decelerationError, 'f', 2));
    if (c.turnUncertain)
        notes << QStringLiteral("turn rate uncertain (+-%1 deg/s)")
                     .arg(locale.toString(motion.turnRateError, 'f', 0));
    return notes;
}

} // namespace

// A problem takes precedence over the caveats: each one returns its own sentence at once, and the
// caveats are read only when the problem is None. An empty result therefore means neither a
// problem nor a caveat that has a text.
QString motionNote(const analysis::SlideMotion& motion)
{
    using analysis::MotionProblem;
    const QLocale locale;
    switch (motion.problem) {
    case MotionProblem::BadTimes:
        return QObject::tr("i frame non hanno tempi utilizzabili");
    case MotionProblem::TooFewRecords:
        return QObject::tr("meno di %1 punti con il marker trovato lontano dal bordo dell'immagine")
            .arg(analysis::kMotionMinRecords);
    case MotionProblem::StoneCut:
        // The limit is a share of 1, so it is multiplied by 100 for display: 0.25 would read 25%.
        // The percent sign after %1 needs no doubling, because QString::arg replaces only a
        // percent sign followed by a digit.
        return QObject::tr("la pietra è tagliata dal bordo dell'immagine in più del %1% dei punti")
            .arg(locale.toString(analysis::kMotionMaxCutShare * 100, 'f', 0));
    case MotionProblem::NoFit:
        return QObject::tr("il calcolo del moto non arriva a una soluzione");
    case MotionProblem::TooLittleTurn:
        // The turn can be negative, and only its amount matters in this sentence: -40 reads 40°.
        return QObject::tr("la pietra ha girato di %1°, meno dei %2° necessari")
            .arg(locale.toString(std::fabs(motion.turned), 'f', 0))
            .arg(locale.toString(analysis::kMotionMinTurn, 'f', 0));
    case MotionProblem::Ambiguous:
        return QObject::tr("i punti si spiegano altrettanto bene con una rotazione nel verso "
                           "opposto: troppo pochi punti o un arco troppo breve");
    case MotionProblem::SizeChanges:
        // The size change is a fraction as well: 0.12 reads 12%.
        return QObject::tr("la pietra cambia dimensione lungo il percorso (%1%): la camera vede il "
                           "ghiaccio in prospettiva; va messa più in alto, guardando dall'alto")
            .arg(locale.toString(motion.sizeChange * 100, 'f', 0));
    case MotionProblem::Stopped:
        return QObject::tr("la pietra si è fermata nell'immagine e restano troppo pochi punti "
                           "del suo moto");
    case MotionProblem::NotRound:
        return QObject::tr("i punti non seguono il moto di una pietra (scarto %1 px): marker o "
                           "bordi trovati male?")
            .arg(locale.toString(motion.rmsResidual, 'f', 2));
    case MotionProblem::Uncertain:
        // This is the problem, not the speedUncertain and turnUncertain caveats: it gives both
        // errors in one sentence and returns before any caveat is added.
        return QObject::tr("velocità e rotazione incerte (±%1 m/s, ±%2°/s): slide troppo breve o "
                           "con pochi punti")
            .arg(locale.toString(motion.speedError, 'f', 2),
                 locale.toString(motion.turnRateError, 'f', 0));
    // None leaves the switch for the caveats below. As there is no default label, a compiler can
    // warn when MotionProblem gains a value without a case; such a value would otherwise be
    // reported as if there were no problem.
    case MotionProblem::None:
        break;
    }
    return caveatNotes(motion.caveats, locale, motion).join(QStringLiteral("; "));
}

QString motionNoteForTool(const analysis::SlideMotion& motion)
{
    using analysis::MotionProblem;
    // The C locale writes a decimal point and no group separators on every system, so scripts that
    // read the tool's output see one number format. The same locale goes on to the caveats.
    const QLocale c = QLocale::c();
    switch (motion.problem) {
    case MotionProblem::BadTimes:
        return QStringLiteral("the frames have no usable times");
    case MotionProblem::TooFewRecords:
        return QStringLiteral("fewer than %1 records with their marker found clear of the "
                              "picture's edge")
            .arg(analysis::kMotionMinRecords);
    case MotionProblem::StoneCut:
        // The share is scaled to a percentage as in motionNote; the two functions have to change
        // together when a limit's unit changes.
        return QStringLiteral("the stone was cut by the picture's edge in more than %1% of the "
                              "records")
            .arg(c.toString(analysis::kMotionMaxCutShare * 100, 'f', 0));
    case MotionProblem::NoFit:
        return QStringLiteral("the motion fit did not converge");
    case MotionProblem::TooLittleTurn:
        return QStringLiteral("the stone turned %1 degrees, less than the %2 needed")
            .arg(c.toString(std::fabs(motion.turned), 'f', 0),
                 c.toString(analysis::kMotionMinTurn, 'f', 0));
    case MotionProblem::Ambiguous:
        return QStringLiteral("the records fit a turn the other way about as well: too few "
                              "records or too short an arc");
    case MotionProblem::SizeChanges:
        return QStringLiteral("the stone's size changes along its path (%1%): the camera sees the "
                              "ice in perspective; set it higher, looking straight down")
            .arg(c.toString(motion.sizeChange * 100, 'f', 0));
    case MotionProblem::Stopped:
        return QStringLiteral("the stone stopped in the picture, leaving too few records of its "
                              "motion");
    case MotionProblem::NotRound:
        return QStringLiteral("the records do not follow a stone's motion (residual %1 px): "
                              "markers or edges found wrongly?")
            .arg(c.toString(motion.rmsResidual, 'f', 2));
    case MotionProblem::Uncertain:
        return QStringLiteral("speed and turn rate uncertain (+-%1 m/s, +-%2 deg/s): a short "
                              "slide or few records")
            .arg(c.toString(motion.speedError, 'f', 2), c.toString(motion.turnRateError, 'f', 0));
    case MotionProblem::None:
        // Only here do the caveats count, as in motionNote.
        break;
    }
    return caveatNotesForTool(motion.caveats, c, motion).join(QStringLiteral("; "));
}

namespace {

// One colour range of the settings: its option and key stem for the tool,
// its name for the window.
struct RangeField
{
    // A pointer to member, not a value: the same row reads its range from the current settings and
    // from the suggested ones, as d.current.*f.range and d.suggested.*f.range.
    analysis::Range analysis::AnalysisSettings::*range;
    // Kept without the leading dashes, which toolTry adds.
    const char* option;
    // The Italian source text, only marked for translation here; windowTry translates it when the
    // advice is built.
    const char* windowName;
    // True for the marker's colour, false for the stone's; it chooses which SeenColour of the
    // diagnosis belongs to the row.
    bool marker;
};

// Each group of three rows must stay in the order hue, lightness, saturation, because seenValue,
// told and the plane names take the plane from the row's index modulo 3. A row inserted out of
// step would pair a range with another plane's value and name. The "QObject" context has to match
// the QObject::tr calls that look the names up.
const RangeField kRangeFields[] = {
    {&analysis::AnalysisSettings::markerHue, "marker-hue",
     QT_TRANSLATE_NOOP("QObject", "tonalità del marcatore"), true},
    {&analysis::AnalysisSettings::markerLightness, "marker-lightness",
     QT_TRANSLATE_NOOP("QObject", "luminosità del marcatore"), true},
    {&analysis::AnalysisSettings::markerSaturation, "marker-saturation",
     QT_TRANSLATE_NOOP("QObject", "saturazione del marcatore"), true},
    {&analysis::AnalysisSettings::stoneHue, "stone-hue",
     QT_TRANSLATE_NOOP("QObject", "tonalità della pietra"), false},
    {&analysis::AnalysisSettings::stoneLightness, "stone-lightness",
     QT_TRANSLATE_NOOP("QObject", "luminosità della pietra"), false},
    {&analysis::AnalysisSettings::stoneSaturation, "stone-saturation",
     QT_TRANSLATE_NOOP("QObject", "saturazione della pietra"), false},
};

// The planes of a colour seen, in the order of the fields.
int seenValue(const SlideDiagnosis& d, std::size_t field)
{
    // The row gives marker or stone, the index gives the plane. Field 4, for example, is
    // stone-lightness: its marker flag is false and 4 % 3 is 1, so the result is
    // d.stone.lightness.
    const SeenColour& c = kRangeFields[field].marker ? d.marker : d.stone;
    switch (field % 3) {
    case 0:
        return c.hue;
    case 1:
        return c.lightness;
    default:
        return c.saturation;
    }
}

bool inside(int value, const analysis::Range& range)
{
    // Both ends belong to the range: 80 and 180 are inside 80-180, 79 and 181 are not.
    return value >= range.low && value <= range.high;
}

// Whether a field's seen value is told: lightness always when measured
// (marker or stone), hue and saturation when outside the range or when the
// range is to change.
bool told(const SlideDiagnosis& d, std::size_t field)
{
    const RangeField& f = kRangeFields[field];
    const int value = seenValue(d, field);
    // A negative value means that the plane has no measurement, so there is nothing to show, even
    // when its range is to change.
    if (value < 0)
        return false;
    // A hue of 100 with a current range of 90-130 is left out while the suggestion is also 90-130,
    // but told once the suggestion is 85-130, so that the reader sees the value behind the change.
    // The index test stands for lightness.
    return field % 3 == 1 || !inside(value, d.current.*f.range) ||
           d.current.*f.range != d.suggested.*f.range;
}

QString toolRange(const analysis::Range& r)
{
    // A plain hyphen, because toolTry puts this text after an option that the user may copy to the
    // command line.
    return QStringLiteral("%1-%2").arg(r.low).arg(r.high);
}

QString windowRange(const analysis::Range& r)
{
    // An en dash, as this form is only for reading in the window.
    return QStringLiteral("%1–%2").arg(r.low).arg(r.high);
}

// "lightness 72 (range 80-180), saturation ..." for the marker's or the
// stone's fields.
QString toolSeen(const SlideDiagnosis& d, bool marker)
{
    static const char* const kPlanes[] = {"hue", "lightness", "saturation"};
    QStringList parts;
    // The loop counts by index because told and seenValue need the row's position. The marker test
    // keeps three of the six rows, so the parts come out as hue, lightness, saturation.
    for (std::size_t i = 0; i < std::size(kRangeFields); ++i)
        if (kRangeFields[i].marker == marker && told(d, i))
            parts << QStringLiteral("%1 %2 (range %3)")
                         .arg(QLatin1String(kPlanes[i % 3]))
                         .arg(seenValue(d, i))
                         .arg(toolRange(d.current.*kRangeFields[i].range));
    return parts.join(QStringLiteral(", "));
}

QString windowSeen(const SlideDiagnosis& d, bool marker)
{
    // The array is static and holds only the source texts; QObject::tr in the loop translates them
    // at each call, so the names follow the translator installed at that time.
    static const char* const kPlanes[] = {QT_TRANSLATE_NOOP("QObject", "tonalità"),
                                          QT_TRANSLATE_NOOP("QObject", "luminosità"),
                                          QT_TRANSLATE_NOOP("QObject", "saturazione")};
    QStringList parts;
    for (std::size_t i = 0; i < std::size(kRangeFields); ++i)
        if (kRangeFields[i].marker == marker && told(d, i))
            parts << QObject::tr("%1 %2 (intervallo %3)")
                         .arg(QObject::tr(kPlanes[i % 3]))
                         .arg(seenValue(d, i))
                         .arg(windowRange(d.current.*kRangeFields[i].range));
    return parts.join(QStringLiteral(", "));
}

// The options that set the suggested ranges: "--stone-lightness 2-90 ...".
QString toolTry(const SlideDiagnosis& d)
{
    // Ranges whose suggestion equals the current one are left out, so the user is told to change
    // only what differs. Equal settings would give an empty text, which is why the caller asks
    // hasSuggestion first.
    QStringList parts;
    for (const RangeField& f : kRangeFields)
        if (d.current.*f.range != d.suggested.*f.range)
            parts << QStringLiteral("--%1 %2")
                         .arg(QLatin1String(f.option))
                         .arg(toolRange(d.suggested.*f.range));
    return parts.join(QLatin1Char(' '));
}

QString windowTry(const SlideDiagnosis& d)
{
    // Picks the same rows as toolTry, but names each by its translated windowName and separates
    // them with commas, as they are settings to find in a dialog.
    QStringList parts;
    for (const RangeField& f : kRangeFields)
        if (d.current.*f.range != d.suggested.*f.range)
            parts << QStringLiteral("%1 %2")
                         .arg(QObject::tr(f.windowName))
                         .arg(windowRange(d.suggested.*f.range));
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString slideAdvice(const SlideDiagnosis& d, const MarkerSizeHint& hint)
{
    // Built before the switch because two steps append it. It begins with a space since it follows
    // a finished sentence, and it is empty without a suggestion, so it can be appended
    // unconditionally.
    const QString tryText =
        d.hasSuggestion()
            ? QObject::tr(" Provare in File → Impostazioni analisi…: %1.").arg(windowTry(d))
            : QString();
    switch (d.step) {
    case FailedStep::None:
        return QString();
    case FailedStep::MarkerSize:
        // The only step that uses the hint; the others draw on the diagnosis alone.
        return markerSizeAdvice(hint);
    case FailedStep::NoMarker:
        // With no colour measured for the marker there is nothing to compare with its ranges, so
        // the answer is the frame count alone, without the suggestion.
        if (!d.marker.measured())
            return QObject::tr("Nessun marcatore trovato in %1 frame").arg(d.framesFed);
        // The seen colours go in last, so no later arg call searches their text for placeholders.
        // The brackets around the conditional are needed because + binds more tightly than ?:, and
        // without them the whole sentence would become part of the condition.
        return QObject::tr("Nessun marcatore trovato in %1 frame, ma in %2 dei %3 frame esaminati "
                           "c'era una macchia della sua misura appena fuori dai suoi colori: %4.")
                   .arg(d.framesFed)
                   .arg(d.blobFrames)
                   .arg(d.probedFrames)
                   .arg(windowSeen(d, true)) +
               (d.stone.measured()
                    ? QObject::tr(" Accanto, la pietra: %1.").arg(windowSeen(d, false))
                    : QString()) +
               tryText;
    case FailedStep::NoStoneEdges: {
        QString text = QObject::tr("Nessun punto tenuto: marcatore trovato in %1 frame su %2, ma "
                                   "nessun bordo della pietra sulla sua riga in %3 frame.")
                           .arg(d.markerFrames)
                           .arg(d.framesFed)
                           .arg(d.edgelessFrames);
        // The stone comes before the marker here, the reverse of the NoMarker case, because at
        // this step the missing edges are the stone's. Either part is dropped when its colour was
        // not measured.
        if (d.stone.measured())
            text += QObject::tr(" Accanto al marcatore, la pietra: %1.").arg(windowSeen(d, false));
        if (d.marker.measured())
            text += QObject::tr(" Il marcatore: %1.").arg(windowSeen(d, true));
        return text + tryText;
    }
    // Rejected shares the closing text with any value that has no case above, so the function
    // returns a sentence on every path.
    case FailedStep::Rejected:
        break;
    }
    return QObject::tr("Nessun punto tenuto su %1 frame: ogni marcatore è stato scartato o la "
                       "pietra era larga %2 pixel o meno")
        .arg(d.framesFed)
        .arg(analysis::kNarrowestStone);
}

QString slideAdviceForTool(const SlideDiagnosis& d, const MarkerSizeHint& hint)
{
    // Begins with a colon because the tool's advice is one running clause without a full stop,
    // where the window's starts a new sentence.
    const QString tryText = d.hasSuggestion()
                                ? QStringLiteral(": try %1 (or the same ranges in the [analysis] "
                                                 "group of a --settings file)")
                                      .arg(toolTry(d))
                                : QString();
    switch (d.step) {
    case FailedStep::None:
        return QString();
    case FailedStep::MarkerSize:
        return markerSizeAdviceForTool(hint);
    case FailedStep::NoMarker:
        if (!d.marker.measured())
            return QStringLiteral("no marker found in %1 frames").arg(d.framesFed);
        // The parts are joined with semicolons to keep the message on one line. As in slideAdvice,
        // the conditional needs its brackets.
        return QStringLiteral("no marker found in %1 frames, but %2 of the %3 frames searched "
                              "showed a blob of its size just outside its colours: %4")
                   .arg(d.framesFed)
                   .arg(d.blobFrames)
                   .arg(d.probedFrames)
                   .arg(toolSeen(d, true)) +
               (d.stone.measured()
                    ? QStringLiteral("; the stone beside it: %1").arg(toolSeen(d, false))
                    : QString()) +
               tryText;
    case FailedStep::NoStoneEdges: {
        // Here %1 is the frames fed and %2 the frames with a marker, the other way round from the
        // window's text, so the arg calls cannot be copied from one function to the other.
        QString text = QStringLiteral("no record kept of %1 frames: a marker was found in %2 "
                                      "frames, but no stone edges on its row in %3 frames")
                           .arg(d.framesFed)
                           .arg(d.markerFrames)
                           .arg(d.edgelessFrames);
        if (d.stone.measured())
            text += QStringLiteral("; the stone beside the marker: %1").arg(toolSeen(d, false));
        if (d.marker.measured())
            text += QStringLiteral("; the marker: %1").arg(toolSeen(d, true));
        return text + tryText;
    }
    case FailedStep::Rejected:
        break;
    }
    // Reached through Rejected, as in slideAdvice; the tool gets no suggestion here, since this
    // text does not append tryText.
    return QStringLiteral("no record kept of %1 frames: every marker was rejected or its stone "
                          "was %2 pixels wide or less")
        .arg(d.framesFed)
        .arg(analysis::kNarrowestStone);
}
