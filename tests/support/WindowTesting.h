#pragma once

#include <QString>

class QPushButton;
class QWidget;

// Setting the stage for tests that build the main window.
namespace windowtesting {

// Keeps the settings store in settingsDir and presents one camera, so that
// building the window's menus shows no box and touches no user settings.
void prepareForWindow(const QString& settingsDir);

// The window's push button with this caption, or null.
QPushButton* buttonWithCaption(QWidget& window, const QString& caption);

} // namespace windowtesting
