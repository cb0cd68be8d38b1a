/*
 * Compares analysis results without tolerance; keypoints and a record's relative position go
 * through bitsOf, so even a changed sign of zero counts.
 */
#include "Exactness.h"

#include <cstring>
#include <utility>

namespace exactness {

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits = 0;
    // Copying the bytes avoids breaking the aliasing rules; a NaN then matches a NaN with
    // identical bits, which == would deny.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool sameMat(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    // Size and type are tested first because cv::norm throws on mismatched matrices.
    return a.size == b.size && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

QString recordDifference(const PuntoTracciato& a, const PuntoTracciato& b)
{
    const std::pair<const char*, bool> fields[] = {
        {"x", a.x == b.x},
        {"y", a.y == b.y},
        {"noBestPoint", a.noBestPoint == b.noBestPoint},
        {"limiteSx", a.limiteSx == b.limiteSx},
        {"limiteDx", a.limiteDx == b.limiteDx},
        {"dimensioneSasso", a.dimensioneSasso == b.dimensioneSasso},
        {"erroreSx", a.erroreSx == b.erroreSx},
        {"distanzaRelativa", bitsOf(a.distanzaRelativa) == bitsOf(b.distanzaRelativa)},
        {"frameNum", a.frameNum == b.frameNum},
    };
    // Array order decides the name reported: if y and frameNum both differ, the result is y.
    for (const auto& field : fields)
        if (!field.second)
            return QString::fromLatin1(field.first);
    return QString();
}

bool sameKeyPoints(const std::vector<cv::KeyPoint>& a, const std::vector<cv::KeyPoint>& b)
{
    // Equal counts keep b[i] in range; the same keypoints in another order do not match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (bitsOf(a[i].pt.x) != bitsOf(b[i].pt.x) || bitsOf(a[i].pt.y) != bitsOf(b[i].pt.y) ||
            bitsOf(a[i].size) != bitsOf(b[i].size))
            return false;
    return true;
}

} // namespace exactness
