/*
 * Keeps a plot's graphs matched by index to the rows of a slide model. The model's row signals
 * first add or remove graphs, then refresh sets every graph's look, the legend and the rotation
 * view from the model, the filter and the selection. A change of filter, selection or row data
 * goes to refresh alone, which leaves the plot's own points as they are. Because a graph is found
 * by its row number, each structural change must restore that match before refresh runs.
 */
#include "SlidePlotSync.h"

#include "DisplayPlot.h"
#include "PlotLegend.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The layer above the curves' own where the selected ones are drawn.
const QString kSelectedLayer = QStringLiteral("selectedSlides");

// Every view there is, so that a plot is shown by one view of a session.
std::vector<SlidePlotSync*>& views()
{
    static std::vector<SlidePlotSync*> all;
    return all;
}

} // namespace

// The filter and the legend exist before the first refresh, which uses both. Graphs already on the
// plot are cleared, since graph 0 has to be row 0. The view joins the list last, once it is fully
// drawn.
SlidePlotSync::SlidePlotSync(SlideSession& session, QCustomPlot& plot, RotationView* rotation,
                             QObject* parent)
    : QObject(parent != nullptr ? parent : &plot), session_(session), model_(session.model()),
      plot_(plot), rotation_(rotation)
{
    filter_ = new SlideFilter(this);
    legend_ = PlotLegend::of(plot_);
    // A legend already made for this plot is reused: a second one would take over the plot's
    // property and listen to the same events.
    if (legend_ == nullptr)
        legend_ = new PlotLegend(plot_);
    connect(filter_, &SlideFilter::changed, this, [this] { refresh(); });
    if (plot_.layer(kSelectedLayer) == nullptr)
        plot_.addLayer(kSelectedLayer, plot_.layer(QStringLiteral("main")), QCustomPlot::limAbove);

    connect(&model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { modelReset(); });
    connect(&model_, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
    plot_.clearGraphs();
    drawFrom(0);
    refresh();
    views().push_back(this);
}

SlidePlotSync::~SlidePlotSync()
{
    std::vector<SlidePlotSync*>& all = views();
    // on() reads through every pointer in the list, so a view must leave it before it is gone.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

SlidePlotSync& SlidePlotSync::on(SlideSession& session, QCustomPlot& plot)
{
    for (SlidePlotSync* view : views())
        if (&view->session_ == &session && &view->plot_ == &plot)
            return *view;
    // With no parent given the constructor makes the plot the owner, so the reference lasts no
    // longer than the plot.
    return *new SlidePlotSync(session, plot, nullptr);
}

// Example: a row inserted at 2 among 5 removes graphs 4, 3 and 2, then draws rows 2 to 5 again.
// For rows added at the end, first equals the graph count and nothing is removed. last is not
// needed, as drawFrom runs to the model's end.
void SlidePlotSync::rowsInserted(int first, int last)
{
    Q_UNUSED(last)
    // Rows put back among others: the curves from there on are drawn again,
    // in the rows' order. Rows added at the end: their curves follow.
    for (int g = plot_.graphCount() - 1; g >= first; --g)
        plot_.removeGraph(g);
    drawFrom(first);
    refresh();
}

void SlidePlotSync::rowsRemoved(int first, int last)
{
    // Going down from the highest index keeps the lower ones valid, as each removal shifts the
    // graphs after it.
    for (int g = std::min(last, plot_.graphCount() - 1); g >= first; --g)
        plot_.removeGraph(g);
    refresh();
}

void SlidePlotSync::modelReset()
{
    selected_.clear();
    plot_.clearGraphs();
    drawFrom(0);
    refresh();
}

void SlidePlotSync::drawFrom(int first)
{
    const int rows = model_.rowCount();
    // With an empty model first is 0 and rows - 1 is -1, so this branch is passed over and the
    // next check returns.
    if (first == rows - 1) {
        // One slide, as a finished run draws it.
        const PlotSlide& s = model_.slide(first);
        plotRecords(&plot_, s.records, s.style);
        return;
    }
    if (first >= rows)
        return;
    for (int row = first; row < rows; ++row) {
        const PlotSlide& s = model_.slide(row);
        addRecordsCurve(&plot_, s.records, s.style);
    }
    configurePlotView(&plot_);
}

// Rows outside the model are skipped. An unchanged set returns early, so repeating a selection
// costs no legend layout or redraw.
void SlidePlotSync::setSelectedRows(const QList<int>& rows)
{
    QSet<quint64> selected;
    for (int row : rows)
        if (row >= 0 && row < model_.rowCount())
            selected.insert(model_.slide(row).id);
    if (selected == selected_)
        return;
    selected_ = selected;
    refresh();
}

bool SlidePlotSync::isSelected(int row) const
{
    return selected_.contains(model_.slide(row).id);
}

bool SlidePlotSync::isShown(int row) const
{
    return filter_->shows(model_.slide(row));
}

// The legend shortens its texts in the middle, so the name at the start and the figures at the end
// are the parts that stay readable longest.
QString SlidePlotSync::legendText(int row) const
{
    const PlotSlide& s = model_.slide(row);
    const QString shortSource =
        s.file.isEmpty() ? s.source : QFileInfo(QFile::decodeName(s.file)).fileName();
    QStringList parts{model_.displayName(row)};
    // Who threw it and which shot, first after its name: what a coach
    // looks for.
    for (const QString& tag : {s.player, s.shot})
        if (!tag.isEmpty())
            parts << tag;
    parts << shortSource;
    if (s.started.isValid())
        parts << QLocale::c().toString(s.started, QStringLiteral("HH:mm:ss"));
    parts << tr("%1 punti").arg(s.records.size());
    const QString figures = figuresText(s.motion);
    if (!figures.isEmpty())
        parts << figures;
    return parts.join(QStringLiteral(" · "));
}

QString SlidePlotSync::figuresText(const analysis::SlideMotion& motion)
{
    if (!motion.speed || !motion.turnRate || !motion.turnDirection)
        return QString();
    const QLocale locale;
    const QString way = *motion.turnDirection == analysis::TurnDirection::Clockwise
                            ? tr("orario")
                            : tr("antiorario");
    // The three values go into one arg call, so none of them is searched for place markers. A
    // speed of 1.418 gives two decimals, 1.42, and a turn rate of 92.4 gives 92.
    return tr("%1 m/s · %2°/s %3")
        .arg(locale.toString(*motion.speed, 'f', 2), locale.toString(*motion.turnRate, 'f', 0),
             way);
}

QVector<RotationCurve> SlidePlotSync::rotationCurves() const
{
    QVector<RotationCurve> plain;
    QVector<RotationCurve> selected;
    for (int row = 0; row < model_.rowCount(); ++row) {
        const PlotSlide& s = model_.slide(row);
        // The loop below reads both lists with one index, so lists of unequal length are left out.
        if (!isShown(row) || s.times.empty() || s.angles.size() != s.times.size())
            continue;
        // A record whose marker was not found in its frame has no angle and
        // draws no point.
        RotationCurve curve;
        for (std::size_t i = 0; i < s.times.size(); ++i) {
            if (std::isnan(s.angles[i]))
                continue;
            curve.times.append(s.times[i]);
            curve.angles.append(s.angles[i]);
        }
        curve.name = model_.displayName(row);
        curve.pen = RotationView::linePen(s.style, isSelected(row));
        (isSelected(row) ? selected : plain).append(curve);
    }
    // Graphs are drawn in list order, so the selected curves at the end lie over the plain ones.
    return plain + selected;
}

void SlidePlotSync::applyLook()
{
    QCPLayer* main = plot_.layer(QStringLiteral("main"));
    QCPLayer* top = plot_.layer(kSelectedLayer);
    // The smaller count keeps both graph(row) and slide(row) within range.
    const int curves = std::min(plot_.graphCount(), model_.rowCount());
    QList<QCPAbstractPlottable*> entries;
    QList<QCPAbstractPlottable*> bold;
    // Each curve goes back to its layer in the rows' order, so that with
    // nothing selected the curves are drawn as they were first drawn.
    for (int row = 0; row < curves; ++row) {
        const PlotSlide& s = model_.slide(row);
        QCPGraph* graph = plot_.graph(row);
        const bool picked = isSelected(row);
        graph->setPen(picked ? highlightedPen(slidePen(s.style)) : slidePen(s.style));
        graph->setBrush(slideBrush(s.style));
        graph->setLayer(picked ? top : main);
        graph->setVisible(isShown(row));
        // The name is set before setEntries below, which measures it to choose the text width.
        graph->setName(legendText(row));
        if (graph->visible()) {
            entries << graph;
            if (picked)
                bold << graph;
        }
    }
    legend_->setEntries(entries, bold);
}

void SlidePlotSync::refresh()
{
    applyLook();
    // rotation_ is a QPointer: it turns null when the rotation view is destroyed first, and the
    // plot goes on without it.
    if (rotation_ != nullptr)
        rotation_->setCurves(rotationCurves());
    // Queued, so several refreshes in one turn of the event loop end in a single redraw.
    plot_.replot(QCustomPlot::rpQueuedReplot);
}
