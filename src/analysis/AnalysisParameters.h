#pragma once

// Every tuning value of the frame analysis, named once. The analysis, its
// colour table and the tests' slide generators read them from here.
//
// Colour ranges are inclusive bounds on OpenCV's 8-bit HLS of the eroded
// frame: hue 0..180 (degrees / 2), lightness and saturation 0..255.

namespace analysis {

struct Range
{
    int low;
    int high;
};

// The marker: a saturated, moderately light red.
constexpr Range kSpotHue{170, 180};       // hue / 2: the red end of the circle
constexpr Range kSpotLightness{80, 180};  // 0..255: neither shadow nor glare
constexpr Range kSpotSaturation{50, 255}; // 0..255: clearly coloured

// The stone's body: dark, and either greenish-blue or nearly grey.
constexpr Range kStoneHue{45, 105};      // hue / 2: green to blue
constexpr Range kStoneSaturation{5, 70}; // 0..255: weakly coloured (an OR with the hue)
constexpr Range kStoneLightness{30, 90}; // 0..255: dark (required)

// Morphology before the colour tests. The erode's 4x4 rectangle is applied
// with OpenCV's default anchor, which for an even size is (2, 2): each eroded
// pixel (x, y) is the per-channel minimum over columns x-2..x+1 and rows
// y-2..y+1, and outside the frame counts as the channel's maximum. A dark body
// spanning columns a..b of a light frame is therefore eroded to a-1..b+2, and
// the limit scans (below) report its limits as a-2 and b+3.
constexpr int kErodeSize = 4;  // pixels, square side of the erode
constexpr int kDilateSize = 5; // pixels, square side of the spot mask's dilation (centred)

// The marker detector (cv::SimpleBlobDetector parameters).
constexpr float kDetectorMinThreshold = 50;  // grey level of the first binarisation
constexpr float kDetectorMaxThreshold = 255; // grey level past the last binarisation
constexpr float kDetectorThresholdStep = 5;  // grey levels between binarisations
constexpr float kDetectorMinDistance = 100;  // pixels between two distinct markers
constexpr float kSpotMinArea = 5;            // square pixels, smallest marker blob
constexpr float kSpotMaxArea = 200;          // square pixels, largest marker blob
constexpr float kSpotMinConvexity = 0.3f;    // area / convex hull area
constexpr float kSpotMaxConvexity = 10;
constexpr float kSpotMinInertiaRatio = 0.01f; // minor / major axis of the blob's inertia
constexpr float kSpotMaxInertiaRatio = 100;
constexpr float kSpotMinCircularity = 0.7f; // 4 pi area / perimeter^2
constexpr float kSpotMaxCircularity = 50;

// The blob area of the marker the detector's area range is made for: a filled
// circle of radius 4 pixels (a marker in a 640x480 picture), eroded and
// dilated as the spot mask is, gives a blob of about this area. The advice for
// a slide that kept nothing suggests the marker scale that brings the blobs it
// saw to this area.
constexpr float kUsualSpotArea = 50; // square pixels
// That advice is given when such blobs were seen in at least this many frames
// and in at least this share of the slide's frames.
constexpr int kHintMinFrames = 5;     // frames
constexpr double kHintMinShare = 0.1; // of the frames fed

// The diagnosis of a slide that kept nothing (SlideDiagnosis.h). The stone's
// colours are measured over this many columns past each limit scan's start
// (times the marker scale). Frames without a marker are searched for one
// outside the colour ranges, one in every kProbeEvery of them, until
// kProbeSamples were found: blobs of a hue at most kProbeHueSlack from the
// marker's range and a lightness of at least kProbeMinLightness. A range is
// widened to what was seen only when seen in kDiagnosisMinFrames frames, to
// the 10th and 90th percentiles of the frames' values, with a margin.
constexpr int kBesideColumns = 15;      // pixels at marker scale 1
constexpr int kProbeEvery = 2;          // frames without a marker
constexpr int kProbeSamples = 30;       // frames with a blob found
constexpr int kProbeHueSlack = 15;      // hue / 2
constexpr int kProbeMinLightness = 20;  // 0..255
constexpr int kDiagnosisMinFrames = 3;  // frames
constexpr int kSuggestLevelMargin = 10; // 0..255
constexpr int kSuggestHueMargin = 3;    // hue / 2
// A stone whose hue lies at most this far outside its range gets a wider hue
// range; one further away, a wider saturation range.
constexpr int kStoneHueReach = 30; // hue / 2

// Accepting a marker against the best one so far (rows, truncated distance):
// one lower in the frame is always taken; one higher is taken when it lies at
// most kAcceptNearRows away, or more than kAcceptFarRows away (a new stone).
constexpr int kAcceptNearRows = 7;  // rows
constexpr int kAcceptFarRows = 450; // rows

// The limit scans along the stone-mask row: each starts kScanStart columns
// from the marker and walks outwards; the limit is the pixel nearest the
// marker of the first run of kLimitRunPixels consecutive background pixels.
constexpr int kScanStart = 5;      // pixels from the marker's column
constexpr int kLimitRunPixels = 7; // pixels of background that end the stone

// A record is kept only when its stone is wider than this.
constexpr int kNarrowestStone = 99; // pixels, largest width that is dropped

// A drawn limit segment: a vertical line this far above and below the
// marker's row, this thick.
constexpr int kMarkHalfHeight = 10; // pixels
constexpr int kMarkThickness = 2;   // pixels

// Records a slide's trace has room for before it first grows.
constexpr int kTraceStartRecords = 2000; // records

// A slide's motion (SlideMotion.h), fitted to its kept records. The values
// below come from the motion survey (bench/sorvane_motion_survey) on generated
// slides: flat and realistic (textured, blurred, noisy, H.264), 480p to 1080p,
// 30 to 120 fps, against their truth.
//
// The stone is the ruler: a curling stone's circumference is at most 914 mm.
constexpr double kStoneDiameter = 0.291; // metres, 914 mm / pi
// The robust loss: a Cauchy loss of this scale on every residual (pixels).
// Marker places are rounded to the pixel and limits are whole columns, so
// good residuals stay within about a pixel; a spot the detector misplaced
// (up to 17 pixels seen) then weighs little.
constexpr double kMotionLossScale = 1.5; // pixels
// A marker this near the picture's edge (times the marker scale) is cut by
// it and its place pulled inwards: its place is left out of the fit (its
// chord is kept). The usual marker's radius of 4, the 5x5 dilation's 2 and
// the erode's 2.
constexpr double kMotionMarkerEdge = 8.0; // pixels at marker scale 1
// Fewer records than this give no figures: 4 residuals a record against 13
// unknowns. With 8 to 10 records of a short arc the fit fell into mirror
// solutions that turned the wrong way and gave speeds 40-80% off with small
// uncertainties; from 12 on (120 slides of 12 to 16 records, 25 to 110
// degrees of turn) it never did.
constexpr int kMotionMinRecords = 12; // records
// A stone cut by the picture's left or right edge (a limit scan that met the
// edge) gives no chord. With half a turn seen, the speed stayed within 0.8%
// with up to 15 of 19 records cut, since the marker's circle fixes the centre
// and a few chords the size; more cut records leave too few chords to
// out-vote a bad one.
constexpr double kMotionMaxCutShare = 0.75; // of the records
// The fit's RMS residual leaves out this share of the residuals, the
// largest: the few spots the detector misplaced.
constexpr double kMotionResidualTrim = 0.1; // of the residuals
// A fit whose RMS residual exceeds this does not describe a stone's motion.
// Good slides gave 0.19 to 0.40 pixels.
constexpr double kMotionMaxResidual = 1.0; // pixels
// The final fit is given this many iterations; one that needs them all, its
// cost still falling, did not converge.
constexpr int kMotionMaxIterations = 400;
// A marker that turned less than this between the first and last record
// leaves the centre's row undetermined: with 15 and 20 degrees of turn the fit
// found the wrong way of turning (mirror solutions) with 12 and 46 records,
// never from 25 degrees on.
constexpr double kMotionMinTurn = 30.0; // degrees
// A fit that turns the other way whose robust cost is within this share of
// the best one's leaves the way of turning, and with it every figure,
// unknown: a mirror solution the records cannot tell apart. Nine to twelve
// records of a 40-50 degree arc, their markers a pixel or two off, were
// fitted the wrong way with the other way 3-10% worse; good slides' other
// way was 25% worse and more (arcs of 40 degrees: 8% to 30%).
constexpr double kMotionMirrorShare = 0.12;
// The camera's tilt (the stone's height over its width) is measured when its
// standard uncertainty is at most kMotionMaxTiltError and it lies within the
// bounds; otherwise the camera is taken to look straight down and the
// figures say so.
constexpr double kMotionMaxTiltError = 0.006;
// Below this turn the tilt's uncertainty never came under the bound above
// (the survey's slides measured it from about 250 degrees on).
constexpr double kMotionMinTiltTurn = 180.0; // degrees
constexpr double kMotionMinTilt = 0.5;
constexpr double kMotionMaxTilt = 1.2;
// The turn rate's change is fitted when it lies more than this many
// standard errors from 0; otherwise the rate is taken as steady.
constexpr double kMotionSpinSigmas = 3.0;
// The uncertainties scale the fit's covariance by the residuals'
// correlation from record to record, at most this much.
constexpr double kMotionMaxInflation = 20.0;
// What the measurement of markers and limits leaves in the figures whatever
// the records' number (blur, the limits' whole columns): added to the
// fit's uncertainty of the speed and of the turn rate, as shares.
constexpr double kMotionSpeedBias = 0.005;
constexpr double kMotionTurnRateBias = 0.004;
// The same for the deceleration, in metres per second squared: its errors on
// the generated draws ran to twice the covariance's alone.
constexpr double kMotionDecelerationBias = 0.005;
// A stone whose size changes by more than this share along the path, and by
// more than kMotionSizeChangeSigmas standard errors, is seen in perspective:
// a view the fit cannot model.
constexpr double kMotionMaxSizeChange = 0.03;
constexpr double kMotionSizeChangeSigmas = 4.0;
// A stone at rest: found markers at the slide's end within this many pixels
// of the last one, for at least this many records and this long.
constexpr double kMotionRestPixels = 1.5;
constexpr int kMotionRestRecords = 4;
constexpr double kMotionRestSeconds = 0.15;
// Figures whose standard uncertainty exceeds these shares of the figure are
// not given.
constexpr double kMotionMaxSpeedSpread = 0.05;    // of the speed
constexpr double kMotionMaxTurnRateSpread = 0.10; // of the turn rate
// A deceleration whose standard uncertainty exceeds this is not given (nor
// the friction, nor the speeds at the ends): a friction of 0.002 either way.
constexpr double kMotionMaxDecelerationError = 0.02; // metres per second squared

// Values of the analysis that are not tuning values, and why:
//
// - PuntoTracciato::correzione (PuntoTracciato.h), 0: the correction added to
//   every record's relative position. Its name is one the system keeps, and
//   it stays a fixed zero: the relative position is defined as 0 on the left
//   limit and -1 on the right one, which the plot, the CSV files and the
//   tests read. Another value would change what the quantity means, not how
//   well it is measured.
// - The morphologies' anchor: OpenCV's default, the kernel's centre (the
//   erode's geometry above); the masks equal the plain OpenCV pipeline's.
// - The colour of the drawn limits and keypoints, pure green (kGreen in
//   FrameAnalysis.cpp): drawn after the measurement, on the picture only.
// - The spot choice's centre column, half the first frame's width, and its
//   comparison of the two lowest blobs: the rule itself (FrameAnalysis.h).
// - The constants of BlobDetection.cpp: those of cv::SimpleBlobDetector,
//   restated so that the blobs found are exactly the library's.
// - The bounds of the settings (AnalysisSettings.h): what a user may set.
// - Values that change speed or memory only, never a record, stay beside the
//   code they shape: kStripeRows (SpotMask.cpp), kMaxTableThreads and
//   kRecentTables (ColourTable.cpp).

} // namespace analysis
