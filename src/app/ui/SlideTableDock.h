#pragma once

#include <QDockWidget>
#include <QList>
#include <QUndoStack>

class QAction;
class QLabel;
class QModelIndex;
class QSortFilterProxyModel;
class QTableView;
class SlideModel;
class SlidePlotSync;

// The slide table, docked by the plot: one row per slide on the plot, sorted
// by any column. The checkbox hides or shows a slide's curve, F2 renames it,
// a double click or the context menu's "Rivedi" asks for its review and
// "Rianalizza con le impostazioni attuali" for a new measure, the Delete key or the context
// menu deletes the selected slides (Ctrl+Z brings them back), and the context menu makes a slide
// the reference that the others' speed and turn rate are compared with. Selected rows pick out
// their curves on the plot. Below the table, the summary of the slides shown: their number, and the
// mean ± standard deviation and the range of speed, turn rate and turns.
class SlideTableDock : public QDockWidget
{
    Q_OBJECT

public:
    SlideTableDock(SlidePlotSync& sync, QWidget* parent = nullptr);

    QTableView* view() const { return view_; }
    QLabel* summary() const { return summary_; }
    QUndoStack* undoStack() { return &undo_; }
    // Ctrl+Z: brings the last deleted slides back.
    QAction* undoAction() const { return undoAction_; }
    QAction* deleteAction() const { return deleteAction_; }
    QAction* referenceAction() const { return referenceAction_; }
    QAction* reviewAction() const { return reviewAction_; }
    QAction* reanalyseAction() const { return reanalyseAction_; }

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

    // The summary's text for the slides shown now.
    QString summaryText() const;

signals:
    // A double click or "Rivedi": the slide at the model's row is to be
    // reviewed frame by frame.
    void reviewRequested(int row);
    // "Rianalizza con le impostazioni attuali": the slide at the model's row
    // is to be measured again from its video, as a new slide.
    void reanalyseRequested(int row);

private:
    void showContextMenu(const QPoint& position);
    void updateActions();
    void updateSummary();
    // Fits the columns sized by their contents to the rows now in the table.
    void fitColumns();

    SlidePlotSync& sync_;
    SlideModel& model_;
    QTableView* view_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    QLabel* summary_ = nullptr;
    QUndoStack undo_;
    QAction* undoAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* renameAction_ = nullptr;
    QAction* referenceAction_ = nullptr;
    QAction* reviewAction_ = nullptr;
    QAction* reanalyseAction_ = nullptr;
    QAction* noReferenceAction_ = nullptr;
};
