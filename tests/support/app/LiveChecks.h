#pragma once

#include "SlideModel.h"
#include "StoneSequence.h"
#include "ToolCsv.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <vector>

// What the tests of live slides from a network camera check: which of the
// served pictures a recording holds, the recording measured again by
// sorvane-analyze against the slide's records, and a slide's figures
// against the stone's truth.
namespace livechecks {

// The pictures of a Matroska recording, each as its bytes.
std::vector<QByteArray> recordedPictures(const QString& path);
// Their numbers (pictureNumber; -1 for a picture without one).
std::vector<int> recordedNumbers(const QString& path);
// The pictures missing between the first and the last number: the frames a
// stream skipped or the window let go.
int missingNumbers(const std::vector<int>& numbers);

// sorvane-analyze's records of a video (tool: the built tool's path);
// false, with a warning, when it fails.
bool toolRecords(const QString& tool, const QString& video, QVector<toolcsv::CsvRow>& rows);
// Empty when the slide's records are the tool's, record by record (frame,
// marker, limits, relative position); otherwise the first difference.
QString sameRecords(const std::vector<PuntoTracciato>& records,
                    const QVector<toolcsv::CsvRow>& rows);

// Empty when the slide's figures are within the tolerances of the motion
// tests of the stone's truth (speed and turn rate within 1%, or within
// three of the standard uncertainties that the slide states, whichever is
// wider; direction of travel within 0.3 degrees; the way of turning; the
// turns within the turn rate's share of the truth's over the slide's
// records); otherwise what is off. Read times of a loaded machine scatter:
// the fit then states a wider uncertainty, which the truth must lie within.
QString figuresOff(const PlotSlide& slide, const fixtures::StoneTruth& truth);

} // namespace livechecks
