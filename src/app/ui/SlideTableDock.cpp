/*
 * Shows the slides in a sortable table with a line of statistics below, and lets the user rename,
 * delete, review, measure again or choose a reference. The view sees the model through a sorting
 * proxy, so a table row and a model row are different numbers, and rows are mapped back before
 * they reach the model, the plot or the signals. Selection changes go to the plot sync; model
 * changes refresh the summary and then the actions. Deletions go through an undo stack, which is
 * emptied when the model is reset.
 */
#include "SlideTableDock.h"

#include "DisplayPlot.h"
#include "SlideModel.h"
#include "SlidePlotSync.h"
#include "SlideSpread.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUndoCommand>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A hidden slide's row is greyed, the reference's in bold.
class SlideRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Runs for the cells of each column, so it looks up the row's check state through a sibling
    // index. The base class goes first because it fills the option from the model and could
    // replace a font or colour set earlier. A state other than Checked counts as hidden.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QModelIndex visible = index.siblingAtColumn(SlideModel::VisibleColumn);
        if (visible.data(Qt::CheckStateRole).toInt() != Qt::Checked)
            option->palette.setColor(QPalette::Text,
                                     option->palette.color(QPalette::Disabled, QPalette::Text));
        if (index.data(SlideModel::ReferenceRole).toBool())
            option->font.setBold(true);
    }
};

// The curve's look in small: its fill, with its line across.
class SwatchDelegate : public SlideRowDelegate
{
public:
    using SlideRowDelegate::SlideRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        SlideRowDelegate::paint(painter, option, index);
        const int style = index.data(SlideModel::StyleRole).toInt();
        const QRect box = option.rect.adjusted(4, 3, -4, -3);
        // The view draws other cells with the same painter, so the pen and the render hint must be
        // put back afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // White lies under the brush, so that a brush with transparency or a pattern does not let
        // the row's selection colour through.
        painter->fillRect(box, Qt::white);
        painter->fillRect(box, slideBrush(style));
        QPen line = slidePen(style);
        line.setWidthF(2.0);
        painter->setPen(line);
        painter->drawLine(QPointF(box.left() + 2, box.center().y() + 0.5),
                          QPointF(box.right() - 2, box.center().y() + 0.5));
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 1.0));
        painter->drawRect(box);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // At least 44 pixels wide: the 4 pixel margins in paint then leave a swatch of 36.
        const QSize text = SlideRowDelegate::sizeHint(option, index);
        return QSize(std::max(text.width(), 44), text.height());
    }
};

// Deleting slides: they leave the model and the plot; undo puts them back at
// their rows with everything they had.
class DeleteSlidesCommand : public QUndoCommand
{
public:
    DeleteSlidesCommand(SlideSession& session, const QList<int>& rows)
        : session_(session), model_(session.model())
    {
        for (int row : rows)
            numbers_.insert(model_.slide(row).number);
        // The undo action puts its own word before this text: "Annulla eliminazione di 3 slide".
        setText(SlideTableDock::tr("eliminazione di %1 slide").arg(numbers_.size()));
    }

    void redo() override
    {
        // By number: the rows may have moved since the first time.
        QList<int> rows;
        for (int row = 0; row < model_.rowCount(); ++row)
            if (numbers_.contains(model_.slide(row).number))
                rows << row;
        // The removed slides live in taken_ until undo hands them back. Changes go through
        // session_; model_ is only read here.
        taken_ = session_.remove(rows);
    }

    void undo() override
    {
        session_.restore(taken_);
        taken_.clear();
    }

private:
    SlideSession& session_;
    const SlideModel& model_;
    QSet<int> numbers_;
    std::vector<SlideModel::Taken> taken_;
};

// Writes one figure as mean ± deviation with its range: 4 values among 5 slides give "velocità
// 1,42 ± 0,08 m/s (1,30–1,55) su 4" in an Italian locale. A lone value is shown without deviation
// and range, and no value gives a dash. The unit brings its own leading space, so that "°/s" can
// sit right against the number.
QString spreadText(const QString& label, const FigureSpread& spread, int slides,
                   const QString& unit, int decimals)
{
    const QLocale locale;
    const auto number = [&](double value) { return locale.toString(value, 'f', decimals); };
    if (spread.count == 0)
        return SlideTableDock::tr("%1 –").arg(label);
    QString text;
    if (spread.count == 1)
        text = SlideTableDock::tr("%1 %2%3").arg(label, number(spread.mean), unit);
    else
        text = SlideTableDock::tr("%1 %2 ± %3%4 (%5–%6)")
                   .arg(label, number(spread.mean), number(spread.deviation), unit,
                        number(spread.low), number(spread.high));
    if (spread.count < slides)
        text += SlideTableDock::tr(" su %1").arg(spread.count);
    return text;
}

} // namespace

SlideTableDock::SlideTableDock(SlidePlotSync& sync, QWidget* parent)
    : QDockWidget(tr("Slide"), parent), sync_(sync), model_(sync.model())
{
    setObjectName(QStringLiteral("slideTableDock"));

    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(&model_);
    // The order comes from SortRole, not from the text shown, and dynamic sorting moves a row when
    // its value changes. A table row number must therefore not be kept across a change of the
    // model.
    proxy_->setSortRole(SlideModel::SortRole);
    proxy_->setSortLocaleAware(true);
    proxy_->setDynamicSortFilter(true);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("slideTable"));
    // Comes before the header modes and the selection connection below: the header has sections
    // only once there is a model, and setModel gives the view a new selection model.
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No key or click opens an editor by itself; renameCurrent does it explicitly, which leaves
    // the double click free for reviewing.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setItemDelegate(new SlideRowDelegate(view_));
    view_->setItemDelegateForColumn(SlideModel::ColourColumn, new SwatchDelegate(view_));
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->verticalHeader()->setVisible(false);
    view_->setWordWrap(false);
    // In the slides' order until a column is chosen.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's indicator, so the indicator has to be cleared
    // before this.
    view_->setSortingEnabled(true);
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(SlideModel::NameColumn, QHeaderView::Interactive);
    header->resizeSection(SlideModel::NameColumn, 160);
    header->setStretchLastSection(true);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("slideSummary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(view_, 1);
    layout->addWidget(summary_);
    setWidget(content);

    undoAction_ = undo_.createUndoAction(this, tr("Annulla"));
    undoAction_->setShortcut(QKeySequence::Undo);
    addAction(undoAction_);

    deleteAction_ = new QAction(tr("&Elimina"), this);
    deleteAction_->setShortcut(QKeySequence::Delete);
    // Only while the table itself has the focus: the Delete key of a name
    // being edited stays the editor's.
    deleteAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteAction_, &QAction::triggered, this, &SlideTableDock::deleteSelected);
    view_->addAction(deleteAction_);

    renameAction_ = new QAction(tr("&Rinomina"), this);
    renameAction_->setShortcut(Qt::Key_F2);
    renameAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(renameAction_, &QAction::triggered, this, &SlideTableDock::renameCurrent);
    view_->addAction(renameAction_);

    referenceAction_ = new QAction(tr("Usa come ri&ferimento"), this);
    connect(referenceAction_, &QAction::triggered, this, &SlideTableDock::useCurrentAsReference);
    noReferenceAction_ = new QAction(tr("&Nessun riferimento"), this);
    connect(noReferenceAction_, &QAction::triggered, this, [this] { model_.setReference(-1); });

    reviewAction_ = new QAction(tr("Ri&vedi"), this);
    reviewAction_->setStatusTip(tr("Rivedere la slide fotogramma per fotogramma"));
    connect(reviewAction_, &QAction::triggered, this, [this] {
        const QModelIndex current = view_->currentIndex();
        if (current.isValid())
            emit reviewRequested(modelRow(current.row()));
    });

    reanalyseAction_ = new QAction(tr("Ri&analizza con le impostazioni attuali"), this);
    reanalyseAction_->setStatusTip(
        tr("Misurare di nuovo il video della slide, come una nuova slide"));
    connect(reanalyseAction_, &QAction::triggered, this, [this] {
        const QModelIndex current = view_->currentIndex();
        if (current.isValid())
            emit reanalyseRequested(modelRow(current.row()));
    });

    // A double click on the name renames the slide (as F2 does); anywhere
    // else in the row it reviews the slide.
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        view_->setCurrentIndex(index);
        if (index.column() == SlideModel::NameColumn)
            renameCurrent();
        else
            emit reviewRequested(modelRow(index.row()));
    });
    connect(view_, &QWidget::customContextMenuRequested, this, &SlideTableDock::showContextMenu);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        sync_.setSelectedRows(selectedRows());
        updateActions();
    });
    // The undo commands hold slides and numbers of the old contents, which must not be put back
    // into the model after a reset.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { undo_.clear(); });
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &SlideTableDock::updateSummary);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &SlideTableDock::updateSummary);
    connect(&model_, &QAbstractItemModel::modelReset, this, &SlideTableDock::updateSummary);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &SlideTableDock::updateSummary);
    // The header measures its columns when the table is laid out, not when a
    // row comes or a figure changes: measure them then too, so that no source
    // or direction is cut short.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(proxy_, signal, this, &SlideTableDock::fitColumns);
    connect(proxy_, &QAbstractItemModel::dataChanged, this, &SlideTableDock::fitColumns);
    updateActions();
    updateSummary();
}

void SlideTableDock::fitColumns()
{
    QHeaderView* header = view_->horizontalHeader();
    // The last section is left out because it stretches to fill the view, and the name column is
    // passed over because its mode is Interactive: a width the user gave it stays.
    for (int column = 0; column + 1 < header->count(); ++column)
        if (header->sectionResizeMode(column) == QHeaderView::ResizeToContents)
            view_->resizeColumnToContents(column);
}

// Column 0 stands for the whole row. A table row out of range gives an invalid index, and so -1.
int SlideTableDock::modelRow(int tableRow) const
{
    return proxy_->mapToSource(proxy_->index(tableRow, 0)).row();
}

QList<int> SlideTableDock::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = view_->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected)
        rows << proxy_->mapToSource(index).row();
    // Callers get ascending model rows whatever the table's sorting: table rows 0 and 1 that show
    // model rows 4 and 2 give 2, 4.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SlideTableDock::deleteSelected()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // push takes ownership of the command and calls its redo at once, which is what removes the
    // slides.
    undo_.push(new DeleteSlidesCommand(sync_.session(), rows));
}

void SlideTableDock::useCurrentAsReference()
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return;
    const int row = proxy_->mapToSource(current).row();
    // Choosing the current reference again clears it: -1 means no reference.
    model_.setReference(model_.referenceRow() == row ? -1 : row);
}

void SlideTableDock::renameCurrent()
{
    const QModelIndex current = view_->currentIndex();
    if (current.isValid())
        view_->edit(current.siblingAtColumn(SlideModel::NameColumn));
}

void SlideTableDock::showContextMenu(const QPoint& position)
{
    const QModelIndex index = view_->indexAt(position);
    // A right click on a row outside the selection selects that row alone; one inside it keeps the
    // whole selection. With rows 1 to 3 selected and a click on 2, deleting takes all three, while
    // reviewing opens row 2, made current below without touching the selection.
    if (index.isValid() && !view_->selectionModel()->isSelected(index))
        view_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    if (index.isValid())
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // Changing the current cell with NoUpdate emits no selectionChanged, so the actions are
    // refreshed here, before the menu shows them.
    updateActions();

    // The menu does not own the actions added to it, so they outlive this local object.
    QMenu menu(this);
    menu.addAction(reviewAction_);
    menu.addAction(reanalyseAction_);
    menu.addAction(renameAction_);
    menu.addAction(referenceAction_);
    menu.addAction(noReferenceAction_);
    menu.addSeparator();
    menu.addAction(deleteAction_);
    menu.addSeparator();
    menu.addAction(undoAction_);
    menu.exec(view_->viewport()->mapToGlobal(position));
}

// Deleting works on the selection, reviewing and measuring again on the current cell. The two can
// differ, as after a Ctrl+click that deselects a row but leaves it current.
void SlideTableDock::updateActions()
{
    const bool any = !selectedRows().isEmpty();
    deleteAction_->setEnabled(any);
    renameAction_->setEnabled(any);
    reviewAction_->setEnabled(view_->currentIndex().isValid());
    reanalyseAction_->setEnabled(view_->currentIndex().isValid());
    referenceAction_->setEnabled(any);
    noReferenceAction_->setEnabled(model_.referenceRow() >= 0);
}

QString SlideTableDock::summaryText() const
{
    const SlideSpread s = spreadOfVisible(model_);
    if (model_.rowCount() == 0)
        return tr("Nessuna slide nel grafico");
    // Slides that are all hidden get a text of their own, different from that of an empty model;
    // past this check n is at least 1.
    if (s.slides == 0)
        return tr("Nessuna slide mostrata");
    const QStringList parts{
        tr("n = %1").arg(s.slides),
        spreadText(tr("velocità"), s.speed, s.slides, tr(" m/s"), 2),
        spreadText(tr("rotazione"), s.turnRate, s.slides, tr("°/s"), 1),
        spreadText(tr("giri"), s.turns, s.slides, QString(), 2),
    };
    return parts.join(QStringLiteral(" · "));
}

void SlideTableDock::updateSummary()
{
    // The actions follow the model too, not only the selection: whether there is a reference to
    // clear depends on the model's reference row.
    summary_->setText(summaryText());
    updateActions();
}
