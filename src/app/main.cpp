#include "ColourMasks.h"
#include "InstallPaths.h"
#include "mainwindow.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <thread>

int main(int argc, char* argv[])
{
    // The analysis's colour table takes a moment to build; build it beside the
    // start-up so that the first slide does not lose its first frames to it.
    std::thread warmUp(prepareColourTable);

    QApplication a(argc, argv);
    // Lets the desktop match the window with the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(desktopId());
    QString locale = QLocale::system().name();
    QTranslator translator;
    // Without a matching file the texts stay in the program's own Italian.
    (void)loadTranslation(translator, locale,
                          translationFolders(QCoreApplication::applicationDirPath()));
    QCoreApplication::installTranslator(&translator);
    MainWindow w;
    w.show();
    const int result = a.exec();
    warmUp.join();
    return result;
}
