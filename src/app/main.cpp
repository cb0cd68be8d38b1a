#include "CameraList.h"
#include "ColourTable.h"
#include "InstallPaths.h"
#include "SettingsStore.h"
#include "mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <thread>

int main(int argc, char* argv[])
{
    // The analysis's colour table takes a moment to build; build it beside the
    // start-up so that the first slide does not lose its first frames to it.
    std::thread warmUp(prepareColourTable);

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 always scales the window to the screen's pixel density, by the
    // exact factor; Qt 5 does the same when asked before the application
    // exists, so that both builds look alike on a high-density screen.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif
    QApplication a(argc, argv);
    // Lets the desktop match the window with the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(desktopId());
    // The session files go to the application's data folder, named like the
    // settings store.
    QCoreApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    // What the toolkit left of the command line are video files to analyse;
    // a first "--" only ends the options.
    QStringList videos;
    for (int i = 1; i < argc; ++i) {
        if (i == 1 && qstrcmp(argv[i], "--") == 0)
            continue;
        videos << QFile::decodeName(argv[i]);
    }
    QString locale = QLocale::system().name();
    QTranslator translator;
    // Without a matching file the texts stay in the program's own Italian.
    const QString programDir = QCoreApplication::applicationDirPath();
    (void)loadTranslation(translator, locale,
                          translationFolders(programDir) << besideProgramTranslations(programDir));
    QCoreApplication::installTranslator(&translator);
    // The toolkit's own texts (the file dialogs' buttons and labels, the
    // names of keys) in the program's language: Italian unless the program
    // found a translation for the locale.
    QTranslator toolkit;
    if (translator.isEmpty() && loadToolkitTranslation(toolkit, QStringLiteral("it")))
        QCoreApplication::installTranslator(&toolkit);
    // Asked for help or the version alone, the program answers and ends.
    if (argc == 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0 ||
                      qstrcmp(argv[1], "--version") == 0)) {
        const QString text =
            qstrcmp(argv[1], "--version") == 0
                ? QStringLiteral("Sorvane %1\n").arg(QStringLiteral(SORVANE_VERSION))
                : QObject::tr("Uso: Sorvane [--] [VIDEO...]\n"
                              "Misura le slide di una pietra da curling con la camera, o dai "
                              "video registrati dati, una slide per file.\n"
                              "  -h, --help   mostra questo aiuto\n"
                              "  --version    mostra la versione\n");
        std::fputs(text.toLocal8Bit().constData(), stdout);
        warmUp.join();
        return 0;
    }
    MainWindow w(nullptr, videos);
    w.show();
    const int result = a.exec();
    warmUp.join();
    return result;
}
