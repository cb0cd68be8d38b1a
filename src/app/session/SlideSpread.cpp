/*
 * Walks the model's rows once, gathers the speeds, turn rates and turns of the visible slides in
 * separate lists, and has spreadOfValues sum up each list.
 */
#include "SlideSpread.h"

#include "SlideGroups.h"
#include "SlideModel.h"

#include <optional>
#include <vector>

SlideSpread spreadOfVisible(const SlideModel& model)
{
    SlideSpread summary;
    std::vector<double> speeds;
    std::vector<double> rates;
    std::vector<double> turns;
    // A missing figure adds nothing: of three visible slides with one lacking a speed, slides is 3
    // but the speed list holds 2.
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
    summary.speed = spreadOfValues(speeds);
    summary.turnRate = spreadOfValues(rates);
    summary.turns = spreadOfValues(turns);
    return summary;
}
