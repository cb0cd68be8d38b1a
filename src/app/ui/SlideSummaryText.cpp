/*
 * Puts the spread of slide figures into words: lines() has groupSpreads gather the slides the
 * filter lets through and gives each group to groupLine, which joins the label from groupLabel and
 * the figures from spreadText with middle dots. Numbers follow the default locale, and nothing is
 * kept between calls.
 */
#include "SlideSummaryText.h"

#include "SlideModel.h"

#include <QLocale>

QString SlideSummaryText::wayName(analysis::TurnDirection way)
{
    return way == analysis::TurnDirection::Clockwise ? tr("orario") : tr("antiorario");
}

QString SlideSummaryText::spreadText(const QString& label, const FigureSpread& spread, int slides,
                                     const QString& unit, int decimals)
{
    const QLocale locale;
    const auto number = [&](double value) { return locale.toString(value, 'f', decimals); };
    // Without a value there is only a dash, with neither unit nor count.
    if (spread.count == 0)
        return tr("%1 –").arg(label);
    QString text;
    // One value has no deviation or range to give.
    if (spread.count == 1)
        text = tr("%1 %2%3").arg(label, number(spread.mean), unit);
    else
        text = tr("%1 %2 ± %3%4 (%5–%6)")
                   .arg(label, number(spread.mean), number(spread.deviation), unit,
                        number(spread.low), number(spread.high));
    // Says how many slides the figure rests on when some lack it: 3 values in a group of 5 add "
    // su 3".
    if (spread.count < slides)
        text += tr(" su %1").arg(spread.count);
    return text;
}

QString SlideSummaryText::groupLabel(const GroupSpread& group)
{
    QStringList parts;
    if (group.byPlayer)
        parts << (group.player.isEmpty() ? tr("senza giocatore") : group.player);
    if (group.byWay)
        parts << (group.way ? wayName(*group.way) : tr("verso ignoto"));
    return parts.join(QStringLiteral(" · "));
}

QString SlideSummaryText::groupLine(const GroupSpread& group)
{
    QStringList parts;
    const QString label = groupLabel(group);
    if (!label.isEmpty())
        parts << label;
    parts << tr("n = %1").arg(group.slides);
    parts << spreadText(tr("velocità"), group.speed, group.slides, tr(" m/s"), 2);
    // Unlike speed, which shows a dash when unknown, friction is left out altogether.
    if (group.friction.count > 0)
        parts << spreadText(tr("attrito"), group.friction, group.slides, QString(), 4);
    // Each way of turning on its own: a clockwise rate is never taken
    // together with a counter-clockwise one.
    const struct
    {
        analysis::TurnDirection way;
        const FigureSpread& rate;
        const FigureSpread& turns;
    } ways[] = {
        {analysis::TurnDirection::Clockwise, group.clockwiseRate, group.clockwiseTurns},
        {analysis::TurnDirection::CounterClockwise, group.counterClockwiseRate,
         group.counterClockwiseTurns},
    };
    for (const auto& w : ways) {
        // The slides turning this way, not the whole group, are what the counts are held against:
        // with 3 rates and 2 turns only the turns get " su 2".
        const int count = std::max(w.rate.count, w.turns.count);
        if (count == 0)
            continue;
        const QString figures = spreadText(tr("rotazione"), w.rate, count, tr("°/s"), 1) +
                                QStringLiteral(", ") +
                                spreadText(tr("giri"), w.turns, count, QString(), 2);
        // The group's label already names the way here.
        if (group.byWay)
            parts << figures;
        else
            parts << tr("%1 (%2): %3").arg(wayName(w.way)).arg(count).arg(figures);
    }
    return parts.join(QStringLiteral(" · "));
}

QStringList SlideSummaryText::lines(const SlideModel& model, const SlideFilter* filter)
{
    // An empty model and a filter that lets nothing through get different lines.
    if (model.rowCount() == 0)
        return {tr("Nessuna slide nel grafico")};
    const SlideFilter::Grouping grouping =
        filter != nullptr ? filter->grouping() : SlideFilter::Grouping::None;
    const std::vector<GroupSpread> groups = groupSpreads(model, filter, grouping);
    if (groups.empty())
        return {tr("Nessuna slide mostrata")};
    QStringList out;
    for (const GroupSpread& group : groups)
        out << groupLine(group);
    return out;
}
