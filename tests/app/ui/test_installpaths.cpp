// The installed program's files found from wherever it was installed and
// started: the translation under a prefix other than /usr/local, the window
// icon when started from a folder without stone.ico, and the save dialog's
// first folder when the working directory cannot be written.

#include "InstallPaths.h"
#include "SorvaneCore.h"
#include "WindowTesting.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

using windowtesting::buttonWithCaption;
using windowtesting::prepareForWindow;

namespace {

const QString kProgramIcon = QStringLiteral(SORVANE_SOURCE_DIR "/data/stone.ico");

// Copies every file under from into to, keeping the folders below it.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// A prefix laid out as the install lays it out: bin/ for the program,
// share/sorvane/translations and share/icons/hicolor from the build.
struct Prefix
{
    QTemporaryDir dir;

    QString programDir() const { return dir.filePath(QStringLiteral("bin")); }
    QString path(const QString& relative) const { return dir.filePath(relative); }

    bool install(bool translations, bool icons)
    {
        if (!dir.isValid() || !QDir().mkpath(programDir()))
            return false;
        if (translations && !copyTree(QStringLiteral(SORVANE_QM_DIR),
                                      path(QStringLiteral("share/sorvane/translations"))))
            return false;
        return !icons || copyTree(QStringLiteral(SORVANE_ICON_DIR),
                                  path(QStringLiteral("share/icons/hicolor")));
    }

    // Makes share/icons/hicolor a theme that the toolkit reads, as the
    // desktop's own hicolor theme is: an index of its size folders.
    bool makeTheme()
    {
        const QDir hicolor(path(QStringLiteral("share/icons/hicolor")));
        if (!QDir().mkpath(hicolor.path()))
            return false;
        QStringList folders;
        QString sections;
        const QStringList sizes = hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& size : sizes) {
            const QString folder = size + QStringLiteral("/apps");
            folders << folder;
            if (size == QLatin1String("scalable"))
                sections +=
                    QStringLiteral("[%1]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n")
                        .arg(folder);
            else
                sections += QStringLiteral("[%1]\nSize=%2\nType=Fixed\n")
                                .arg(folder, size.section(QLatin1Char('x'), 0, 0));
        }
        QFile index(hicolor.filePath(QStringLiteral("index.theme")));
        if (!index.open(QIODevice::WriteOnly))
            return false;
        const QString text = QStringLiteral("[Icon Theme]\nName=Hicolor\nDirectories=") +
                             folders.join(QLatin1Char(',')) + QStringLiteral("\n") + sections;
        return index.write(text.toUtf8()) > 0;
    }
};

// The pixels of an icon at one size, to tell icons apart.
QImage pixels(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

class TestInstallPaths : public QObject
{
    Q_OBJECT

    QTemporaryDir settingsDir;
    QString startDir;
    QStringList startThemePaths;
    QString startTheme;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void translationFolders_data();
    void translationFolders();
    void translationUnderAnotherPrefix_data();
    void translationUnderAnotherPrefix();
    void iconFromAnotherFolder_data();
    void iconFromAnotherFolder();
    void windowIconFromAnotherFolder();
    void saveDialogFolder_data();
    void saveDialogFolder();
    void saveDialogStartsInPictures();
    void toolkitSpeaksItalian();
};

void TestInstallPaths::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    prepareForWindow(settingsDir.path());
    startDir = QDir::currentPath();
    startThemePaths = QIcon::themeSearchPaths();
    startTheme = QIcon::themeName();
    QVERIFY(QFileInfo(kProgramIcon).isFile());
}

void TestInstallPaths::init()
{
    resetCoreForTesting();
}

void TestInstallPaths::cleanup()
{
    QDir::setCurrent(startDir);
    QIcon::setThemeSearchPaths(startThemePaths);
    QIcon::setThemeName(startTheme);
}

// The fixed folder comes first whatever the prefix; then the prefix's own.
void TestInstallPaths::translationFolders_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QStringList>("folders");

    const QString fixed = QStringLiteral("/usr/local/bin/sorvane");
    QTest::newRow("/usr") << "/usr/bin"
                          << QStringList{fixed, QStringLiteral("/usr/share/sorvane/translations")};
    QTest::newRow("/usr/local") << "/usr/local/bin"
                                << QStringList{fixed, QStringLiteral(
                                                          "/usr/local/share/sorvane/translations")};
    QTest::newRow("/opt/sorvane") << "/opt/sorvane/bin"
                                  << QStringList{
                                         fixed,
                                         QStringLiteral("/opt/sorvane/share/sorvane/translations")};
    QTest::newRow("program folder unknown") << "" << QStringList{fixed};
}

void TestInstallPaths::translationFolders()
{
    QFETCH(QString, programDir);
    QFETCH(QStringList, folders);
    QCOMPARE(::translationFolders(programDir), folders);
}

// The English translation installed under another prefix is found from the
// program's folder; a file in the first folder still wins. The first folder
// is a scratch one here, so that an install in /usr/local cannot interfere.
void TestInstallPaths::translationUnderAnotherPrefix_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("inFirstFolder");
    QTest::addColumn<QString>("loadedFrom"); // "first", "prefix" or "" for none

    QTest::newRow("en_US, prefix only") << "en_US" << false << "prefix";
    QTest::newRow("en_GB, prefix only") << "en_GB" << false << "prefix";
    QTest::newRow("en, prefix only") << "en" << false << "prefix";
    QTest::newRow("en_US, both") << "en_US" << true << "first";
    QTest::newRow("it_IT stays Italian") << "it_IT" << true << "";
    QTest::newRow("C stays Italian") << "C" << false << "";
}

void TestInstallPaths::translationUnderAnotherPrefix()
{
    QFETCH(QString, locale);
    QFETCH(bool, inFirstFolder);
    QFETCH(QString, loadedFrom);

    Prefix prefix;
    QVERIFY(prefix.install(true, false));
    QTemporaryDir first;
    QVERIFY(first.isValid());
    if (inFirstFolder)
        QVERIFY(copyTree(QStringLiteral(SORVANE_QM_DIR), first.path()));

    QStringList folders = ::translationFolders(prefix.programDir());
    QCOMPARE(folders.size(), 2);
    QCOMPARE(
        QFileInfo(folders.at(1)).canonicalFilePath(),
        QFileInfo(prefix.path(QStringLiteral("share/sorvane/translations"))).canonicalFilePath());
    folders[0] = first.path();

    QTranslator translator;
    QCOMPARE(loadTranslation(translator, locale, folders), !loadedFrom.isEmpty());
    QCoreApplication::installTranslator(&translator);
    const QString save = QCoreApplication::translate("MainWindow", "&Salva grafico");
    QCoreApplication::removeTranslator(&translator);

    if (loadedFrom.isEmpty()) {
        QCOMPARE(save, QStringLiteral("&Salva grafico"));
        return;
    }
    QCOMPARE(save, QStringLiteral("&Save plot"));
    const QString folder = loadedFrom == QLatin1String("first") ? folders.at(0) : folders.at(1);
    QCOMPARE(QFileInfo(translator.filePath()).canonicalPath(),
             QFileInfo(folder).canonicalFilePath());
}

// Started from a folder without stone.ico, the icon comes from the icon
// theme or, when the theme does not have it, from the prefix that holds the
// program; stone.ico in the working directory still comes first.
void TestInstallPaths::iconFromAnotherFolder_data()
{
    QTest::addColumn<bool>("stoneIcoHere");
    QTest::addColumn<bool>("inTheme");
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<QString>("expected"); // "stone.ico", "theme", "prefix" or "none"

    QTest::newRow("stone.ico in the working directory") << true << true << true << "stone.ico";
    QTest::newRow("theme") << false << true << false << "theme";
    QTest::newRow("theme and prefix") << false << true << true << "theme";
    QTest::newRow("prefix outside the theme") << false << false << true << "prefix";
    QTest::newRow("nowhere") << false << false << false << "none";
}

void TestInstallPaths::iconFromAnotherFolder()
{
    QFETCH(bool, stoneIcoHere);
    QFETCH(bool, inTheme);
    QFETCH(bool, besideProgram);
    QFETCH(QString, expected);

    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    if (stoneIcoHere)
        QVERIFY(QFile::copy(kProgramIcon, workDir.filePath(QStringLiteral("stone.ico"))));
    QVERIFY(QDir::setCurrent(workDir.path()));

    Prefix prefix; // the program's prefix
    QVERIFY(prefix.install(false, besideProgram));
    // A data folder of the desktop, with the icon theme in use.
    Prefix theme;
    QVERIFY(theme.install(false, inTheme));
    QVERIFY(theme.makeTheme());
    QIcon::setThemeSearchPaths({theme.path(QStringLiteral("share/icons"))});
    QIcon::setThemeName(QStringLiteral("hicolor"));

    const QIcon icon = findWindowIcon(prefix.programDir());
    const QString installedPng =
        QStringLiteral("icons/hicolor/32x32/apps/") + desktopId() + QStringLiteral(".png");
    if (expected == QLatin1String("none")) {
        QVERIFY(icon.isNull());
    } else if (expected == QLatin1String("stone.ico")) {
        QVERIFY(icon.name().isEmpty());
        QCOMPARE(pixels(icon), pixels(QIcon(kProgramIcon)));
    } else if (expected == QLatin1String("theme")) {
        QCOMPARE(icon.name(), desktopId());
        QCOMPARE(pixels(icon), QImage(theme.path(QStringLiteral("share/") + installedPng))
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    } else {
        QVERIFY(icon.name().isEmpty());
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
        QCOMPARE(pixels(icon), QImage(prefix.path(QStringLiteral("share/") + installedPng))
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

// The window built in a folder without stone.ico shows the theme's icon.
void TestInstallPaths::windowIconFromAnotherFolder()
{
    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
    Prefix theme;
    QVERIFY(theme.install(false, true));
    QVERIFY(theme.makeTheme());
    QIcon::setThemeSearchPaths({theme.path(QStringLiteral("share/icons"))});
    QIcon::setThemeName(QStringLiteral("hicolor"));

    MainWindow window;
    stopLoop();
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.windowIcon().name(), desktopId());
}

// The working directory when it can be written; otherwise Pictures, or home
// when there is no Pictures folder.
void TestInstallPaths::saveDialogFolder_data()
{
    QTest::addColumn<QString>("workingDir"); // "writable", "read-only", "removed" or ""
    QTest::addColumn<bool>("hasPictures");
    QTest::addColumn<QString>("expected"); // "working", "pictures" or "home"

    QTest::newRow("writable") << "writable" << true << "working";
    QTest::newRow("read-only") << "read-only" << true << "pictures";
    QTest::newRow("removed") << "removed" << true << "pictures";
    QTest::newRow("unknown") << "" << true << "pictures";
    QTest::newRow("read-only, no Pictures") << "read-only" << false << "home";
    QTest::newRow("removed, no Pictures") << "removed" << false << "home";
}

void TestInstallPaths::saveDialogFolder()
{
    QFETCH(QString, workingDir);
    QFETCH(bool, hasPictures);
    QFETCH(QString, expected);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    const ScopedEnv configEnv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    const QString pictures = home.filePath(QStringLiteral("Pictures"));
    if (hasPictures)
        QVERIFY(QDir().mkpath(pictures));

    QString here;
    if (!workingDir.isEmpty()) {
        here = home.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(here));
        if (workingDir == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(here, QFile::ReadOwner | QFile::ExeOwner));
            if (QFileInfo(here).isWritable()) { // as root
                // QSKIP spelled out: clang's -Wpedantic refuses Qt 5's
                // QSKIP(statement, ...) given the reason alone.
                QTest::qSkip("this user writes in read-only folders", __FILE__, __LINE__);
                return;
            }
        } else if (workingDir == QLatin1String("removed")) {
            QVERIFY(QDir(here).removeRecursively());
        }
    }

    const QString folder = ::saveDialogFolder(here);
    if (workingDir == QLatin1String("read-only"))
        QFile::setPermissions(here, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (expected == QLatin1String("working"))
        QCOMPARE(folder, here);
    else if (expected == QLatin1String("pictures"))
        QCOMPARE(folder, pictures);
    else
        QCOMPARE(folder, home.path());
}

// Started in a folder that has been removed, the save dialog opens in the
// Pictures folder.
void TestInstallPaths::saveDialogStartsInPictures()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    const ScopedEnv configEnv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    const QString pictures = home.filePath(QStringLiteral("Pictures"));
    QVERIFY(QDir().mkpath(pictures));
    const QString work = home.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(QDir::setCurrent(work));

    auto window = std::make_unique<MainWindow>();
    stopLoop();
    QVERIFY(QDir(work).removeRecursively());

    // The dialog is read and refused from a timer, which also fires inside
    // the dialog's own event loop.
    QString opened;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&opened] {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                opened = dialog->directory().absolutePath();
                dialog->reject();
            }
    });
    poll.start(5);
    QPushButton* save = buttonWithCaption(*window, QStringLiteral("Save"));
    QVERIFY(save);
    save->click();
    poll.stop();
    QCOMPARE(opened, pictures);
}

// The toolkit's own texts (the file dialogs' labels and buttons, the key
// names in the menus) come in Italian from Qt's own translation, found where
// the running Qt keeps its translations.
void TestInstallPaths::toolkitSpeaksItalian()
{
    const QString folder = toolkitTranslationsFolder();
    QVERIFY(!folder.isEmpty());
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("qtbase_it.qm"))))
        QSKIP("Qt's translations are not installed here (qttranslations5-l10n, "
              "qt6-translations-l10n)");
    QTranslator toolkit;
    QVERIFY(loadToolkitTranslation(toolkit, QStringLiteral("it")));
    QCoreApplication::installTranslator(&toolkit);
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    const QString del = QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText);
    QCoreApplication::removeTranslator(&toolkit);
    QCOMPARE(lookIn, QStringLiteral("Cerca in:"));
    QCOMPARE(cancel, QStringLiteral("Annulla"));
    QCOMPARE(del, QStringLiteral("Canc"));
    QTranslator none;
    QVERIFY(!loadToolkitTranslation(none, QStringLiteral("xx")));
}

QTEST_MAIN(TestInstallPaths)
#include "test_installpaths.moc"
