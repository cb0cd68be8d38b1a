#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Answers the modal dialogs that the code under test opens, from a timer that
// also fires inside their own event loops, and records what each message box
// showed. Header only, so that a test program pulls it in when it needs it.
namespace modalboxes {

enum class Answer { Ok, Cancel, Escape };

struct SeenBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QWidget* parent = nullptr;
};

// What a message box shows, as a test sees it.
inline SeenBox seenBox(const QMessageBox* box)
{
    return {box->icon(), box->windowTitle(), box->text(), box->standardButtons(),
            box->parentWidget()};
}

inline QString iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical:
        return QStringLiteral("critical");
    case QMessageBox::Warning:
        return QStringLiteral("warning");
    case QMessageBox::Question:
        return QStringLiteral("question");
    case QMessageBox::Information:
        return QStringLiteral("information");
    case QMessageBox::NoIcon:
        break;
    }
    return QStringLiteral("none");
}

class BoxAnswerer
{
public:
    // Message boxes take the answers in order, then OK; other dialogs are
    // rejected.
    explicit BoxAnswerer(QList<Answer> answers = {}) : answers_(std::move(answers))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }

    // Message boxes are answered OK; a dialog of the class named is handed to
    // action instead of being rejected.
    BoxAnswerer(QString className, std::function<void(QDialog*)> action)
        : BoxAnswerer(QList<Answer>{})
    {
        className_ = std::move(className);
        action_ = std::move(action);
    }

    // Dialogs of the named class handed to the action.
    int handled() const { return handled_; }

    const QList<SeenBox>& boxes() const { return boxes_; }
    const QStringList& otherDialogs() const { return otherDialogs_; }

    // One line per message box: its icon and its text.
    QStringList summary() const
    {
        QStringList lines;
        for (const SeenBox& box : boxes_)
            lines << iconName(box.icon) + QStringLiteral(": ") + box.text;
        return lines;
    }

private:
    void poll()
    {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            auto* dialog = qobject_cast<QDialog*>(window);
            if (dialog == nullptr || !dialog->isVisible() || !dialog->isModal() ||
                answered_.contains(dialog))
                continue;
            answered_ << dialog;
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                answerBox(box);
            } else if (action_ &&
                       QString::fromLatin1(dialog->metaObject()->className()) == className_) {
                ++handled_;
                action_(dialog);
            } else {
                otherDialogs_ << QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
            return; // one dialog per tick: the next one opens after this closes
        }
    }

    void answerBox(QMessageBox* box)
    {
        boxes_ << seenBox(box);

        const Answer answer = answers_.isEmpty() ? Answer::Ok : answers_.takeFirst();
        QAbstractButton* button = nullptr;
        if (answer == Answer::Ok)
            button = box->button(QMessageBox::Ok);
        else if (answer == Answer::Cancel)
            button = box->button(QMessageBox::Cancel);
        if (button != nullptr)
            button->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    }

    QTimer timer_;
    QString className_;
    std::function<void(QDialog*)> action_;
    int handled_ = 0;
    QList<Answer> answers_;
    QList<SeenBox> boxes_;
    QStringList otherDialogs_;
    QList<QPointer<QDialog>> answered_;
};

struct SeenDialog
{
    QString title;
    QString directory;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QWidget* parent = nullptr;
};

// Answers the file dialogs and message boxes that the code under test opens,
// from a timer that also fires inside their own event loops, and records what
// they showed. A file dialog (only one titled `title`, when a title is given)
// gets `name` typed into its name field and is accepted, or is rejected when
// `name` is empty; beforeAnswer runs first. A file dialog that the answer did
// not close is rejected, so that the case fails instead of hanging. Message
// boxes are answered with OK.
class DialogAnswerer
{
public:
    explicit DialogAnswerer(QString name, std::function<void()> beforeAnswer = {},
                            QString title = {})
        : name_(std::move(name)), title_(std::move(title)), beforeAnswer_(std::move(beforeAnswer))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }

    QList<SeenDialog> dialogs;
    QList<SeenBox> boxes;

    QStringList dialogTitles() const
    {
        QStringList titles;
        for (const SeenDialog& dialog : dialogs)
            titles << dialog.title;
        return titles;
    }

private:
    void poll()
    {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (!window->isVisible())
                continue;
            if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
                if (!title_.isEmpty() && dialog->windowTitle() != title_)
                    continue;
                if (answered_.contains(dialog)) {
                    dialog->reject();
                    continue;
                }
                answered_.append(dialog);
                dialogs.append({dialog->windowTitle(), dialog->directory().absolutePath(),
                                dialog->nameFilters(), dialog->acceptMode(),
                                dialog->parentWidget()});
                if (beforeAnswer_)
                    beforeAnswer_();
                // Typed into the name field: selectFile() leaves the field
                // alone once it has the focus.
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (name_.isEmpty() || edit == nullptr) {
                    dialog->reject();
                } else {
                    edit->setText(name_);
                    static_cast<QDialog*>(dialog)->accept();
                }
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                if (answered_.contains(box))
                    continue;
                answered_.append(box);
                boxes.append(seenBox(box));
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click()
                                             : box->reject();
                return;
            }
        }
    }

    QString name_;
    QString title_;
    std::function<void()> beforeAnswer_;
    QList<QPointer<QWidget>> answered_;
    QTimer timer_;
};

} // namespace modalboxes
