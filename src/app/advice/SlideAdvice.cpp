#include "SlideAdvice.h"

#include "AnalysisParameters.h"

#include <QLocale>
#include <QObject>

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
    return {locale.toString(hint.typicalArea, 'f', 0),
            locale.toString(static_cast<double>(hint.minArea), 'g', 4),
            locale.toString(static_cast<double>(hint.maxArea), 'g', 4),
            locale.toString(hint.suggestedScale, 'f', 1)};
}

} // namespace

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
    case MotionProblem::StoneCut:
        return QObject::tr("la stone è tagliata dal bordo dell'immagine in più del %1% dei punti")
            .arg(locale.toString(analysis::kMotionMaxCutShare * 100, 'f', 0));
    case MotionProblem::NoFit:
        return QObject::tr("nessun moto descrive i punti");
    case MotionProblem::TooLittleTurn:
        return QObject::tr("la stone ha girato di %1°, meno dei %2° necessari")
            .arg(locale.toString(std::fabs(motion.turned), 'f', 0))
            .arg(locale.toString(analysis::kMotionMinTurn, 'f', 0));
    case MotionProblem::NotRound:
        return QObject::tr("la stone non appare rotonda (scarto %1 px, rapporto altezza/larghezza "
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
