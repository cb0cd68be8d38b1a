#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class QTranslator;

// Where Sorvane finds the files installed with it, whatever the prefix: the
// program lies in <prefix>/bin and its data in <prefix>/share.

// The desktop id: the name of the desktop entry, of the metainfo and of the
// icon in the icon theme.
QString desktopId();

// The folders searched for the translation, in order: the fixed folder
// /usr/local/bin/sorvane, then share/sorvane/translations of the prefix that
// holds the program in programDir.
QStringList translationFolders(const QString& programDir);

// The folder beside the program where the build tree keeps the compiled
// translations (programDir/translations), searched after the installed ones
// so that the program run from the build tree speaks the user's language.
QString besideProgramTranslations(const QString& programDir);

// Loads "sorvane_" + locale into translator from the first folder that has
// it, with the translator's usual fallback from language_COUNTRY to the
// language alone. False when no folder has one.
bool loadTranslation(QTranslator& translator, const QString& locale, const QStringList& folders);

// The folder of the toolkit's own translations, as the toolkit that runs the
// program says (qtbase_<language>.qm for its dialogs and key names).
QString toolkitTranslationsFolder();
// Loads the toolkit's own translation into language (qtbase_<language>)
// from that folder. False when it is not there (a system without Qt's
// translations).
bool loadToolkitTranslation(QTranslator& translator, const QString& language);

// The window icon: "stone.ico" in the working directory when it can be read;
// otherwise the desktop id's icon from the icon theme, or from the icons
// installed in the prefix that holds the program in programDir. Null when
// there is none of them.
QIcon findWindowIcon(const QString& programDir);

// The folder where the save dialog starts: the working directory when it can
// be written, otherwise the user's Pictures folder, or the home folder when
// there is no Pictures folder.
QString saveDialogFolder(const QString& workingDir);
