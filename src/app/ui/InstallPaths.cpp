/*
 * Works out the places of icons, translations and the save dialog from the folders the caller
 * passes in. One helper turns the program's folder into the prefix's data folder, and both the
 * icon search and the translation folders rest on it, leaving it out when it is empty. Nothing is
 * kept between calls, so each one looks at the disk again.
 */
#include "InstallPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

namespace {

// The build passes SORVANE_DATADIR_FROM_BINDIR, the data folder seen from the
// program's folder ("../share" in the usual layout), and SORVANE_DESKTOP_ID.

QString installedDataDir(const QString& programDir)
{
    // An empty QDir means the current directory, so without this test an unknown program folder
    // would give data paths relative to the working directory.
    if (programDir.isEmpty())
        return {};
    // With /usr/bin and "../share" the joined path is /usr/bin/../share, which cleanPath reduces
    // to /usr/share.
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(SORVANE_DATADIR_FROM_BINDIR)));
}

// The icon sizes installed in the prefix's hicolor theme folder.
QIcon installedIcon(const QString& programDir)
{
    QIcon icon;
    const QString dataDir = installedDataDir(programDir);
    if (dataDir.isEmpty())
        return icon;
    const QDir hicolor(QDir(dataDir).filePath(QStringLiteral("icons/hicolor")));
    const QString file = QStringLiteral("apps/") + desktopId() + QStringLiteral(".png");
    const QStringList sizes = hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& size : sizes) {
        // One candidate per size folder, such as 48x48/apps/ followed by the file name; sizes
        // without the file are passed over.
        const QString path = QDir(hicolor.filePath(size)).filePath(file);
        if (QFileInfo(path).isFile())
            icon.addFile(path);
    }
    return icon;
}

} // namespace

QString desktopId()
{
    return QStringLiteral(SORVANE_DESKTOP_ID);
}

QStringList translationFolders(const QString& programDir)
{
    QStringList folders{QStringLiteral("/usr/local/bin/sorvane")};
    const QString dataDir = installedDataDir(programDir);
    if (!dataDir.isEmpty())
        folders << QDir(dataDir).filePath(QStringLiteral("sorvane/translations"));
    return folders;
}

QString besideProgramTranslations(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("translations"));
}

bool loadTranslation(QTranslator& translator, const QString& locale, const QStringList& folders)
{
    const QString name = QStringLiteral("sorvane_") + locale;
    // The folder order outranks the exactness of the name: for it_IT, a sorvane_it in the first
    // folder wins over a sorvane_it_IT in the second.
    for (const QString& folder : folders)
        if (translator.load(QDir(folder).filePath(name)))
            return true;
    return false;
}

QString toolkitTranslationsFolder()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

bool loadToolkitTranslation(QTranslator& translator, const QString& language)
{
    return translator.load(QStringLiteral("qtbase_") + language, toolkitTranslationsFolder());
}

QIcon findWindowIcon(const QString& programDir)
{
    // An icon made from a missing file is not null, so the file is tried first.
    const QString local = QStringLiteral("stone.ico");
    if (QImageReader(local).canRead())
        return QIcon(local);
    return QIcon::fromTheme(desktopId(), installedIcon(programDir));
}

QString saveDialogFolder(const QString& workingDir)
{
    const QFileInfo here(workingDir);
    if (!workingDir.isEmpty() && here.isDir() && here.isWritable())
        return workingDir;
    // writableLocation names the folder even when it does not exist, so it is checked before use.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}
