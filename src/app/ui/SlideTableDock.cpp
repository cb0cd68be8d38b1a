/*
 * Shows the slides of a shared model as a sortable table in a dock, with boxes to filter and group
 * them above and summary lines below. Rows pass from the model through a proxy, which asks the
 * plot sync's filter, to the view, whose delegates draw and edit the cells; a table row must
 * therefore be mapped to a model row before the model, the commands or a signal gets it. A choice
 * in the boxes goes to the filter, whose change signal refreshes rows and summary. The selection
 * goes the other way, to the plot sync.
 */
#include "SlideTableDock.h"

#include "DisplayPlot.h"
#include "SlideCommands.h"
#include "SlideModel.h"
#include "SlidePlotSync.h"
#include "SlideSession.h"
#include "SlideSummaryText.h"
#include "TagHistory.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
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
    // The base fills the option from the index first; the grey and the bold then go over what it
    // set.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The check state lives in one column only, so every cell of the row looks it up there.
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
        // The base draws background and selection first; the swatch goes on top, 4 pixels in from
        // the sides and 3 from top and bottom, so a cell of 44 by 24 holds a box of 36 by 18.
        SlideRowDelegate::paint(painter, option, index);
        const int style = index.data(SlideModel::StyleRole).toInt();
        const QRect box = option.rect.adjusted(4, 3, -4, -3);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // White lies under the fill so that a brush that does not cover fully looks the same on a
        // selected row as on any other.
        painter->fillRect(box, Qt::white);
        painter->fillRect(box, slideBrush(style));
        QPen line = slidePen(style);
        line.setWidthF(2.0);
        painter->setPen(line);
        painter->drawLine(QPointF(box.left() + 2, box.center().y() + 0.5),
                          QPointF(box.right() - 2, box.center().y() + 0.5));
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 1.0));
        painter->drawRect(box);
        // The view draws its other cells with the same painter, so pen and render hint must be put
        // back.
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The colour column is sized to its contents, so this hint sets its width: 44 pixels at
        // least, whatever the text needs.
        const QSize text = SlideRowDelegate::sizeHint(option, index);
        return QSize(std::max(text.width(), 44), text.height());
    }
};

// Player and shot: free text, with the names given before offered in a
// list (for a shot, those given to the row's player).
class TagDelegate : public SlideRowDelegate
{
public:
    TagDelegate(const SlideModel& model, QObject* parent) : SlideRowDelegate(parent), model_(model)
    {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // What is typed is not added to the list by the box itself; the text reaches the model
        // through setModelData.
        box->setInsertPolicy(QComboBox::NoInsert);
        QStringList offered;
        if (index.column() == SlideModel::PlayerColumn) {
            // The model's names come before the remembered ones, and removeDuplicates keeps the
            // first of equals, so that order holds in the list.
            offered = model_.players() + taghistory::players();
        } else {
            const QString player =
                index.siblingAtColumn(SlideModel::PlayerColumn).data(Qt::EditRole).toString();
            offered = model_.shotsOf(player) + taghistory::shotsOf(player);
        }
        offered.removeDuplicates();
        offered.removeAll(QString());
        box->addItems(offered);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        // A popup leaves the typed text alone; the inline completion an editable box has by
        // default would fill in the rest, and a new name that begins like an old one would be
        // awkward to enter.
        box->completer()->setCompletionMode(QCompleter::PopupCompletion);
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Adding the items made the first one current, so the cell's own text must replace it,
        // whether or not it is in the list.
        static_cast<QComboBox*>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
        const QString player =
            index.siblingAtColumn(SlideModel::PlayerColumn).data(Qt::EditRole).toString();
        const QString shot =
            index.siblingAtColumn(SlideModel::ShotColumn).data(Qt::EditRole).toString();
        // A shot is passed along only when the shot column was edited; an edited player goes with
        // an empty one.
        taghistory::remember(player, index.column() == SlideModel::ShotColumn ? shot : QString());
    }

private:
    const SlideModel& model_;
};

} // namespace

// The table's rows: the slides the filter lets through (hidden ones too,
// greyed), sorted by a column; ties keep the slides' order, and a table
// grouped by player and way of turning sorts each player's slides by way.
class SlideTableProxy : public QSortFilterProxyModel
{
public:
    SlideTableProxy(SlidePlotSync& sync, QObject* parent)
        : QSortFilterProxyModel(parent), sync_(sync)
    {}

    void filterChanged() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        // The row is the model's, not the table's; it is checked against the row count before the
        // slide is fetched.
        return row < sync_.model().rowCount() && sync_.filter().accepts(sync_.model().slide(row));
    }

    // Compares the sort role's values both ways to find a tie, then by way of turning where the
    // grouping asks for it, then by row. Both indexes are the model's, so row() is the slide's
    // place there, and two different rows never compare as equal.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        if (QSortFilterProxyModel::lessThan(left, right))
            return true;
        if (QSortFilterProxyModel::lessThan(right, left))
            return false;
        // Only a sort on the player column gets this second key; on the other columns a tie goes
        // straight to the row.
        if (left.column() == SlideModel::PlayerColumn &&
            sync_.filter().grouping() == SlideFilter::Grouping::PlayerAndDirection) {
            const QModelIndex l = left.siblingAtColumn(SlideModel::DirectionColumn);
            const QModelIndex r = right.siblingAtColumn(SlideModel::DirectionColumn);
            if (QSortFilterProxyModel::lessThan(l, r))
                return true;
            if (QSortFilterProxyModel::lessThan(r, l))
                return false;
        }
        return left.row() < right.row();
    }

private:
    SlidePlotSync& sync_;
};

namespace {} // namespace

// Builds the proxy before the view and the view before its connections, since each needs the one
// before. The model, the sync and the commands are held by reference and must outlive the dock.
SlideTableDock::SlideTableDock(SlidePlotSync& sync, SlideCommands& commands, QWidget* parent)
    : QDockWidget(tr("Slide"), parent), sync_(sync), model_(sync.model()), commands_(commands)
{
    setObjectName(QStringLiteral("slideTableDock"));

    proxy_ = new SlideTableProxy(sync_, this);
    proxy_->setSourceModel(&model_);
    proxy_->setSortRole(SlideModel::SortRole);
    proxy_->setSortLocaleAware(true);
    proxy_->setDynamicSortFilter(true);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("slideTable"));
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No click or key opens an editor by itself; edit() is called by renameCurrent and the double
    // click handler alone.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not own its delegates, so they are made its children to go with it. A column's
    // delegate replaces this one there, which is why the others derive from it: the grey and the
    // bold then reach those columns too.
    view_->setItemDelegate(new SlideRowDelegate(view_));
    view_->setItemDelegateForColumn(SlideModel::ColourColumn, new SwatchDelegate(view_));
    for (int column : {int(SlideModel::PlayerColumn), int(SlideModel::ShotColumn)})
        view_->setItemDelegateForColumn(column, new TagDelegate(model_, view_));
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->verticalHeader()->setVisible(false);
    view_->setWordWrap(false);
    // In the slides' order until a column is chosen.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's indicator, so the indicator must be cleared
    // before this line.
    view_->setSortingEnabled(true);
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(SlideModel::NameColumn, QHeaderView::Interactive);
    header->resizeSection(SlideModel::NameColumn, 160);
    for (int column : {int(SlideModel::PlayerColumn), int(SlideModel::ShotColumn)}) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, 110);
    }
    header->setStretchLastSection(true);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("slideSummary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Which slides are shown, and how they are grouped.
    player_ = new QComboBox(this);
    player_->setObjectName(QStringLiteral("playerFilter"));
    way_ = new QComboBox(this);
    way_->setObjectName(QStringLiteral("wayFilter"));
    // Each entry carries its enum value as data and applyFilter reads that back, so the texts can
    // be translated and the entries reordered freely.
    way_->addItem(tr("Tutti i versi"), int(SlideFilter::Way::Any));
    way_->addItem(tr("orario"), int(SlideFilter::Way::Clockwise));
    way_->addItem(tr("antiorario"), int(SlideFilter::Way::CounterClockwise));
    way_->addItem(tr("verso ignoto"), int(SlideFilter::Way::Unknown));
    grouping_ = new QComboBox(this);
    grouping_->setObjectName(QStringLiteral("grouping"));
    grouping_->addItem(tr("Nessun gruppo"), int(SlideFilter::Grouping::None));
    grouping_->addItem(tr("Per giocatore"), int(SlideFilter::Grouping::Player));
    grouping_->addItem(tr("Per verso"), int(SlideFilter::Grouping::Direction));
    grouping_->addItem(tr("Per giocatore e verso"), int(SlideFilter::Grouping::PlayerAndDirection));
    // Narrow enough that the table and the rotation view share the width of
    // the narrowest window (half a laptop's screen).
    for (QComboBox* box : {player_, way_, grouping_}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 8);
    }
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(0, 0, 0, 0);
    auto* showLabel = new QLabel(tr("&Mostra:"), this);
    showLabel->setBuddy(player_);
    auto* groupLabel = new QLabel(tr("Ra&ggruppa:"), this);
    groupLabel->setBuddy(grouping_);
    filters->addWidget(showLabel);
    filters->addWidget(player_);
    filters->addWidget(way_);
    filters->addSpacing(12);
    filters->addWidget(groupLabel);
    filters->addWidget(grouping_);
    filters->addStretch(1);
    // The player box is still empty here, so its index is -1: the first entry is chosen and
    // applyFilter is not called.
    updatePlayers();
    // activated comes only from the user's choice; code that changes a box must call applyFilter
    // itself, as updatePlayers does.
    connect(player_, QOverload<int>::of(&QComboBox::activated), this, &SlideTableDock::applyFilter);
    connect(way_, QOverload<int>::of(&QComboBox::activated), this, &SlideTableDock::applyFilter);
    connect(grouping_, QOverload<int>::of(&QComboBox::activated), this,
            &SlideTableDock::applyFilter);
    // The proxy does not watch the filter, so it has to be told to test its rows again.
    connect(&sync_.filter(), &SlideFilter::changed, this, [this] {
        proxy_->filterChanged();
        updateSummary();
    });

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(filters);
    layout->addWidget(view_, 1);
    // Many groups scroll their lines rather than squeeze the table.
    summaryArea_ = new QScrollArea(this);
    summaryArea_->setWidget(summary_);
    // The label takes the width of the area and wraps to it, so only its height can outgrow the
    // area.
    summaryArea_->setWidgetResizable(true);
    summaryArea_->setFrameShape(QFrame::NoFrame);
    summaryArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(summaryArea_);
    setWidget(content);

    deleteAction_ = new QAction(tr("&Elimina"), this);
    deleteAction_->setShortcut(QKeySequence::Delete);
    // Only while the table itself has the focus: the Delete key of a name
    // being edited stays the editor's.
    deleteAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteAction_, &QAction::triggered, this, &SlideTableDock::deleteSelected);
    // A shortcut limited to its widget works only on a widget the action has been added to; being
    // in the context menu is not enough.
    view_->addAction(deleteAction_);

    renameAction_ = new QAction(tr("&Rinomina"), this);
    renameAction_->setShortcut(Qt::Key_F2);
    renameAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(renameAction_, &QAction::triggered, this, &SlideTableDock::renameCurrent);
    view_->addAction(renameAction_);

    referenceAction_ = new QAction(tr("Usa come ri&ferimento"), this);
    connect(referenceAction_, &QAction::triggered, this, &SlideTableDock::useCurrentAsReference);
    noReferenceAction_ = new QAction(tr("&Nessun riferimento"), this);
    // A reference row of -1 means none.
    connect(noReferenceAction_, &QAction::triggered, this, [this] { model_.setReference(-1); });

    reviewAction_ = new QAction(tr("Ri&vedi"), this);
    reviewAction_->setStatusTip(tr("Rivedere la slide fotogramma per fotogramma"));
    // Acts on the current row, not the whole selection, and sends the model's row, as the table's
    // changes with sort and filter.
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

    findVideoAction_ = new QAction(tr("&Trova il video…"), this);
    findVideoAction_->setStatusTip(
        tr("Dire dove si trova ora il video della slide, se è stato spostato"));
    connect(findVideoAction_, &QAction::triggered, this, &SlideTableDock::findCurrentVideo);

    // A double click on a text the user gives (name, player, shot,
    // comment) edits it (as F2 does); anywhere else in the row it reviews
    // the slide.
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        view_->setCurrentIndex(index);
        if (index.flags().testFlag(Qt::ItemIsEditable))
            view_->edit(index);
        else
            emit reviewRequested(modelRow(index.row()));
    });
    connect(view_, &QWidget::customContextMenuRequested, this, &SlideTableDock::showContextMenu);
    // The view gets a new selection model with each setModel, so this must be connected after the
    // proxy is set.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        sync_.setSelectedRows(selectedRows());
        updateActions();
    });
    connect(&model_, &SlideModel::slidesEdited, this, &SlideTableDock::updatePlayers);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&model_, signal, this, &SlideTableDock::updatePlayers);
    connect(&model_, &QAbstractItemModel::modelReset, this, &SlideTableDock::updatePlayers);
    // The proxy connected itself to the model in setSourceModel, before these, and slots run in
    // the order they were connected: its rows are up to date when updateSummary reaches
    // updateActions, which maps rows through it.
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &SlideTableDock::updateSummary);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &SlideTableDock::updateSummary);
    connect(&model_, &QAbstractItemModel::modelReset, this, &SlideTableDock::updateSummary);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &SlideTableDock::updateSummary);
    // The header measures its columns when the table is laid out, not when a
    // row comes or a figure changes: measure them then too, so that no source
    // or direction is cut short.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(proxy_, signal, this, &SlideTableDock::fitColumns);
    // These listen to the proxy, not the model, because a slide the filter lets through again is a
    // new row only there.
    connect(proxy_, &QAbstractItemModel::dataChanged, this, &SlideTableDock::fitColumns);
    updateActions();
    updateSummary();
}

// Measures again just the columns sized to their contents. Name, player and shot keep the width
// the user gave them, and the last column is left out because it stretches to fill the table.
void SlideTableDock::fitColumns()
{
    QHeaderView* header = view_->horizontalHeader();
    for (int column = 0; column + 1 < header->count(); ++column)
        if (header->sectionResizeMode(column) == QHeaderView::ResizeToContents)
            view_->resizeColumnToContents(column);
}

// Any column would do for the mapping; a row outside the table gives -1.
int SlideTableDock::modelRow(int tableRow) const
{
    return proxy_->mapToSource(proxy_->index(tableRow, 0)).row();
}

// Model rows in ascending order. The selection comes in no order to rely on, and the sort mixes
// rows further: if the table shows model rows 2, 0, 1 and the top two are selected, the result is
// 0, 2.
QList<int> SlideTableDock::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = view_->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected)
        rows << proxy_->mapToSource(index).row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QAction* SlideTableDock::undoAction() const
{
    return commands_.undoAction();
}

void SlideTableDock::deleteSelected()
{
    commands_.deleteRows(selectedRows());
}

// Asks where the current slide's video is now, then looks in the same new folder for the videos of
// other slides that went missing from the same old one. A cancelled dialog changes nothing.
void SlideTableDock::findCurrentVideo()
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return;
    const int row = modelRow(current.row());
    const QString name = model_.displayName(row);
    const QFileInfo old(model_.slide(row).video);
    // Name and folder are taken before the slide is given its new path, as the search and the note
    // below still need the old ones.
    const QString oldFolder = old.absolutePath();
    // The dialog opens in the old folder if it still exists, otherwise in the home folder, with
    // the old file name suggested.
    const QString start = QFileInfo(oldFolder).isDir() ? oldFolder : QDir::homePath();
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Trova il video di %1").arg(name), QDir(start).filePath(old.fileName()),
        tr("Video (*.mp4 *.MP4 *.mov *.MOV *.m4v *.avi *.AVI *.mkv *.webm *.mpg *.mpeg *.wmv "
           "*.3gp);;Tutti i file (*)"));
    if (path.isEmpty())
        return;
    sync_.session().relocateVideo(row, path);
    // The other slides whose videos were in the same folder and are gone:
    // a video of the same name in the new folder is theirs.
    const QDir newFolder = QFileInfo(path).absoluteDir();
    int moved = 0;
    for (int other = 0; other < model_.rowCount(); ++other) {
        const PlotSlide& s = model_.slide(other);
        // A slide whose video is still where it was is left alone, even if the new folder has a
        // file of that name.
        if (other == row || s.video.isEmpty() || QFileInfo(s.video).isFile())
            continue;
        const QFileInfo missing(s.video);
        // Matches by the other slide's own file name, not by the name just picked. With clip1.mp4
        // moved from folder A to B, a slide with a missing A/clip2.mp4 gets B/clip2.mp4 if that
        // file exists; one missing from folder C is passed over.
        const QString candidate = newFolder.filePath(missing.fileName());
        if (missing.absolutePath() == oldFolder && QFileInfo(candidate).isFile()) {
            sync_.session().relocateVideo(other, candidate);
            ++moved;
        }
    }
    emit note(moved == 0 ? tr("%1: il video è ora %2").arg(name, QDir::toNativeSeparators(path))
                         : tr("%1: il video è ora %2; nella stessa cartella anche quelli di "
                              "altre %3 slide")
                               .arg(name, QDir::toNativeSeparators(path))
                               .arg(moved));
}

// Fills the player box again from the model and keeps the choice by name, since a player's place
// in the list may shift as slides come and go.
void SlideTableDock::updatePlayers()
{
    const QString chosen = player_->currentData().toString();
    const int chosenIndex = player_->currentIndex();
    {
        const QSignalBlocker block(player_);
        player_->clear();
        player_->addItem(tr("Tutti i giocatori"), QString());
        // Empty data already stands for all players, so slides without one get a line break as
        // their mark; applyFilter knows it by the same string.
        player_->addItem(tr("Senza giocatore"), QStringLiteral("\n"));
        for (const QString& name : model_.players())
            player_->addItem(name, name);
        const int again = player_->findData(chosen);
        // An index of 0 or less means all players, or a box not filled yet; a name no longer in
        // the list falls back to the first entry as well.
        player_->setCurrentIndex(chosenIndex <= 0 || again < 0 ? 0 : again);
    }
    // A player chosen whose slides are all gone: every player's again.
    if (chosenIndex > 0 && player_->currentIndex() == 0)
        applyFilter();
}

// Hands the state of the three boxes to the filter. The table is sorted anew only when the
// grouping changes, so picking a player or a way leaves a column the user sorted by in place;
// going back to no grouping keeps the last sort too.
void SlideTableDock::applyFilter()
{
    SlideFilter& filter = sync_.filter();
    const QString player = player_->currentData().toString();
    const bool noPlayer = player == QStringLiteral("\n");
    filter.setPlayer(noPlayer ? QString() : player, noPlayer);
    filter.setWay(static_cast<SlideFilter::Way>(way_->currentData().toInt()));
    const auto grouping = static_cast<SlideFilter::Grouping>(grouping_->currentData().toInt());
    if (grouping != filter.grouping()) {
        // Set before sorting, since lessThan reads the grouping from the filter.
        filter.setGrouping(grouping);
        // A grouped table lists each group's slides together.
        if (grouping == SlideFilter::Grouping::Player ||
            grouping == SlideFilter::Grouping::PlayerAndDirection)
            view_->sortByColumn(SlideModel::PlayerColumn, Qt::AscendingOrder);
        else if (grouping == SlideFilter::Grouping::Direction)
            view_->sortByColumn(SlideModel::DirectionColumn, Qt::AscendingOrder);
    }
}

// The height the dock needs to show this many rows, with room for two summary lines. With a header
// of 24, rows of 24, boxes of 26, line spacing of 16, a title bar of 20 and a scroll bar of 14,
// five rows take 24 + 120 + 26 + 40 + 56 + 14 = 280 pixels.
int SlideTableDock::heightForRows(int rows) const
{
    const int row = view_->verticalHeader()->defaultSectionSize();
    const int header = view_->horizontalHeader()->sizeHint().height();
    const int filters = player_->sizeHint().height();
    const int summary = summary_->fontMetrics().lineSpacing() * 2 + 8;
    // The dock's title, the frame, the layout's margins and spacing.
    const int chrome = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 36;
    // The scroll bar is counted whether or not it shows, so that it does not cover the last row
    // when it does.
    return header + rows * row + filters + summary + chrome +
           view_->horizontalScrollBar()->sizeHint().height();
}

void SlideTableDock::useCurrentAsReference()
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return;
    const int row = proxy_->mapToSource(current).row();
    // Choosing the slide that is already the reference clears it. Both sides are model rows, so
    // the comparison holds under any sort.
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
    // A right click outside the selection selects that row alone; one inside it keeps the whole
    // selection, so that several slides can be deleted from the menu.
    if (index.isValid() && !view_->selectionModel()->isSelected(index))
        view_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    // Review, re-analysis and finding the video act on the current row, so it moves to the clicked
    // one, without touching the selection.
    if (index.isValid())
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // Moving the current row alone does not emit selectionChanged, so the actions are brought up
    // to date here.
    updateActions();

    QMenu menu(this);
    menu.addAction(reviewAction_);
    menu.addAction(reanalyseAction_);
    menu.addAction(findVideoAction_);
    menu.addAction(renameAction_);
    menu.addAction(referenceAction_);
    menu.addAction(noReferenceAction_);
    menu.addSeparator();
    menu.addAction(deleteAction_);
    menu.addSeparator();
    menu.addAction(commands_.undoAction());
    // The position is in the viewport's coordinates, below the header, and so must be mapped from
    // there and not from the view.
    menu.exec(view_->viewport()->mapToGlobal(position));
}

void SlideTableDock::updateActions()
{
    const bool any = !selectedRows().isEmpty();
    deleteAction_->setEnabled(any);
    renameAction_->setEnabled(any);
    reviewAction_->setEnabled(view_->currentIndex().isValid());
    reanalyseAction_->setEnabled(view_->currentIndex().isValid());
    // The current index is tested first: without one, modelRow would give -1 and there would be no
    // slide to ask for its video.
    findVideoAction_->setEnabled(
        view_->currentIndex().isValid() &&
        !model_.slide(modelRow(view_->currentIndex().row())).video.isEmpty());
    referenceAction_->setEnabled(any);
    noReferenceAction_->setEnabled(model_.referenceRow() >= 0);
}

QString SlideTableDock::summaryText() const
{
    return SlideSummaryText::lines(model_, &sync_.filter()).join(QLatin1Char('\n'));
}

void SlideTableDock::fitSummary()
{
    // As tall as its lines, up to four of them; more scroll.
    const int width = std::max(100, summaryArea_->viewport()->width());
    const int needed = summary_->heightForWidth(width);
    const int most = summary_->fontMetrics().lineSpacing() * 4 + 4;
    // At least one line high, even for an empty text. With a line spacing of 16 the limit is 68
    // pixels: two lines take 32, while seven would need 112 and get 68 with scrolling.
    summaryArea_->setFixedHeight(
        std::min(std::max(needed, summary_->fontMetrics().lineSpacing()), most));
}

void SlideTableDock::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    // A new width wraps the lines differently, and the area's fixed height does not follow by
    // itself.
    fitSummary();
}

void SlideTableDock::updateSummary()
{
    // The text goes in first, because fitSummary measures the label as it stands.
    summary_->setText(summaryText());
    fitSummary();
    // A change in the model can alter the reference row or a slide's video while the selection
    // stays the same, so the actions are checked here too.
    updateActions();
}
