// sorvane-analyze's analysis settings: --marker-scale and --settings FILE (the
// keys the window stores) on a 1080p slide whose marker is 2.2 times the
// usual size, the advice on standard error when a slide keeps nothing, and
// the usage errors of bad values.

#include "AnalysisSettingsDialog.h"
#include "CameraList.h"
#include "Exactness.h"
#include "ReferenceAnalysis.h"
#include "SettingsStore.h"
#include "SlideVideo.h"
#include "ToolCsv.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using toolcsv::CsvRow;
using toolcsv::parseCsv;

namespace {

using toolrun::ToolRun;

ToolRun runTool(const QStringList& arguments)
{
    return toolrun::runTool(QStringLiteral(SORVANE_ANALYZE_PATH), arguments);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed write returns -1 and a short one fewer bytes, so both count as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The first difference between the tool's rows and the reference's records,
// empty when they agree field by field and bit for bit.
QString rowsDifference(const QVector<CsvRow>& rows, const std::vector<PuntoTracciato>& expected)
{
    // Equal counts come first because the loop below indexes both lists with the same number.
    if (rows.size() != static_cast<int>(expected.size()))
        return QStringLiteral("%1 rows instead of %2").arg(rows.size()).arg(expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        const CsvRow& r = rows[i];
        const PuntoTracciato& p = expected[static_cast<std::size_t>(i)];
        // The float is compared by its bits, so even a difference in the last place counts. The
        // row's slide, file, time and angle take no part in the comparison.
        if (r.frame != p.frameNum || r.x != p.x || r.y != p.y || r.limiteSx != p.limiteSx ||
            r.limiteDx != p.limiteDx ||
            exactness::bitsOf(r.distanzaRelativa) != exactness::bitsOf(p.distanzaRelativa))
            return QStringLiteral("row %1 differs").arg(i);
    }
    return QString();
}

} // namespace

// QtTest runs initTestCase once before the tests, then each test once for every row of the _data
// slot that bears its name. The tests share the slide and the settings files made there, and the
// cached reference records.
class TestAnalyzeSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void largeMarker_data();
    void largeMarker();
    void adviceEvenWhenQuiet();
    void windowStoreAsSettingsFile();
    void badSettings_data();
    void badSettings();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The reference run's records over the video, computed once per tuning.
    const std::vector<PuntoTracciato>& reference(const ReferenceTuning& tuning);

    // The folder and all that the tests write in it go away with this object.
    QTemporaryDir dir_;
    QString video_;
    QMap<QString, std::vector<PuntoTracciato>> references_;
};

const std::vector<PuntoTracciato>& TestAnalyzeSettings::reference(const ReferenceTuning& tuning)
{
    // The key holds just these four values, for instance "2.2 165 60 40" for the row with the
    // file's colours. A test that varies another field of the tuning must add it here, or it would
    // be handed the records of an earlier tuning.
    const QString key = QStringLiteral("%1 %2 %3 %4")
                            .arg(tuning.markerScale)
                            .arg(tuning.hueLow)
                            .arg(tuning.lightnessLow)
                            .arg(tuning.saturationLow);
    // Rows with equal tuning share one run over the video: the four rows with scale 2.2 and hue
    // 170 cost a single one.
    if (!references_.contains(key))
        references_.insert(key, referenceRun(video_.toStdString(), 0, tuning));
    return references_[key];
}

void TestAnalyzeSettings::initTestCase()
{
    QVERIFY(dir_.isValid());
    fixtures::SlideOptions o = fixtures::largeMarkerSlide();
    // largeMarker looks for "20 of 20 frames" in the advice, so the two numbers must change
    // together.
    o.frames = 20;
    video_ = path(QStringLiteral("hd-slide.mkv"));
    QVERIFY(fixtures::writeSlideVideo(video_.toStdString(), o));
    QVERIFY(writeFile(path(QStringLiteral("scale.ini")), "[analysis]\nmarkerScale=2.2\n"));
    // This file says 1 so that a --marker-scale 2.2 given with it shows which of the two wins.
    QVERIFY(writeFile(path(QStringLiteral("scale1.ini")), "[analysis]\nmarkerScale=1\n"));
    // Has a second group beside [analysis], which the tool must accept. The three colour values
    // are repeated in largeMarker's reference tuning and must stay equal to them.
    QVERIFY(writeFile(path(QStringLiteral("colours.ini")),
                      "[General]\ndefaultCamera=0\n\n[analysis]\nmarkerScale=2.2\n"
                      "markerHueLow=165\nmarkerLightnessLow=60\nmarkerSaturationLow=40\n"));
}

void TestAnalyzeSettings::largeMarker_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("scale"); // the scale the records must follow
    QTest::addColumn<int>("hueLow");   // and the marker's lowest hue
    QTest::addColumn<bool>("advice");

    // With no options the tool must behave as scale 1 and lowest hue 170. The advice is expected
    // in the rows that end up with scale 1.
    QTest::newRow("defaults") << QStringList() << 1.0 << 170 << true;
    QTest::newRow("--marker-scale 2.2")
        << QStringList{"--marker-scale", "2.2"} << 2.2 << 170 << false;
    QTest::newRow("--marker-scale=2.2") << QStringList{"--marker-scale=2.2"} << 2.2 << 170 << false;
    QTest::newRow("--settings") << QStringList{"--settings", "scale.ini"} << 2.2 << 170 << false;
    QTest::newRow("--marker-scale overrides the file")
        << QStringList{"--settings", "scale1.ini", "--marker-scale", "2.2"} << 2.2 << 170 << false;
    QTest::newRow("the file's colours too")
        << QStringList{"--settings", "colours.ini"} << 2.2 << 165 << false;
    // The reverse of the override above: the file alone would give 2.2 and keep records, so an
    // empty result proves that the option's 1 replaced it.
    QTest::newRow("back to 1 over the file")
        << QStringList{"--settings", "scale.ini", "--marker-scale", "1"} << 1.0 << 170 << true;
}

// The records follow the settings given exactly as the reference run with the
// same values: none with the defaults (and the advice says why), those of a
// usual marker with the scale 2.2.
void TestAnalyzeSettings::largeMarker()
{
    QFETCH(QStringList, options);
    QFETCH(double, scale);
    QFETCH(int, hueLow);
    QFETCH(bool, advice);
    QStringList arguments;
    // The rows give bare file names, as the temporary folder's path is put in here; "scale.ini"
    // becomes a full path while "2.2" passes unchanged.
    for (const QString& o : options)
        arguments << (o.endsWith(QLatin1String(".ini")) ? path(o) : o);
    arguments << QStringLiteral("--csv") << QStringLiteral("-") << video_;
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 0);
    QVector<CsvRow> rows;
    QVERIFY(parseCsv(run.out, rows));

    ReferenceTuning tuning;
    tuning.markerScale = scale;
    tuning.hueLow = hueLow;
    // A lowest hue other than 170 marks the row that uses colours.ini, so the file's other two
    // colours go into the reference as well. In the other rows these fields keep the defaults of
    // ReferenceTuning.
    if (hueLow != 170) {
        tuning.lightnessLow = 60;
        tuning.saturationLow = 40;
    }
    // The row's tuning picks the cached reference run, which is computed here if no earlier row
    // needed it.
    const QString difference = rowsDifference(rows, reference(tuning));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Two empty lists also agree in the comparison above, so this pins down which rows must keep
    // records and which must not.
    QCOMPARE(rows.isEmpty(), advice);

    const QString err = QString::fromLocal8Bit(run.err);
    // The text stops just before the measured area, which leaves that number free while the
    // video's path and the frame counts are checked exactly.
    const QString line =
        QStringLiteral("sorvane-analyze: %1: warning: no record kept, but 20 of 20 frames showed "
                       "blobs of "
                       "the marker's colour of about ")
            .arg(video_);
    // This run is not quiet, so the warning is searched for within standard error instead of being
    // compared with the whole of it. In the rows that keep records it must be absent.
    QCOMPARE(err.contains(line), advice);
    if (advice)
        QVERIFY2(err.contains(QStringLiteral("square pixels, larger than the accepted 5 to 200: "
                                             "try --marker-scale 2.3 (markerScale in the "
                                             "[analysis] group of a --settings file)\n")),
                 qPrintable(err));
}

// The advice is a warning about the result, shown even when quiet; the exit
// status stays 0.
void TestAnalyzeSettings::adviceEvenWhenQuiet()
{
    // Neither --csv nor --summary is given, so standard output has to stay empty.
    const ToolRun run = runTool({QStringLiteral("-q"), video_});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
    const QStringList lines =
        QString::fromLocal8Bit(run.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The warning must be the only line left under -q. The empty piece after its line break was
    // dropped by the split and does not count.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains(QStringLiteral("try --marker-scale 2.3")));
}

// The file the window stores its settings in can be given as it is.
void TestAnalyzeSettings::windowStoreAsSettingsFile()
{
    const QString config = path(QStringLiteral("config"));
    // Must come before the settings are stored: it moves this process's user settings into the
    // temporary folder, so the user's own are not overwritten. The tool is a separate process that
    // the call does not reach, which is why the file is handed to it by name.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    analysis::AnalysisSettings s;
    s.markerScale = 2.2;
    QVERIFY(storeAnalysisSettings(s));
    // On Unix QSettings keeps its native user store at folder/organization/application.conf, and
    // the path is rebuilt here by that rule. The check below fails if the window's code stores its
    // settings elsewhere.
    const QString store = config + QLatin1Char('/') + QString::fromLatin1(kSettingsOrganization) +
                          QStringLiteral("/Sorvane.conf");
    QVERIFY(QFile::exists(store));
    const ToolRun run = runTool({QStringLiteral("--settings"), store, QStringLiteral("--csv"),
                                 QStringLiteral("-"), video_});
    QCOMPARE(run.exitCode, 0);
    QVector<CsvRow> rows;
    QVERIFY(parseCsv(run.out, rows));
    // Just the scale differs from the defaults, in the stored settings as in this tuning, so any
    // other stored value that the tool read differently could show up as a difference in the
    // records.
    ReferenceTuning tuning;
    tuning.markerScale = 2.2;
    const QString difference = rowsDifference(rows, referenceRun(video_.toStdString(), 0, tuning));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Without this, a tool and a reference that both kept nothing would pass as equal.
    QVERIFY(!rows.isEmpty());
}

void TestAnalyzeSettings::badSettings_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("file"); // written to bad.ini first, when given
    QTest::addColumn<QString>("message");

    // This row checks the message together with the accepted range; the next ones check its
    // beginning, up to the quoted value.
    QTest::newRow("scale not a number") << QStringList{"--marker-scale", "big"} << QByteArray()
                                        << "invalid --marker-scale 'big': expected a number from "
                                           "0.2 to 10";
    QTest::newRow("decimal comma")
        << QStringList{"--marker-scale", "2,2"} << QByteArray() << "invalid --marker-scale '2,2'";
    QTest::newRow("scale too small")
        << QStringList{"--marker-scale", "0.1"} << QByteArray() << "invalid --marker-scale '0.1'";
    QTest::newRow("scale too large")
        << QStringList{"--marker-scale", "11"} << QByteArray() << "invalid --marker-scale '11'";
    // Comparisons with NaN are false, so a check that merely rejects values below 0.2 or above 10
    // would let it through.
    QTest::newRow("scale nan") << QStringList{"--marker-scale", "nan"} << QByteArray()
                               << "invalid --marker-scale 'nan'";
    QTest::newRow("no settings file")
        << QStringList{"--settings", "missing.ini"} << QByteArray() << "missing.ini: no such file";
    // The dot is turned into the temporary folder's path by the test, so the message is matched
    // from the colon after that path.
    QTest::newRow("settings file is a folder")
        << QStringList{"--settings", "."} << QByteArray() << ": is a directory";
    QTest::newRow("bad value in the file")
        << QStringList{"--settings", "bad.ini"} << QByteArray("[analysis]\nmarkerHueHigh=200\n")
        << "analysis/markerHueHigh: '200' is not a whole number from 0 to 180";
    QTest::newRow("unknown key in the file")
        << QStringList{"--settings", "bad.ini"} << QByteArray("[analysis]\nmarkerSize=3\n")
        << "analysis/markerSize: not a setting";
    // 90 and 80 are each valid alone; it is their order that must be refused, after both keys have
    // been read.
    QTest::newRow("reversed range in the file")
        << QStringList{"--settings", "bad.ini"}
        << QByteArray("[analysis]\nmarkerSaturationLow=90\nmarkerSaturationHigh=80\n")
        << "marker saturation range 90..80 starts above its end";
    QTest::newRow("reversed stone range in the file")
        << QStringList{"--settings", "bad.ini"}
        << QByteArray("[analysis]\nstoneLightnessLow=95\nstoneLightnessHigh=90\n")
        << "stone lightness range 95..90 starts above its end";
    // 181 is the first whole number past the upper limit, so a limit that is off by one is caught.
    QTest::newRow("stone hue beyond its plane")
        << QStringList{"--settings", "bad.ini"} << QByteArray("[analysis]\nstoneHueHigh=181\n")
        << "analysis/stoneHueHigh: '181' is not a whole number from 0 to 180";
    QTest::newRow("--stone-lightness reversed")
        << QStringList{"--stone-lightness", "90-30"} << QByteArray()
        << "invalid --stone-lightness '90-30': expected LOW-HIGH, whole numbers from 0 to 255";
    QTest::newRow("--marker-hue beyond its plane")
        << QStringList{"--marker-hue", "170-200"} << QByteArray()
        << "invalid --marker-hue '170-200'";
    // A single number is not taken as a range of one value.
    QTest::newRow("--stone-saturation not a range")
        << QStringList{"--stone-saturation", "5"} << QByteArray()
        << "invalid --stone-saturation '5'";
    // Both ranges are well formed, so it is the repetition that is refused; neither the first nor
    // the last one silently wins.
    QTest::newRow("--stone-hue twice")
        << QStringList{"--stone-hue", "40-100", "--stone-hue", "40-110"} << QByteArray()
        << "--stone-hue given more than once";
}

// A bad value is a usage error (exit 2) that names it; nothing is analysed
// and nothing written.
void TestAnalyzeSettings::badSettings()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // A null array means that the row needs no file. A row that has one overwrites the bad.ini
    // left by the row before.
    if (!file.isNull())
        QVERIFY(writeFile(path(QStringLiteral("bad.ini")), file));
    QStringList arguments;
    // Only an argument that is exactly "." stands for the folder, so a value such as "0.1" is
    // passed on as it is.
    for (const QString& o : options)
        arguments << (o.endsWith(QLatin1String(".ini")) || o == QLatin1String(".") ? path(o) : o);
    // All rows use this same name and none creates the file beforehand, so its absence at the end
    // shows that the tool wrote nothing.
    const QString csv = path(QStringLiteral("bad.csv"));
    arguments << QStringLiteral("--csv") << csv << video_;
    const ToolRun run = runTool(arguments);
    // The exact code matters: a tool that crashed or never started would give -1 here, not 2.
    QCOMPARE(run.exitCode, 2);
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.startsWith(QStringLiteral("sorvane-analyze: ")), qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(csv));
}

QTEST_MAIN(TestAnalyzeSettings)
#include "test_analyzesettings.moc"
