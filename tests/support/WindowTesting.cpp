/*
 * Redirects settings and replaces camera discovery before a test builds a window, then finds that
 * window's buttons by their text.
 */
#include "WindowTesting.h"

#include "CameraList.h"

#include <QPushButton>
#include <QSettings>

namespace windowtesting {

void prepareForWindow(const QString& settingsDir)
{
    // Only QSettings objects created afterwards use this path, so call it before building the
    // window.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    setCameraEnumerator([] {
        return QList<CameraDevice>{{QStringLiteral("Test camera"), QStringLiteral("/dev/video0")}};
    });
}

QPushButton* buttonWithCaption(QWidget& window, const QString& caption)
{
    const auto buttons = window.findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        if (button->text() == caption)
            return button;
    return nullptr;
}

} // namespace windowtesting
