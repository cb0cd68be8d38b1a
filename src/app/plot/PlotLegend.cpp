#include "PlotLegend.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The plot's smallest size, when it has none of its own.
constexpr int kMinPlotSide = 120;
// The narrowest an entry's text may be shortened to.
constexpr int kMinTextWidth = 60;
// The legend row's share of the height beyond what its content needs.
constexpr double kRowStretch = 0.001;

// The property that finds a plot's legend from the plot.
const char* const kLegendProperty = "sorvanePlotLegend";

} // namespace

ElidedLegendItem::ElidedLegendItem(QCPLegend* legend, QCPAbstractPlottable* plottable)
    : QCPPlottableLegendItem(legend, plottable), plottable_(plottable)
{}

void ElidedLegendItem::setMaxTextWidth(int width)
{
    maxTextWidth_ = std::max(0, width);
}

QString ElidedLegendItem::fullText() const
{
    const QCPAbstractPlottable* plottable = plottable_.data();
    if (plottable == nullptr)
        return QString();
    return plottable->name();
}

QString ElidedLegendItem::shownText() const
{
    const QString name = fullText();
    if (maxTextWidth_ <= 0)
        return name;
    return QFontMetrics(mFont).elidedText(name, Qt::ElideMiddle, maxTextWidth_);
}

// The plot library draws and measures an entry from its plottable's name:
// it is given the shortened text for as long as that takes.
class ElidedLegendItem::ShownName
{
public:
    explicit ShownName(const ElidedLegendItem& item)
        : plottable_(item.plottable_), full_(item.fullText())
    {
        if (plottable_ != nullptr)
            plottable_->setName(item.shownText());
    }
    ~ShownName()
    {
        if (plottable_ != nullptr)
            plottable_->setName(full_);
    }
    ShownName(const ShownName&) = delete;
    ShownName& operator=(const ShownName&) = delete;

private:
    QCPAbstractPlottable* plottable_;
    QString full_;
};

void ElidedLegendItem::draw(QCPPainter* painter)
{
    const ShownName shown(*this);
    QCPPlottableLegendItem::draw(painter);
}

QSize ElidedLegendItem::minimumOuterSizeHint() const
{
    const ShownName shown(*this);
    return QCPPlottableLegendItem::minimumOuterSizeHint();
}

PlotLegend::PlotLegend(QCustomPlot& plot) : QObject(&plot), plot_(plot)
{
    plot_.setProperty(kLegendProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    plot_.setAutoAddPlottableToLegend(false);
    QCPLegend* legend = plot_.legend;
    // Out of the axes' inset, into a row of its own under them. The row
    // takes the height its content needs and no more.
    if (QCPLayoutInset* inset = plot_.axisRect()->insetLayout();
        inset->elements(false).contains(legend))
        inset->take(legend);
    row_ = new QCPLayoutGrid;
    plot_.plotLayout()->addElement(plot_.plotLayout()->rowCount(), 0, row_);
    plot_.plotLayout()->setRowStretchFactor(plot_.plotLayout()->rowCount() - 1, kRowStretch);
    row_->setMargins(QMargins(4, 0, 4, 4));
    row_->addElement(0, 0, legend);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setVisible(true);
    legend->clearItems();

    // The plot's own smallest size would be its layout's, which the legend's
    // columns follow: the widget's size decides them instead, so that the
    // legend never holds the plot wider or taller than it is given.
    if (plot_.minimumWidth() == 0 && plot_.minimumHeight() == 0)
        plot_.setMinimumSize(kMinPlotSide, kMinPlotSide);
    plot_.installEventFilter(this);
    connect(&plot_, &QCustomPlot::beforeReplot, this, &PlotLegend::layOut);
}

PlotLegend* PlotLegend::of(const QCustomPlot& plot)
{
    return qobject_cast<PlotLegend*>(plot.property(kLegendProperty).value<QObject*>());
}

void PlotLegend::setEntries(const QList<QCPAbstractPlottable*>& plottables,
                            const QList<QCPAbstractPlottable*>& bold)
{
    QCPLegend* legend = plot_.legend;
    legend->clearItems();
    for (QCPAbstractPlottable* plottable : plottables) {
        auto* item = new ElidedLegendItem(legend, plottable);
        legend->addItem(item);
        if (bold.contains(plottable)) {
            QFont font = legend->font();
            font.setBold(true);
            item->setFont(font);
        }
    }
    entries_ = plottables.size();
    layOut();
}

void PlotLegend::setFolded(bool folded)
{
    if (folded == folded_)
        return;
    folded_ = folded;
    layOut();
    plot_.replot(QCustomPlot::rpQueuedReplot);
    emit foldedChanged(folded_);
}

bool PlotLegend::showsEntries() const
{
    return plot_.legend->visible() && plot_.legend->itemCount() > 0;
}

ElidedLegendItem* PlotLegend::entryAt(const QPoint& position) const
{
    if (!showsEntries())
        return nullptr;
    for (int i = 0; i < plot_.legend->itemCount(); ++i) {
        auto* item = qobject_cast<ElidedLegendItem*>(plot_.legend->item(i));
        if (item != nullptr && item->outerRect().contains(position))
            return item;
    }
    return nullptr;
}

void PlotLegend::layOut()
{
    if (laying_)
        return;
    laying_ = true;
    QCPLegend* legend = plot_.legend;
    // The legend's cells, the last row's empty ones included, hold the
    // entries.
    const int count = entries_;
    const QMargins margins = row_->margins();
    const QMargins legendMargins = legend->margins();
    const int width = plot_.width() - margins.left() - margins.right() - legendMargins.left() -
                      legendMargins.right();
    const int iconPart = legend->iconSize().width() + legend->iconTextPadding();
    const QFontMetrics metrics(legend->font());
    const int rowHeight =
        std::max(metrics.height(), legend->iconSize().height()) + legend->rowSpacing();
    const int room = static_cast<int>(plot_.height() * kMaxShare) - margins.bottom() -
                     legendMargins.top() - legendMargins.bottom();

    // The fewest columns whose rows fit in the room: the widest entries.
    int widest = 0;
    for (int i = 0; i < legend->itemCount(); ++i)
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(legend->item(i)))
            widest = std::max(
                widest, QFontMetrics(item->font()).horizontalAdvance(item->plottable()->name()));
    int columns = 0;
    const int spacing = legend->columnSpacing();
    for (int c = 1; c <= std::max(1, count); ++c) {
        const int text = (width - (c - 1) * spacing) / c - iconPart - 8;
        if (text < kMinTextWidth && c > 1)
            break;
        const int rows = (count + c - 1) / c;
        if (rows * rowHeight <= room) {
            columns = c;
            break;
        }
    }
    const bool fits = columns > 0 && count > 0;
    const bool entriesShown = fits && !folded_;
    legend->setVisible(entriesShown);
    // A hidden legend leaves the layout, which would keep its room.
    if (entriesShown && !row_->hasElement(0, 0))
        row_->addElement(0, 0, legend);
    else if (!entriesShown && row_->elements(false).contains(legend))
        row_->take(legend);
    if (entriesShown) {
        legend->setWrap(columns);
        const int text = (width - (columns - 1) * spacing) / columns - iconPart - 8;
        const int maxText = std::min(widest, std::max(kMinTextWidth, text));
        for (int i = 0; i < legend->itemCount(); ++i)
            if (auto* item = qobject_cast<ElidedLegendItem*>(legend->item(i)))
                item->setMaxTextWidth(maxText);
    }
    // Folded, or too many entries for the room: one line says so.
    const bool lineShown = count > 0 && !entriesShown;
    if (lineShown && foldedLine_ == nullptr) {
        foldedLine_ = new QCPTextElement(&plot_);
        foldedLine_->setTextColor(Qt::darkGray);
        row_->addElement(1, 0, foldedLine_);
    }
    if (foldedLine_ != nullptr) {
        foldedLine_->setVisible(lineShown);
        foldedLine_->setText(
            lineShown
                ? (folded_
                       ? tr("Legenda nascosta: la chiave delle %1 slide è nella tabella").arg(count)
                       : tr("%1 slide: la chiave è nella tabella (colonna Colore)").arg(count))
                : QString());
        if (!lineShown) {
            row_->take(foldedLine_);
            delete foldedLine_;
        }
    }
    row_->simplify();
    // An empty grid's widest is its margins: left in the plot's layout it
    // would hold the axes above it to their narrowest. The row leaves the
    // layout while it has nothing to show.
    QCPLayoutGrid* layout = plot_.plotLayout();
    const bool rowInLayout = layout->elements(false).contains(row_);
    if (row_->elementCount() == 0 && rowInLayout) {
        layout->take(row_);
        layout->simplify();
    } else if (row_->elementCount() > 0 && !rowInLayout) {
        layout->addElement(layout->rowCount(), 0, row_);
        layout->setRowStretchFactor(layout->rowCount() - 1, kRowStretch);
    }
    laying_ = false;
}

bool PlotLegend::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &plot_) {
        if (event->type() == QEvent::Resize) {
            layOut();
        } else if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            ElidedLegendItem* item = entryAt(help->pos());
            if (item != nullptr) {
                QToolTip::showText(help->globalPos(), item->fullText(), &plot_);
            } else {
                QToolTip::hideText();
                event->ignore();
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
