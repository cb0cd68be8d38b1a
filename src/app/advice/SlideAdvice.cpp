/*
 * Puts into words why a slide gave no points or no usable motion, and which settings to try. Each
 * message exists twice: translatable Italian for the window, with numbers in the default locale,
 * and plain English for the tool, with numbers in the C locale. The slide functions choose by the
 * failed step, hand the marker size case to the size advice, and fill the colour cases from one
 * table of ranges, comparing the seen values with the current and suggested settings. Nothing is
 * kept between calls, and an empty string means there is nothing to tell.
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

// Shared by both size messages, so they differ only in locale and wording. Areas seen are rounded
// to whole pixels; the limits keep four significant digits, so 12.3456 reads 12.35 in the C
// locale, and limits from 10000 up take an exponent.
HintNumbers hintNumbers(const MarkerSizeHint& hint, const QLocale& locale)
{
    return {locale.toString(hint.typicalArea, 'f', 0),
            locale.toString(static_cast<double>(hint.minArea), 'g', 4),
            locale.toString(static_cast<double>(hint.maxArea), 'g', 4),
            locale.toString(hint.suggestedScale, 'f', 1)};
}

} // namespace

// Does not test hint.applies: the wording depends on tooLarge alone, so a caller must check first
// that the hint applies.
QString markerSizeAdvice(const MarkerSizeHint& hint)
{
    const HintNumbers numbers = hintNumbers(hint, QLocale());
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
    // Each arg call fills the lowest marker still left, so the calls must stay in the order %1 to
    // %6 in both sentences.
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
    // The frame counts fill %1 and %2; the last call then fills %3 to %7 in one pass, with the
    // comparison words as %4.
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

// Returns a clause without a full stop, for the caller to place in its own text, or an empty
// string when the motion has no problem. The switch has no default, so a compiler can warn when a
// new problem is left out.
QString motionNote(const analysis::SlideMotion& motion)
{
    using analysis::MotionProblem;
    const QLocale locale;
    switch (motion.problem) {
    case MotionProblem::BadTimes:
        return QObject::tr("i frame non hanno tempi utilizzabili");
    case MotionProblem::TooFewRecords:
        return QObject::tr("meno di %1 punti lontani dal bordo dell'immagine")
            .arg(analysis::kMotionMinRecords);
    // The limit is a share of one and is shown as a percentage: 0.25 would read 25. The percent
    // sign after %1 stays in the text.
    case MotionProblem::StoneCut:
        return QObject::tr("la pietra è tagliata dal bordo dell'immagine in più del %1% dei punti")
            .arg(locale.toString(analysis::kMotionMaxCutShare * 100, 'f', 0));
    case MotionProblem::NoFit:
        return QObject::tr("nessun moto descrive i punti");
    // The sign of the turn is dropped, so -12.4 reads 12. Both angles are rounded to whole
    // degrees, so with a limit of 30 a turn of 29.6 would read as 30 too.
    case MotionProblem::TooLittleTurn:
        return QObject::tr("la pietra ha girato di %1°, meno dei %2° necessari")
            .arg(locale.toString(std::fabs(motion.turned), 'f', 0))
            .arg(locale.toString(analysis::kMotionMinTurn, 'f', 0));
    // Two decimals are kept because the ratio is told by its distance from 1, the value for a
    // circle.
    case MotionProblem::NotRound:
        return QObject::tr("la pietra non appare rotonda (scarto %1 px, rapporto altezza/larghezza "
                           "%2): la camera guarda il ghiaccio dall'alto?")
            .arg(locale.toString(motion.rmsResidual, 'f', 2))
            .arg(locale.toString(motion.squash, 'f', 2));
    case MotionProblem::Uncertain:
        return QObject::tr("velocità o rotazione incerte: slide troppo breve o con pochi punti");
    case MotionProblem::None:
        break;
    }
    return QString();
}

// Must cover the same problems as motionNote, case by case; a problem added to one only would come
// out empty in the other.
QString motionNoteForTool(const analysis::SlideMotion& motion)
{
    using analysis::MotionProblem;
    const QLocale c = QLocale::c();
    switch (motion.problem) {
    case MotionProblem::BadTimes:
        return QStringLiteral("the frames have no usable times");
    case MotionProblem::TooFewRecords:
        return QStringLiteral("fewer than %1 records clear of the picture's edge")
            .arg(analysis::kMotionMinRecords);
    case MotionProblem::StoneCut:
        return QStringLiteral("the stone was cut by the picture's edge in more than %1% of the "
                              "records")
            .arg(c.toString(analysis::kMotionMaxCutShare * 100, 'f', 0));
    case MotionProblem::NoFit:
        return QStringLiteral("no motion fits the records");
    case MotionProblem::TooLittleTurn:
        return QStringLiteral("the stone turned %1 degrees, less than the %2 needed")
            .arg(c.toString(std::fabs(motion.turned), 'f', 0),
                 c.toString(analysis::kMotionMinTurn, 'f', 0));
    case MotionProblem::NotRound:
        return QStringLiteral("the stone does not look round (residual %1 px, height over width "
                              "%2): does the camera look straight down?")
            .arg(c.toString(motion.rmsResidual, 'f', 2), c.toString(motion.squash, 'f', 2));
    case MotionProblem::Uncertain:
        return QStringLiteral("speed or turn rate uncertain: a short slide or few records");
    case MotionProblem::None:
        break;
    }
    return QString();
}

namespace {

// One colour range of the settings: its option and key stem for the tool,
// its name for the window.
struct RangeField
{
    // A pointer to member, so one entry reads the same range from both the current and the
    // suggested settings.
    analysis::Range analysis::AnalysisSettings::*range;
    const char* option;
    const char* windowName;
    bool marker;
};

// The order matters: hue, lightness, saturation, first for the marker and then for the stone.
// seenValue, told and the plane names all take the plane from the index modulo 3. The window names
// are only marked for translation here; windowTry translates them when it runs.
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
    // Field 4, for example, is not a marker field and 4 % 3 is 1, so it gives the stone's
    // lightness.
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

// Both ends belong to the range. A range with low above high holds no value, so it is not read as
// wrapping round.
bool inside(int value, const analysis::Range& range)
{
    return value >= range.low && value <= range.high;
}

// Whether a field's seen value is told: lightness always when measured
// (marker or stone), hue and saturation when outside the range or when the
// range is to change.
bool told(const SlideDiagnosis& d, std::size_t field)
{
    const RangeField& f = kRangeFields[field];
    const int value = seenValue(d, field);
    // A negative value stands for a plane that was not measured, so it is left out of the text.
    if (value < 0)
        return false;
    // With a range of 90 to 130 that stays as it is, a hue of 100 is left out and a hue of 140 is
    // told.
    return field % 3 == 1 || !inside(value, d.current.*f.range) ||
           d.current.*f.range != d.suggested.*f.range;
}

// Uses a plain hyphen, because toolTry prints this text as an option's value; windowRange has a
// dash for reading only.
QString toolRange(const analysis::Range& r)
{
    return QStringLiteral("%1-%2").arg(r.low).arg(r.high);
}

QString windowRange(const analysis::Range& r)
{
    return QStringLiteral("%1–%2").arg(r.low).arg(r.high);
}

// "lightness 72 (range 80-180), saturation ..." for the marker's or the
// stone's fields.
QString toolSeen(const SlideDiagnosis& d, bool marker)
{
    static const char* const kPlanes[] = {"hue", "lightness", "saturation"};
    QStringList parts;
    // Passing true takes fields 0 to 2, false fields 3 to 5. The result is empty when none of the
    // three is told.
    for (std::size_t i = 0; i < std::size(kRangeFields); ++i)
        if (kRangeFields[i].marker == marker && told(d, i))
            parts << QStringLiteral("%1 %2 (range %3)")
                         .arg(QLatin1String(kPlanes[i % 3]))
                         .arg(seenValue(d, i))
                         .arg(toolRange(d.current.*kRangeFields[i].range));
    return parts.join(QStringLiteral(", "));
}

// Selects the same fields as toolSeen, but translates the plane names on each call, so they follow
// the translator installed at that time.
QString windowSeen(const SlideDiagnosis& d, bool marker)
{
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
    QStringList parts;
    // Ranges that stay the same are skipped, so the options name only what has to change; with no
    // change the result is empty.
    for (const RangeField& f : kRangeFields)
        if (d.current.*f.range != d.suggested.*f.range)
            parts << QStringLiteral("--%1 %2")
                         .arg(QLatin1String(f.option))
                         .arg(toolRange(d.suggested.*f.range));
    return parts.join(QLatin1Char(' '));
}

// The window's counterpart of toolTry: it gives the translated names in place of options,
// separated by commas.
QString windowTry(const SlideDiagnosis& d)
{
    QStringList parts;
    for (const RangeField& f : kRangeFields)
        if (d.current.*f.range != d.suggested.*f.range)
            parts << QStringLiteral("%1 %2")
                         .arg(QObject::tr(f.windowName))
                         .arg(windowRange(d.suggested.*f.range));
    return parts.join(QStringLiteral(", "));
}

} // namespace

// hint is used only when the step is MarkerSize; the other messages come from the diagnosis alone.
QString slideAdvice(const SlideDiagnosis& d, const MarkerSizeHint& hint)
{
    // Starts with a space and is empty without a suggestion, so it can be appended to a finished
    // sentence without a test.
    const QString tryText =
        d.hasSuggestion()
            ? QObject::tr(" Provare in File → Impostazioni analisi…: %1.").arg(windowTry(d))
            : QString();
    switch (d.step) {
    case FailedStep::None:
        return QString();
    case FailedStep::MarkerSize:
        return markerSizeAdvice(hint);
    case FailedStep::NoMarker:
        // With no marker colour measured there is nothing to compare, so only the frame count is
        // told and tryText is left out.
        if (!d.marker.measured())
            return QObject::tr("Nessun marcatore trovato in %1 frame").arg(d.framesFed);
        // The arg calls bind before the plus signs, so they fill only this first sentence; the
        // stone's text and the suggestion are joined on afterwards, already complete.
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
    // The braces are needed: text is initialised here, and the jump to a later case may not cross
    // that. The stone comes before the marker, as its edges are what was not found.
    case FailedStep::NoStoneEdges: {
        QString text = QObject::tr("Nessun punto tenuto: marcatore trovato in %1 frame su %2, ma "
                                   "nessun bordo della pietra sulla sua riga in %3 frame.")
                           .arg(d.markerFrames)
                           .arg(d.framesFed)
                           .arg(d.edgelessFrames);
        if (d.stone.measured())
            text += QObject::tr(" Accanto al marcatore, la pietra: %1.").arg(windowSeen(d, false));
        if (d.marker.measured())
            text += QObject::tr(" Il marcatore: %1.").arg(windowSeen(d, true));
        return text + tryText;
    }
    // Leaves the switch for the general sentence below, which gives the total of frames and the
    // width up to which a stone counts as too narrow.
    case FailedStep::Rejected:
        break;
    }
    return QObject::tr("Nessun punto tenuto su %1 frame: ogni marcatore è stato scartato o la "
                       "pietra era larga %2 pixel o meno")
        .arg(d.framesFed)
        .arg(analysis::kNarrowestStone);
}

// Takes the same branches as slideAdvice and must be changed along with it. The parts are joined
// by semicolons and a colon into one line without a closing full stop.
QString slideAdviceForTool(const SlideDiagnosis& d, const MarkerSizeHint& hint)
{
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
        // The total of frames comes first here and the marker's frames second, the reverse of the
        // window's sentence, so the arg calls are in a different order.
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
    return QStringLiteral("no record kept of %1 frames: every marker was rejected or its stone "
                          "was %2 pixels wide or less")
        .arg(d.framesFed)
        .arg(analysis::kNarrowestStone);
}
