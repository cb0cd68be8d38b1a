#pragma once

#include <QList>
#include <QObject>
#include <QUndoStack>

class QAction;
class QWidget;
class SlideSession;

// What takes slides off the plot, each step taken back by Undo (Ctrl+Z):
// deleting the selected slides, deleting the last slide (Backspace at the
// ice), and Reset, which asks first. The steps go through the slides' owner
// and name slides by their ids, so that they do not depend on a view's
// order. The actions work in the whole window, whether the table is shown
// or not; each says its key in the menus.
class SlideCommands : public QObject
{
    Q_OBJECT

public:
    // window: where the actions' keys work, and the parent of the question.
    SlideCommands(SlideSession& session, QWidget* window);

    QUndoStack* undoStack() { return &undo_; }
    QAction* undoAction() const { return undoAction_; }
    QAction* deleteLastAction() const { return deleteLast_; }
    QAction* resetAction() const { return reset_; }

    // Deletes the slides at these rows as one step.
    void deleteRows(const QList<int>& rows);
    // Deletes the newest slide (the last row).
    void deleteLast();
    // Asks whether to take every slide off, then does (one step); true
    // when it did. Nothing is asked, nor done, without slides.
    bool askAndReset();
    // Takes every slide off as one step, without asking.
    void reset();

signals:
    // A passing note for the status bar.
    void note(const QString& text);
    // Every slide went (Reset), or came back (its undo).
    void resetDone();

private:
    void updateActions();

    SlideSession& session_;
    QWidget* window_ = nullptr;
    QUndoStack undo_;
    QAction* undoAction_ = nullptr;
    QAction* deleteLast_ = nullptr;
    QAction* reset_ = nullptr;
};
