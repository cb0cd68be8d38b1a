#pragma once

#include "SlideMotion.h"
#include "SlideSpread.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

struct PlotSlide;
class SlideModel;

// Which slides the views show (a player's, those turning one way) and how
// their figures are taken together: by player, by way of turning, or both.
// The plot, the legend, the rotation view, the table and the report follow
// it; the slides themselves and the files stay whole.
class SlideFilter : public QObject
{
    Q_OBJECT

public:
    enum class Grouping { None, Player, Direction, PlayerAndDirection };
    // The ways of turning the filter tells apart; Unknown: a slide without
    // one.
    enum class Way { Any, Clockwise, CounterClockwise, Unknown };

    explicit SlideFilter(QObject* parent = nullptr);

    // A player's slides only; empty: every player's. noPlayer: the slides
    // without a player.
    void setPlayer(const QString& player, bool noPlayer = false);
    QString player() const { return player_; }
    bool noPlayer() const { return noPlayer_; }
    void setWay(Way way);
    Way way() const { return way_; }
    void setGrouping(Grouping grouping);
    Grouping grouping() const { return grouping_; }
    // Whether the filter lets every slide through.
    bool showsAll() const { return player_.isEmpty() && !noPlayer_ && way_ == Way::Any; }

    // Whether the slide passes the filter (its own visibility aside).
    bool accepts(const PlotSlide& slide) const;
    // Whether the slide is drawn and counted: visible and passing.
    bool shows(const PlotSlide& slide) const;

signals:
    void changed();

private:
    QString player_;
    bool noPlayer_ = false;
    Way way_ = Way::Any;
    Grouping grouping_ = Grouping::None;
};

// The figures of one group of slides. The speed is taken over the group;
// turn rates and turns over each way of turning on its own, never the two
// together.
struct GroupSpread
{
    // What the group has in common, as the grouping asks: its player (empty
    // for the slides without one), its way (none for the slides without
    // one).
    bool byPlayer = false;
    QString player;
    bool byWay = false;
    std::optional<analysis::TurnDirection> way;

    // Slides in the group, and of those with a way, how many turn each way.
    int slides = 0;
    FigureSpread speed;
    // The ice's friction over the slides that measured it: a coach's "ice
    // speed".
    FigureSpread friction;
    FigureSpread clockwiseRate;
    FigureSpread counterClockwiseRate;
    FigureSpread clockwiseTurns;
    FigureSpread counterClockwiseTurns;
};

// The mean, sample standard deviation and range of values.
FigureSpread spreadOfValues(const std::vector<double>& values);

// The groups of the slides shown (visible, passing the filter; every
// visible slide without a filter), in the order of their first slide; one
// group when the grouping is None. No group when no slide is shown.
std::vector<GroupSpread> groupSpreads(const SlideModel& model, const SlideFilter* filter,
                                      SlideFilter::Grouping grouping);
