#include "CameraAddress.h"
#include "CameraList.h"
#include "ColourTable.h"
#include "InstallPaths.h"
#include "SettingsStore.h"
#include "TerminationSignals.h"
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
    // What the toolkit left of the command line: the camera (--camera
    // CAMERA, --auto) and video files to analyse; "--" ends the options.
    QStringList videos;
    CameraLaunch launch;
    QString usageError;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QFile::decodeName(argv[i]);
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && (argument == QLatin1String("--camera") ||
                        argument.startsWith(QLatin1String("--camera=")))) {
            QString value = argument.mid(9);
            if (argument == QLatin1String("--camera")) {
                if (i + 1 >= argc) {
                    usageError = QStringLiteral("--camera needs a camera: its number or a "
                                                "network camera's address");
                    break;
                }
                value = QFile::decodeName(argv[++i]);
            }
            CameraSource source;
            if (!parseCameraSource(value, source, &usageError))
                break;
            launch.index = source.index;
            launch.address = source.address;
            continue;
        }
        if (options && argument == QLatin1String("--auto")) {
            launch.handsFree = true;
            continue;
        }
        if (options && argument.startsWith(QLatin1String("--")) &&
            argument != QLatin1String("--help") && argument != QLatin1String("--version")) {
            usageError = QStringLiteral("unknown option %1 (Sorvane --help lists them)").arg(argument);
            break;
        }
        videos << argument;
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
                              "     Sorvane --camera CAMERA [--auto]\n"
                              "Misura le slide di una pietra da curling con la camera, o dai "
                              "video registrati dati, una slide per file.\n"
                              "  --camera CAMERA  la camera da usare: il suo numero (0, 1, ...) o "
                              "l'indirizzo di una telecamera di rete (http://, https://, rtsp://, "
                              "udp://)\n"
                              "  --auto           slide automatiche: ogni pietra che entra "
                              "nell'inquadratura è una slide, finché il programma è chiuso\n"
                              "  -h, --help       mostra questo aiuto\n"
                              "  --version        mostra la versione\n");
        std::fputs(text.toLocal8Bit().constData(), stdout);
        warmUp.join();
        return 0;
    }
    if (!usageError.isEmpty()) {
        std::fprintf(stderr, "Sorvane: %s\n", usageError.toLocal8Bit().constData());
        warmUp.join();
        return 2;
    }
    MainWindow w(nullptr, videos, launch);
    // Told to end (SIGTERM, SIGINT, SIGHUP), the window closes as its close
    // button closes it: the slide under way is kept.
    TerminationSignals terminate(w);
    w.endApplicationWhenClosed();
    w.show();
    const int result = a.exec();
    warmUp.join();
    return result;
}
