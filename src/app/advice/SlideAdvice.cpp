#include "SlideAdvice.h"

#include <QLocale>
#include <QObject>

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
