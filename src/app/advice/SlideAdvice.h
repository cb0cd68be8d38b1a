#pragma once

#include "SlideMotion.h"
#include "SlideTracker.h"

#include <QString>

// The advice for a slide that kept no record, in two wordings: the window's
// (through tr(), numbers in the user's locale, pointing to the analysis
// settings dialog) and sorvane-analyze's (English, numbers in the C locale,
// pointing to its options). Both give the same numbers.

// Marker-coloured blobs of the wrong size were seen (MarkerSizeHint): the
// marker scale that would find them.
QString markerSizeAdvice(const MarkerSizeHint& hint);
QString markerSizeAdviceForTool(const MarkerSizeHint& hint);

// Why a slide's motion has no figures (SlideMotion::problem, not None), with
// the limit that was not met; or, with figures, what they rest on that the
// user should know (SlideMotion::caveats), empty when nothing. The tool's
// wording is also the note of the summary files, whoever writes them.
QString motionNote(const analysis::SlideMotion& motion);
QString motionNoteForTool(const analysis::SlideMotion& motion);
// Which step failed when a slide kept no record (SlideDiagnosis): no marker
// seen, markers of the wrong size (the advice above, from hint), or markers
// without stone edges on their row; with the colours seen where they lie
// outside their ranges, and the ranges to try. Empty when records were kept.
QString slideAdvice(const SlideDiagnosis& diagnosis, const MarkerSizeHint& hint);
QString slideAdviceForTool(const SlideDiagnosis& diagnosis, const MarkerSizeHint& hint);
