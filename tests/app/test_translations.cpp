// The English translation: found the way main() looks it up for a locale,
// covering every text the sources pass through the translation lookup, with
// mnemonics, line breaks and file filter patterns kept intact.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QtTest>

namespace {

// main() loads "<folder>/sorvane_" + the system locale's name; the built
// files lie in SORVANE_QM_DIR instead of the installed folder.
QString lookupName(const QString& locale)
{
    // SORVANE_QM_DIR has to be a string literal, since QStringLiteral() puts its prefix in front
    // of it. The name carries no .qm suffix: QTranslator::load() adds it and, when that file is
    // not there, cuts the name back at "_" and tries again. So "sorvane_en_US" can end at
    // sorvane_en.qm, and in the last resort at sorvane.qm.
    return QDir(QStringLiteral(SORVANE_QM_DIR)).filePath(QStringLiteral("sorvane_") + locale);
}

// Takes what stands between the quotes of a C++ literal and gives the text the program has at run
// time, in one pass from left to right. Only \n and \t become another character; any other escape
// yields the character after its backslash.
QString unescapeLiteral(const QString& body)
{
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        // A backslash that ends the body is kept as it is; without the second condition the
        // at(++i) below would read past the end.
        if (c != QLatin1Char('\\') || i + 1 == body.size()) {
            out += c;
            continue;
        }
        // The index moves onto the escaped character, so the loop does not look at it again: two
        // backslashes followed by n give one backslash and an n, not a line break.
        const QChar e = body.at(++i);
        if (e == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (e == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else
            out += e; // \" \' \\ and the like
    }
    return out;
}

// Context and text together are the key of a translation entry; where is the file's path below the
// scanned folder and serves only the messages.
struct SourceText
{
    QString context;
    QString text;
    QString where;
};

// Every tr() text of the program's sources, with its context: the class named
// before "::tr", or for a bare tr() the class of the member function it lies
// in (the last definition "Class::function(" that starts a line before it),
// MainWindow when there is none. Adjacent string literals are joined as the
// compiler joins them.
QList<SourceText> sourceTexts(const QString& srcDir)
{
    // Group 1 is the class before "::tr", empty for a bare tr(); group 2 is the whole run of
    // adjacent literals, quotes included. The \b keeps names that merely end in tr, such as str(,
    // from matching. A tr() whose first argument is not a literal is not found.
    static const QRegularExpression call(
        QStringLiteral(R"re((?:\b(\w+)::)?\btr\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+))re"));
    // MultilineOption lets ^ match at each line. The lookahead drops indented lines, which leaves
    // out calls inside bodies, and lines that start with # or /. In "std::vector<int> Foo::bar("
    // the group is Foo, because std::vector is not followed by a parenthesis.
    static const QRegularExpression definition(
        QStringLiteral(R"re(^(?=[^\s#/])[^;\n]*?\b(\w+)::~?\w+\s*\()re"),
        QRegularExpression::MultilineOption);
    // Captures the inside of one literal; an escaped quote is taken as a pair and does not end it.
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QList<SourceText> found;
    QDirIterator files(srcDir, {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        const QString name = QDir(srcDir).relativeFilePath(file.fileName());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString code = QString::fromUtf8(file.readAll());
        // Filled from the start of the file to its end, so the positions rise; enclosingClass()
        // relies on that order.
        QList<QPair<int, QString>> definitions;
        auto defs = definition.globalMatch(code);
        while (defs.hasNext()) {
            const QRegularExpressionMatch d = defs.next();
            definitions.append({d.capturedStart(), d.captured(1)});
        }
        // The last definition before the position wins. With A at 100 and B at 900, a tr() at 500
        // belongs to A, one at 950 to B, and one at 50 to MainWindow.
        const auto enclosingClass = [&definitions](int position) {
            QString context = QStringLiteral("MainWindow");
            for (const auto& d : definitions)
                if (d.first < position)
                    context = d.second;
            return context;
        };
        auto calls = call.globalMatch(code);
        while (calls.hasNext()) {
            const QRegularExpressionMatch m = calls.next();
            QString text;
            auto parts = literal.globalMatch(m.captured(2));
            while (parts.hasNext())
                text += unescapeLiteral(parts.next().captured(1));
            const QString context =
                m.captured(1).isEmpty() ? enclosingClass(m.capturedStart()) : m.captured(1);
            found.append({context, text, name});
        }
    }
    return found;
}

} // namespace

// The slots ending in _data supply the rows for the slot of the same name. The tests in this
// process each load a translator of their own, so none depends on another's; the last one starts
// the built program and reads what it prints.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void lookupByLocale_data();
    void lookupByLocale();
    void translatesTexts_data();
    void translatesTexts();
    void everySourceTextTranslated();
    void buildTreeProgramSpeaksEnglish_data();
    void buildTreeProgramSpeaksEnglish();
};

void TestTranslations::lookupByLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("english");

    // The translator falls back from language_COUNTRY to the language alone.
    QTest::newRow("en_US") << QStringLiteral("en_US") << true;
    QTest::newRow("en_GB") << QStringLiteral("en_GB") << true;
    QTest::newRow("en") << QStringLiteral("en") << true;
    // Any other locale must find nothing and keep the program's Italian,
    // Italian itself included (a catch-all sorvane.qm would break these).
    QTest::newRow("it_IT") << QStringLiteral("it_IT") << false;
    QTest::newRow("de_DE") << QStringLiteral("de_DE") << false;
    QTest::newRow("C") << QStringLiteral("C") << false;
}

void TestTranslations::lookupByLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, english);

    QTranslator translator;
    // For a locale without a translation the load must fail; the translator then stays empty, and
    // the lookups below give back their source text.
    QCOMPARE(translator.load(lookupName(locale)), english);
    QCoreApplication::installTranslator(&translator);
    const QString file = QCoreApplication::translate("MainWindow", "&File");
    const QString save = QCoreApplication::translate("MainWindow", "&Salva grafico");
    // A failed QCOMPARE leaves the function at once, so the translator is removed before the texts
    // are compared.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(file, QStringLiteral("&File"));
    QCOMPARE(save, english ? QStringLiteral("&Save plot") : QStringLiteral("&Salva grafico"));
}

// The source column is the lookup key and must equal the program's text character for character,
// with its accents, "…" and "&".
void TestTranslations::translatesTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("english");

    // The camera module's messages.
    QTest::newRow("camera refused")
        << "QObject"
        << "Impossibile configurare nuova camera di default, hardware non esistente."
        << "Cannot set the new default camera: the hardware does not exist.";
    QTest::newRow("no camera found") << "QObject"
                                     << "Impossibile trovare camera collegata"
                                     << "Could not find a connected camera";
    QTest::newRow("default camera missing") << "QObject"
                                            << "La camera di default non é collegata"
                                            << "The default camera is not connected";
    // The window's texts.
    QTest::newRow("save error") << "MainWindow"
                                << "Impossibile salvare l'immagine"
                                << "Could not save the image";
    // Source and English are the same here, so this row only fixes the text shown; an entry that
    // is absent shows up in everySourceTextTranslated().
    QTest::newRow("menu File") << "MainWindow"
                               << "&File"
                               << "&File";
    QTest::newRow("menu save") << "MainWindow"
                               << "&Salva grafico"
                               << "&Save plot";
    QTest::newRow("menu exit") << "MainWindow"
                               << "&Esci"
                               << "E&xit";
    QTest::newRow("menu camera") << "MainWindow"
                                 << "&Seleziona camera"
                                 << "&Select camera";
    QTest::newRow("menu open videos") << "MainWindow"
                                      << "&Apri video…"
                                      << "&Open videos…";
    QTest::newRow("menu export") << "MainWindow"
                                 << "Esporta &dati…"
                                 << "Export &data…";
    // No arg() is applied, so %1 must come through the translation unchanged.
    QTest::newRow("no marker warning") << "SlideMeter"
                                       << "Nessun marcatore trovato in %1 frame"
                                       << "No marker found in %1 frames";
    QTest::newRow("camera limit")
        << "MainWindow"
        << "Il numero massimo di camere gestibili é 4.\nSolo le prime 4 sono gestibili."
        << "At most 4 cameras can be handled.\nOnly the first 4 can be used.";
}

void TestTranslations::translatesTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, english);

    QTranslator translator;
    QVERIFY(translator.load(lookupName(QStringLiteral("en_US"))));
    QCoreApplication::installTranslator(&translator);
    // The lookup takes the source as UTF-8 bytes, as tr() does.
    const QString shown =
        QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData());
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, english);
}

// Problems are collected over all the texts and reported together at the end, so one run lists
// every text to mend.
void TestTranslations::everySourceTextTranslated()
{
    const QList<SourceText> texts =
        sourceTexts(QDir(QStringLiteral(SORVANE_SOURCE_DIR)).filePath(QStringLiteral("src")));
    QVERIFY2(!texts.isEmpty(), "no tr() texts found in the sources");

    QTranslator translator;
    QVERIFY(translator.load(lookupName(QStringLiteral("en"))));
    // Matches a parenthesis that opens with an asterisk: in "Video (*.mp4 *.avi)" it takes "(*.mp4
    // *.avi)", which the English text must contain with the same spacing and order.
    static const QRegularExpression filterPattern(QStringLiteral(R"re(\(\*[^)]*\))re"));
    QStringList problems;
    QSet<QString> contexts;
    for (const SourceText& t : texts) {
        contexts.insert(t.context);
        const QString label = t.where + QStringLiteral(": ") + t.context + QStringLiteral(" \"") +
                              t.text + QStringLiteral("\"");
        // The translator is asked directly: it returns an empty string for an absent entry, where
        // QCoreApplication::translate() would return the source and hide the gap.
        const QString english =
            translator.translate(t.context.toUtf8().constData(), t.text.toUtf8().constData());
        if (english.isEmpty()) {
            problems << label + QStringLiteral(" has no translation");
            continue;
        }
        // Only the presence of "&" is compared, since the mnemonic may move to another letter, as
        // from "&Esci" to "E&xit".
        if (t.text.contains(QLatin1Char('&')) != english.contains(QLatin1Char('&')))
            problems << label + QStringLiteral(" gains or loses its mnemonic: ") + english;
        if (t.text.count(QLatin1Char('\n')) != english.count(QLatin1Char('\n')))
            problems << label + QStringLiteral(" changes its line breaks: ") + english;
        auto patterns = filterPattern.globalMatch(t.text);
        while (patterns.hasNext()) {
            const QString pattern = patterns.next().captured(0);
            if (!english.contains(pattern))
                problems << label + QStringLiteral(" loses the file pattern ") + pattern;
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // Both contexts of the program are present, so the scan did see them.
    QVERIFY(contexts.contains(QStringLiteral("MainWindow")));
    QVERIFY(contexts.contains(QStringLiteral("QObject")));
}

// The program run from the build tree speaks the language of LANG: it finds
// its translation beside it, the build tree having no installed folder.
void TestTranslations::buildTreeProgramSpeaksEnglish_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("en_US.UTF-8") << "en_US.UTF-8"
                                 << "Usage: Sorvane [--] [VIDEO...]";
    QTest::newRow("it_IT.UTF-8") << "it_IT.UTF-8"
                                 << "Uso: Sorvane [--] [VIDEO...]";
}

void TestTranslations::buildTreeProgramSpeaksEnglish()
{
    QFETCH(QString, lang);
    QFETCH(QString, firstLine);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables take precedence over LANG, so one inherited from the caller would decide the
    // language in place of the row.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("LANG"), lang);
    // The offscreen platform lets the program start on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SORVANE_PROGRAM_PATH), {QStringLiteral("--help")});
    // The wait has no time limit of its own, and it returns false when the program could not be
    // started.
    QVERIFY(program.waitForFinished(-1));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    // Takes the text up to the first line break, so the rest of the help can change freely.
    QCOMPARE(help.section(QLatin1Char('\n'), 0, 0), firstLine);
}

// Creates the application object that installTranslator() needs before any test runs.
QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
