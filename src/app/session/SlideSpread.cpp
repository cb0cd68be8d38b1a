/*
 * Goes through the model's rows once, gathers each motion figure of the visible slides in its own
 * list, then reduces each list to a FigureSpread. A slide lacking one figure still contributes its
 * others, so the three counts can differ.
 */
#include "SlideSpread.h"

#include "SlideModel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

FigureSpread spreadOf(const std::vector<double>& values)
{
    FigureSpread spread;
    spread.count = static_cast<int>(values.size());
    if (values.empty())
        return spread;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    spread.mean = sum / static_cast<double>(values.size());
    double squares = 0.0;
    for (double v : values)
        squares += (v - spread.mean) * (v - spread.mean);
    // The values 2 and 4 have mean 3 and squares 2, giving sqrt(2 / 1), about 1.41. A single value
    // would divide by zero here.
    if (values.size() > 1)
        spread.deviation = std::sqrt(squares / static_cast<double>(values.size() - 1));
    // Needs at least one value to dereference, which the early return for an empty list ensures.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    spread.low = *low;
    spread.high = *high;
    return spread;
}

} // namespace

SlideSpread spreadOfVisible(const SlideModel& model)
{
    SlideSpread summary;
    std::vector<double> speeds;
    std::vector<double> rates;
    std::vector<double> turns;
    const auto add = [](std::vector<double>& to, const std::optional<double>& value) {
        if (value)
            to.push_back(*value);
    };
    for (int row = 0; row < model.rowCount(); ++row) {
        const PlotSlide& s = model.slide(row);
        if (!s.visible)
            continue;
        ++summary.slides;
        add(speeds, s.motion.speed);
        add(rates, s.motion.turnRate);
        add(turns, s.motion.turns);
    }
    summary.speed = spreadOf(speeds);
    summary.turnRate = spreadOf(rates);
    summary.turns = spreadOf(turns);
    return summary;
}
