#pragma once

#include <QPixmap>

#include <opencv2/core.hpp>

// The pixmap that shows a frame in a label of width x height:
//
//   QPixmap::fromImage(MatToQImage(frame))
//       .scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation)
//
// (a null pixmap when the frame cannot be converted). For 8-bit
// blue-green-red frames the scaled pixmap is built directly from the frame
// pixels that the scaling samples, instead of converting the whole frame
// twice and then scaling it. Which pixels those are is learnt once per frame
// and label size by sending an image of pixel coordinates through the chain
// above; the fast way is used only when it reproduces that image exactly.
QPixmap scaledFramePixmap(const cv::Mat& frame, int width, int height);
