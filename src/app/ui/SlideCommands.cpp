/*
 * Takes slides off the session as steps on an undo stack. Each deletion or reset becomes a
 * command, and pushing it runs its redo() at once, so the slides are gone when the push returns. A
 * command keeps what the session hands back on removal and returns it on undo. The model's signals
 * decide when the actions are enabled, so slides added or removed elsewhere count too.
 */
#include "SlideCommands.h"

#include "SlideSession.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QUndoCommand>
#include <QWidget>

#include <vector>

namespace {

// Deleting slides: they leave the model and the plot; undo puts them back at
// their rows with everything they had.
class DeleteSlidesCommand : public QUndoCommand
{
public:
    DeleteSlidesCommand(SlideSession& session, const QList<int>& rows, const QString& text)
        : session_(session)
    {
        // Rows become ids here, before the push removes anything; rows out of range are skipped.
        // With 5 slides, {1, 7} keeps only the id of row 1.
        for (int row : rows)
            if (row >= 0 && row < session.rowCount())
                ids_.insert(session.slide(row).id);
        setText(text);
    }

    void redo() override
    {
        // By id: the rows may have moved since the first time.
        QList<int> rows;
        // The scan gives the rows in ascending order, whatever order the caller had, and passes
        // over ids no longer in the model.
        const SlideModel& model = session_.model();
        for (int row = 0; row < model.rowCount(); ++row)
            if (ids_.contains(model.slide(row).id))
                rows << row;
        taken_ = session_.remove(rows);
    }

    void undo() override
    {
        // taken_ holds slides only while they are off the plot; the next redo() fills it again.
        session_.restore(taken_);
        taken_.clear();
    }

private:
    SlideSession& session_;
    QSet<quint64> ids_;
    std::vector<SlideModel::Taken> taken_;
};

// Reset: every slide goes; undo brings them back, before the slides added
// since.
class ResetCommand : public QUndoCommand
{
public:
    ResetCommand(SlideSession& session, SlideCommands& commands)
        : session_(session), commands_(commands)
    {
        // Counted before the push runs redo(), while the slides are still there.
        setText(SlideCommands::tr("Reset di %1 slide").arg(session.rowCount()));
    }

    void redo() override
    {
        // A redo after an undo clears the session as it then is, slides added in between included.
        cleared_ = session_.reset();
        emit commands_.resetDone();
    }

    void undo() override
    {
        session_.restoreReset(cleared_);
        cleared_ = SlideModel::Cleared();
        emit commands_.resetDone();
    }

private:
    SlideSession& session_;
    SlideCommands& commands_;
    SlideModel::Cleared cleared_;
};

} // namespace

SlideCommands::SlideCommands(SlideSession& session, QWidget* window)
    : QObject(window), session_(session), window_(window)
{
    undoAction_ = undo_.createUndoAction(this, tr("Annulla"));
    undoAction_->setShortcut(QKeySequence::Undo);
    undoAction_->setShortcutContext(Qt::WindowShortcut);
    // The shortcut works in the window only once the action belongs to one of its widgets.
    window_->addAction(undoAction_);

    // One key at the ice: not while a text is being typed (a text field
    // takes its own Backspace).
    deleteLast_ = new QAction(tr("Elimina l'&ultima slide"), this);
    deleteLast_->setShortcut(QKeySequence(Qt::Key_Backspace));
    deleteLast_->setShortcutContext(Qt::WindowShortcut);
    // Holding the key down deletes one slide, not one after another.
    deleteLast_->setAutoRepeat(false);
    deleteLast_->setStatusTip(tr("Togliere dal grafico l'ultima slide (Ctrl+Z la riporta)"));
    connect(deleteLast_, &QAction::triggered, this, &SlideCommands::deleteLast);
    window_->addAction(deleteLast_);

    reset_ = new QAction(tr("&Reset…"), this);
    reset_->setStatusTip(
        tr("Togliere tutte le slide dal grafico e dalla tabella (Ctrl+Z le riporta)"));
    connect(reset_, &QAction::triggered, this, &SlideCommands::askAndReset);

    const SlideModel& model = session_.model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&model, signal, this, &SlideCommands::updateActions);
    connect(&model, &QAbstractItemModel::modelReset, this, &SlideCommands::updateActions);
    // The signals tell only of changes, so the first state is set here.
    updateActions();
}

void SlideCommands::updateActions()
{
    deleteLast_->setEnabled(session_.rowCount() > 0);
    reset_->setEnabled(session_.rowCount() > 0);
}

void SlideCommands::deleteRows(const QList<int>& rows)
{
    // An empty step would leave an undo that does nothing.
    if (rows.isEmpty())
        return;
    undo_.push(
        new DeleteSlidesCommand(session_, rows, tr("eliminazione di %1 slide").arg(rows.size())));
}

void SlideCommands::deleteLast()
{
    const int last = session_.rowCount() - 1;
    if (last < 0)
        return;
    // Read before the push, which removes the row; the note below needs the name too.
    const QString name = session_.model().displayName(last);
    undo_.push(new DeleteSlidesCommand(session_, {last}, tr("eliminazione di %1").arg(name)));
    emit note(tr("%1 eliminata: Ctrl+Z la riporta").arg(name));
}

bool SlideCommands::askAndReset()
{
    const int slides = session_.rowCount();
    if (slides == 0)
        return false;
    QMessageBox box(QMessageBox::Question, tr("Sorvane"),
                    tr("Togliere tutte le %1 slide dal grafico e dalla tabella?").arg(slides),
                    QMessageBox::Ok | QMessageBox::Cancel, window_);
    box.setInformativeText(
        tr("Il file di sessione le conserva, e Ctrl+Z (Annulla) le riporta nel grafico."));
    box.button(QMessageBox::Ok)->setText(tr("Togli le slide"));
    // Enter keeps the slides, as do Esc and closing the box.
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return false;
    reset();
    emit note(tr("%1 slide tolte: Ctrl+Z le riporta").arg(slides));
    return true;
}

void SlideCommands::reset()
{
    // Checked here too, because reset() can be called without askAndReset().
    if (session_.rowCount() == 0)
        return;
    undo_.push(new ResetCommand(session_, *this));
}
