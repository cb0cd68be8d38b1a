#include "WindowLayout.h"

#include "SettingsStore.h"
#include "SlideTableDock.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

const QString kWindowStateKey = QStringLiteral("window/state");

// The rotation view's share of the bottom's width.
constexpr double kRotationShare = 0.38;
// The table's share of the screen's height at most.
constexpr double kMaxTableShare = 0.45;

} // namespace

WindowLayout::WindowLayout(QMainWindow& window, SlideTableDock& table, QDockWidget& rotation)
    : QObject(&window), window_(window), table_(table), rotation_(rotation)
{
    for (QDockWidget* dock : {static_cast<QDockWidget*>(&table_), &rotation_}) {
        // Moved or closed, never floated: a dragged title only docks it
        // elsewhere.
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
        dock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::LeftDockWidgetArea |
                              Qt::RightDockWidgetArea);
    }
    restoreAction_ = new QAction(tr("Ripristina la &disposizione"), this);
    restoreAction_->setStatusTip(
        tr("Rimettere la tabella sotto il grafico e la rotazione accanto alla tabella"));
    connect(restoreAction_, &QAction::triggered, this, &WindowLayout::arrangeAsFirst);
    window_.installEventFilter(this);
}

bool WindowLayout::eventFilter(QObject* watched, QEvent* event)
{
    // The first arrangement follows the window's size (a window maximised
    // by the desktop gets its size after it is shown).
    if (watched == &window_ && event->type() == QEvent::Resize && sizedByWindow_)
        QTimer::singleShot(0, this, &WindowLayout::sizeDocks);
    return QObject::eventFilter(watched, event);
}

void WindowLayout::restore()
{
    arrangeAsFirst();
    const QByteArray kept = openSettingsStore()->value(kWindowStateKey).toByteArray();
    if (!kept.isEmpty() && window_.restoreState(kept, kVersion)) {
        sizedByWindow_ = false;
        // A dock kept floating by an older arrangement comes back in.
        for (QDockWidget* dock : {static_cast<QDockWidget*>(&table_), &rotation_})
            if (dock->isFloating())
                dock->setFloating(false);
    }
}

void WindowLayout::save() const
{
    openSettingsStore()->setValue(kWindowStateKey, window_.saveState(kVersion));
}

void WindowLayout::arrangeAsFirst()
{
    for (QDockWidget* dock : {static_cast<QDockWidget*>(&table_), &rotation_}) {
        dock->setFloating(false);
        window_.removeDockWidget(dock);
    }
    window_.addDockWidget(Qt::BottomDockWidgetArea, &table_);
    window_.splitDockWidget(&table_, &rotation_, Qt::Horizontal);
    table_.show();
    rotation_.show();
    sizedByWindow_ = true;
    // Sized once the window is laid out at its screen's size.
    QTimer::singleShot(0, this, &WindowLayout::sizeDocks);
}

void WindowLayout::sizeDocks()
{
    if (!sizedByWindow_)
        return;
    // The window's height once shown, the screen's before.
    const QScreen* screen = window_.screen();
    const int room = window_.isVisible() || screen == nullptr
                         ? window_.height()
                         : screen->availableGeometry().height();
    // At least kMinRows rows and a spare one, a third of the window when that
    // is more, never more than kMaxTableShare of it.
    const int height = std::min(std::max(table_.heightForRows(kMinRows + 1), room / 3),
                                static_cast<int>(room * kMaxTableShare));
    window_.resizeDocks({&table_}, {height}, Qt::Vertical);
    const int width = window_.width();
    const int rotation = static_cast<int>(width * kRotationShare);
    window_.resizeDocks({&table_, &rotation_}, {width - rotation, rotation}, Qt::Horizontal);
}
