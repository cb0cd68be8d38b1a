#pragma once

#include <QDockWidget>
#include <QList>

class QAction;
class QComboBox;
class QLabel;
class QModelIndex;
class QScrollArea;
class QTableView;
class SlideCommands;
class SlideModel;
class SlidePlotSync;
class SlideTableProxy;

// The slide table, docked by the plot: one row per slide on the plot, sorted
// by any column. The checkbox hides or shows a slide's curve; F2 or a double
// click edits its name, and its player, shot and comment are edited in
// their cells (the player's past shots offered); a double click elsewhere or
// the context menu's "Rivedi" asks for its review and "Rianalizza con le
// impostazioni attuali" for a new measure; "Trova il video…" tells where a
// moved video is now. The Delete key or the context menu deletes the
// selected slides (Ctrl+Z brings them back), and the context menu makes a
// slide the reference that the others' speed and turn rate are compared
// with. Selected rows pick out their curves on the plot. Above the table,
// which slides are shown (a player's, a way of turning) and how they are
// grouped; below it, the summary of the slides shown, one line per group.
class SlideTableDock : public QDockWidget
{
    Q_OBJECT

public:
    SlideTableDock(SlidePlotSync& sync, SlideCommands& commands, QWidget* parent = nullptr);

    QTableView* view() const { return view_; }
    QLabel* summary() const { return summary_; }
    QComboBox* playerFilter() const { return player_; }
    QComboBox* wayFilter() const { return way_; }
    QComboBox* grouping() const { return grouping_; }
    // Ctrl+Z: the window's undo of the slides' deletions and Reset.
    QAction* undoAction() const;
    QAction* deleteAction() const { return deleteAction_; }
    QAction* referenceAction() const { return referenceAction_; }
    QAction* reviewAction() const { return reviewAction_; }
    QAction* reanalyseAction() const { return reanalyseAction_; }
    QAction* findVideoAction() const { return findVideoAction_; }

    // The selected slides, by model row, in order.
    QList<int> selectedRows() const;
    // The model row shown at the table's row.
    int modelRow(int tableRow) const;

    // Deletes the selected slides, as one step that undo takes back.
    void deleteSelected();
    // Makes the current slide the reference; none when it is already.
    void useCurrentAsReference();
    // Starts editing the current slide's name.
    void renameCurrent();
    // Asks where the current slide's video is now.
    void findCurrentVideo();

    // The summary's text for the slides shown now.
    QString summaryText() const;
    // The table's height for this many rows, with its header, the filters
    // and the summary.
    int heightForRows(int rows) const;

signals:
    // A double click or "Rivedi": the slide at the model's row is to be
    // reviewed frame by frame.
    void reviewRequested(int row);
    // "Rianalizza con le impostazioni attuali": the slide at the model's row
    // is to be measured again from its video, as a new slide.
    void reanalyseRequested(int row);
    // A passing note for the status bar.
    void note(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitSummary();
    void showContextMenu(const QPoint& position);
    void updateActions();
    void updateSummary();
    void updatePlayers();
    void applyFilter();
    // Fits the columns sized by their contents to the rows now in the table.
    void fitColumns();

    SlidePlotSync& sync_;
    SlideModel& model_;
    SlideCommands& commands_;
    QTableView* view_ = nullptr;
    SlideTableProxy* proxy_ = nullptr;
    QLabel* summary_ = nullptr;
    QScrollArea* summaryArea_ = nullptr;
    QComboBox* player_ = nullptr;
    QComboBox* way_ = nullptr;
    QComboBox* grouping_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* renameAction_ = nullptr;
    QAction* referenceAction_ = nullptr;
    QAction* reviewAction_ = nullptr;
    QAction* reanalyseAction_ = nullptr;
    QAction* noReferenceAction_ = nullptr;
    QAction* findVideoAction_ = nullptr;
};
