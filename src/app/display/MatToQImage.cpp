#include "MatToQImage.h"

#include <QDebug>
#include <QVector>

QImage MatToQImage(const cv::Mat& mat)
{
    if (mat.type() == CV_8UC1) {
        QVector<QRgb> colorTable;
        colorTable.reserve(256);
        for (int i = 0; i < 256; ++i)
            colorTable.push_back(qRgb(i, i, i));
        const uchar* qImageBuffer = mat.data;
        // Copied out of the frame's read-only buffer, so that the result owns
        // its pixels: setting the colour table detaches only the colours in
        // Qt 6 (Qt 5 copied the pixels too).
        QImage img = QImage(qImageBuffer, mat.cols, mat.rows, static_cast<int>(mat.step),
                            QImage::Format_Indexed8)
                         .copy();
        img.setColorTable(colorTable);
        return img;
    }
    if (mat.type() == CV_8UC3) {
        const uchar* qImageBuffer = mat.data;
        QImage img(qImageBuffer, mat.cols, mat.rows, static_cast<int>(mat.step),
                   QImage::Format_RGB888);
        // The swap makes a new image in red-green-blue order.
        return img.rgbSwapped();
    }
    qDebug() << "ERROR: Mat could not be converted to QImage.";
    return QImage();
}
