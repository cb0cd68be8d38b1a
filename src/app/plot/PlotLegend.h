#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcustomplot.h>

// A legend entry whose text is shortened in the middle to the width it is
// given; the whole text is its plottable's name.
class ElidedLegendItem : public QCPPlottableLegendItem
{
    Q_OBJECT

public:
    ElidedLegendItem(QCPLegend* legend, QCPAbstractPlottable* plottable);

    // The widest the text may be, in pixels; 0: as wide as it is.
    void setMaxTextWidth(int width);
    int maxTextWidth() const { return maxTextWidth_; }
    // The whole text (the plottable's name), the text drawn, and whether it
    // is shortened.
    QString fullText() const;
    QString shownText() const;
    bool elided() const { return shownText() != fullText(); }

    // The room its text and icon need.
    QSize minimumOuterSizeHint() const override;

protected:
    void draw(QCPPainter* painter) override;

private:
    class ShownName;

    QPointer<QCPAbstractPlottable> plottable_;
    int maxTextWidth_ = 0;
};

// The legend of a plot laid under its axes, in a row of the plot's layout of
// its own, so that it never covers a curve: its entries in columns, as many
// as the plot's width lets each entry be readable, each text shortened in the
// middle to its column (the whole text shows as a tooltip). When the entries
// would take more than kMaxShare of the plot's height, or the user folds it,
// the legend is folded to one line that says where the key is (the slide
// table's colour column). The plot's own legend is used: its entries are
// the plottables given to setEntries.
class PlotLegend : public QObject
{
    Q_OBJECT

public:
    static constexpr double kMaxShare = 0.3;

    explicit PlotLegend(QCustomPlot& plot);

    // The plot's legend, once made, or null.
    static PlotLegend* of(const QCustomPlot& plot);

    // The entries, in order: one per plottable; bold: the ones picked out.
    void setEntries(const QList<QCPAbstractPlottable*>& plottables,
                    const QList<QCPAbstractPlottable*>& bold = {});
    // Folds the legend (true) or shows its entries when they fit.
    void setFolded(bool folded);
    bool folded() const { return folded_; }
    // Whether the entries are shown now (not folded by the user nor for
    // want of room, and there are some).
    bool showsEntries() const;
    // The line shown instead of the entries; null while they are shown.
    QCPTextElement* foldedLine() const { return foldedLine_; }
    // The entry at a point of the widget, or null.
    ElidedLegendItem* entryAt(const QPoint& position) const;

    // Lays the entries out for the plot's size now (done by itself when the
    // plot is resized and before every redraw).
    void layOut();

signals:
    // The user folded or unfolded the legend.
    void foldedChanged(bool folded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCustomPlot& plot_;
    QCPLayoutGrid* row_ = nullptr;
    QPointer<QCPTextElement> foldedLine_;
    bool folded_ = false;
    int entries_ = 0;
    bool laying_ = false;
};
