/*
 * Decides which slides are shown and sums up the figures of the shown ones by group. SlideFilter
 * holds the choices, and its setters emit changed only when a value differs from the one held.
 * groupSpreads walks the model's rows, leaves out those not shown, gathers each group's figures in
 * a GroupValues and turns each list into a FigureSpread through spreadOfValues. The grouping
 * reaches it as an argument and is not taken from the filter.
 */
#include "SlideGroups.h"

#include "SlideModel.h"

#include <algorithm>
#include <cmath>

SlideFilter::SlideFilter(QObject* parent) : QObject(parent) {}

void SlideFilter::setPlayer(const QString& player, bool noPlayer)
{
    // noPlayer wins over a name given with it, so the two never limit the slides together. An
    // empty name without noPlayer sets no limit.
    const QString kept = noPlayer ? QString() : player;
    if (kept == player_ && noPlayer == noPlayer_)
        return;
    player_ = kept;
    noPlayer_ = noPlayer;
    emit changed();
}

void SlideFilter::setWay(Way way)
{
    if (way == way_)
        return;
    way_ = way;
    emit changed();
}

void SlideFilter::setGrouping(Grouping grouping)
{
    if (grouping == grouping_)
        return;
    grouping_ = grouping;
    emit changed();
}

bool SlideFilter::accepts(const PlotSlide& slide) const
{
    if (noPlayer_ && !slide.player.isEmpty())
        return false;
    if (!player_.isEmpty() && slide.player != player_)
        return false;
    // Empty when the direction is not known; such a slide passes only Any and Unknown.
    const std::optional<analysis::TurnDirection>& way = slide.motion.turnDirection;
    switch (way_) {
    case Way::Any:
        return true;
    case Way::Clockwise:
        return way && *way == analysis::TurnDirection::Clockwise;
    case Way::CounterClockwise:
        return way && *way == analysis::TurnDirection::CounterClockwise;
    case Way::Unknown:
        return !way;
    }
    return true;
}

bool SlideFilter::shows(const PlotSlide& slide) const
{
    return slide.visible && accepts(slide);
}

FigureSpread spreadOfValues(const std::vector<double>& values)
{
    FigureSpread spread;
    spread.count = static_cast<int>(values.size());
    // Must return before the divisions and the dereferences below, which need at least one value.
    if (values.empty())
        return spread;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    spread.mean = sum / static_cast<double>(values.size());
    double squares = 0.0;
    for (double v : values)
        squares += (v - spread.mean) * (v - spread.mean);
    // Divides by one less than the count: 2 and 4 have mean 3 and squares 2, so the deviation is
    // the root of 2, about 1.41. A single value would divide by zero and keeps the default.
    if (values.size() > 1)
        spread.deviation = std::sqrt(squares / static_cast<double>(values.size() - 1));
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    spread.low = *low;
    spread.high = *high;
    return spread;
}

namespace {

// In both arrays index 0 is clockwise and 1 counter-clockwise.
struct GroupValues
{
    GroupSpread group;
    std::vector<double> speeds;
    std::vector<double> frictions;
    std::vector<double> rates[2];
    std::vector<double> turns[2];
};

} // namespace

std::vector<GroupSpread> groupSpreads(const SlideModel& model, const SlideFilter* filter,
                                      SlideFilter::Grouping grouping)
{
    using Grouping = SlideFilter::Grouping;
    const bool byPlayer = grouping == Grouping::Player || grouping == Grouping::PlayerAndDirection;
    const bool byWay = grouping == Grouping::Direction || grouping == Grouping::PlayerAndDirection;
    std::vector<GroupValues> groups;
    for (int row = 0; row < model.rowCount(); ++row) {
        const PlotSlide& s = model.slide(row);
        if (filter != nullptr ? !filter->shows(s) : !s.visible)
            continue;
        // A part not grouped by is the same empty value for every row, so with neither part all
        // slides fall into one group.
        const QString player = byPlayer ? s.player : QString();
        const std::optional<analysis::TurnDirection> way =
            byWay ? s.motion.turnDirection : std::nullopt;
        // Two empty optionals are equal, so slides of unknown direction share a group of their
        // own.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const GroupValues& g) {
            return g.group.player == player && g.group.way == way;
        });
        if (it == groups.end()) {
            GroupValues g;
            g.group.byPlayer = byPlayer;
            g.group.player = player;
            g.group.byWay = byWay;
            g.group.way = way;
            groups.push_back(g);
            // push_back may move the groups, which makes the old iterator invalid.
            it = groups.end() - 1;
        }
        // Counts the slide even when it lacks some figures, so a spread's own count can be
        // smaller.
        ++it->group.slides;
        if (s.motion.speed)
            it->speeds.push_back(*s.motion.speed);
        if (s.motion.friction)
            it->frictions.push_back(*s.motion.friction);
        // Rates and turns are kept apart by direction whatever the grouping; a slide of unknown
        // direction adds to neither.
        if (s.motion.turnDirection) {
            const int w = *s.motion.turnDirection == analysis::TurnDirection::Clockwise ? 0 : 1;
            if (s.motion.turnRate)
                it->rates[w].push_back(*s.motion.turnRate);
            if (s.motion.turns)
                it->turns[w].push_back(*s.motion.turns);
        }
    }
    // The groups keep the order in which their first shown slide appears in the model.
    std::vector<GroupSpread> spreads;
    for (GroupValues& g : groups) {
        g.group.speed = spreadOfValues(g.speeds);
        g.group.friction = spreadOfValues(g.frictions);
        g.group.clockwiseRate = spreadOfValues(g.rates[0]);
        g.group.counterClockwiseRate = spreadOfValues(g.rates[1]);
        g.group.clockwiseTurns = spreadOfValues(g.turns[0]);
        g.group.counterClockwiseTurns = spreadOfValues(g.turns[1]);
        spreads.push_back(g.group);
    }
    return spreads;
}
