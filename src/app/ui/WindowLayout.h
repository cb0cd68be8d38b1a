#pragma once

#include <QObject>

class QAction;
class QDockWidget;
class QMainWindow;
class SlideTableDock;

// Where the window's docks lie: the slide table under the plot and the
// rotation view beside the table, so that both are seen at once, with the
// table tall enough for kMinRows rows on a laptop's screen (1366x768). The
// docks can be moved to another side or closed, never floated off by a drag
// of their title (nor by a double click on it), so that the table never
// covers the plot by accident. The user's arrangement is kept in the
// settings store, under this arrangement's version: one kept by an earlier
// version is not brought back. "Ripristina disposizione" puts the docks
// back where they start. While the first arrangement stands, the docks
// take their sizes from the window's.
class WindowLayout : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMinRows = 5;
    // The arrangement's version in the settings store.
    static constexpr int kVersion = 2;

    WindowLayout(QMainWindow& window, SlideTableDock& table, QDockWidget& rotation);

    QAction* restoreAction() const { return restoreAction_; }

    // The arrangement kept, or the first one when none is kept.
    void restore();
    // Keeps the arrangement now.
    void save() const;
    // Puts the docks where they start, sized for the window's screen.
    void arrangeAsFirst();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sizeDocks();

    QMainWindow& window_;
    SlideTableDock& table_;
    QDockWidget& rotation_;
    QAction* restoreAction_ = nullptr;
    // Whether the docks are sized from the window's size (the first
    // arrangement, not one the user kept).
    bool sizedByWindow_ = false;
};
