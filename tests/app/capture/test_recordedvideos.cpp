// Recorded videos in the window: opened from the command line, the menu and a
// drop, each analysed inside the capture loop exactly as sorvane-analyze does;
// the export and the session file row by row against the tool; STOP during a
// video; the START/STOP caption after a run that ends by itself; the legend;
// the status bar; the picture beside the plot at 1920x1080; export failures.

#include "CameraList.h"
#include "ExportCsv.h"
#include "Fixtures.h"
#include "ModalBoxes.h"
#include "MotionSlide.h"
#include "ProblemList.h"
#include "SlideFileActions.h"
#include "SlideTableDock.h"
#include "SlideVideo.h"
#include "SorvaneCore.h"
#include "StdoutCapture.h"
#include "ToolCsv.h"
#include "WindowTesting.h"
#include "mainwindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <QtTest>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

using exportcsv::rowsOfSlide;
using modalboxes::DialogAnswerer;
using modalboxes::SeenBox;
using windowtesting::actionWithText;
using windowtesting::buttonWithCaption;
using windowtesting::Driver;

namespace {

using Points = QList<QPair<double, double>>;

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tool's CSV for these videos, one slide each, in this order.
QByteArray toolCsv(const QStringList& videos, const QString& output = QStringLiteral("--csv"))
{
    QProcess tool;
    tool.start(QStringLiteral(SORVANE_ANALYZE_PATH),
               QStringList{QStringLiteral("-q"), output, QStringLiteral("-")} + videos);
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return QByteArray();
    return tool.readAllStandardOutput();
}

// A curve's points, or rows' (y, distanzaRelativa), ordered: the plot keeps a
// curve ordered by row.
Points curvePoints(const QCPGraph* graph)
{
    Points points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points << qMakePair(it->key, it->value);
    std::sort(points.begin(), points.end());
    return points;
}

Points rowPoints(const QList<QStringList>& rows)
{
    Points points;
    for (const QStringList& row : rows)
        points << qMakePair(row[4].toDouble(), static_cast<double>(row[7].toFloat()));
    std::sort(points.begin(), points.end());
    return points;
}

// The status bar's two lines: the slide's, and the capture's.
QLabel* statusLabel(MainWindow& window, int which)
{
    // The slide's line and the capture's, without the session file's warning
    // (its text and its icon) between them.
    QList<QLabel*> labels;
    for (QLabel* label :
         window.statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        const bool icon = !label->pixmap().isNull();
#else
        const bool icon = !label->pixmap(Qt::ReturnByValue).isNull();
#endif
        if (label->objectName() != QLatin1String("sessionWarning") && !icon)
            labels << label;
    }
    return labels.size() == 2 ? labels[which] : nullptr;
}

QString slideLine(MainWindow& window)
{
    QLabel* label = statusLabel(window, 0);
    return label ? label->text() : QString();
}

QString captureLine(MainWindow& window)
{
    QLabel* label = statusLabel(window, 1);
    return label ? label->text() : QString();
}

void dropFiles(QWidget& window, const QStringList& files)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    QVERIFY(drop.isAccepted());
    delete data;
}

} // namespace

// Receives the URLs that the window asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    explicit UrlCatcher(QUrl& seen) : seen_(seen) {}
public slots:
    void open(const QUrl& url) { seen_ = url; }

private:
    QUrl& seen_;
};

// Sends what the code under test writes to standard error to fd while it
// lives.
class StderrRedirect
{
public:
    explicit StderrRedirect(int fd) : saved_(::dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        ::dup2(fd, STDERR_FILENO);
    }
    ~StderrRedirect()
    {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StderrRedirect(const StderrRedirect&) = delete;
    StderrRedirect& operator=(const StderrRedirect&) = delete;

private:
    int saved_;
};

class TestRecordedVideos : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QTemporaryDir settings;
    QString dataHome;
    QString startDir;
    // Three slides that differ, the first with a name that the CSV quotes, the
    // last with a "%" that a text built with arg() could take for its own.
    QStringList videos;
    QList<QStringList> toolRows;
    QString longVideo;
    QList<QStringList> longRows;
    QString noMarker;
    QString hdVideo;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Runs the window's capture loop until `done` holds with the run over,
    // then closes it; `started` runs once the loop is running.
    void runUntil(MainWindow& window, StdoutCapture& out, const std::function<bool()>& done,
                  const std::function<void()>& started = {})
    {
        bool running = false;
        Driver driver(window, [&] {
            if (!running) {
                // The loop has tried the camera: it runs.
                if (out.text().find("Could not open reference") == std::string::npos)
                    return false;
                running = true;
                if (started)
                    started();
                return false;
            }
            if (!done() || getStato() != 0)
                return false;
            window.close();
            return true;
        });
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(driver.finished && !window.isVisible(), 300000);
        QVERIFY(!driver.gaveUp);
    }

    QList<QStringList> readExport(MainWindow& window, const QString& name)
    {
        const QString file = path(name);
        DialogAnswerer answerer(file, {}, QStringLiteral("Esporta dati"));
        QAction* exportAction = actionWithText(window, QStringLiteral("Esporta &dati…"));
        if (exportAction == nullptr)
            return {};
        exportAction->trigger();
        QList<QStringList> rows;
        if (!answerer.boxes.isEmpty() ||
            !exportcsv::readRows(readBytes(file), exportcsv::kHeader, exportcsv::kColumns, rows))
            return {};
        return rows;
    }

    // The window's rows against the tool's, row by row: the record's columns
    // as the tool writes them, the source and the start, then the record's
    // time and angle as the tool writes them.
    // The angles are compared only for slides analysed whole: a slide stopped
    // early is fitted over fewer records.
    void compareWithTool(const QList<QStringList>& mine, const QList<QStringList>& tool,
                         const QStringList& files, const QList<int>& slideNumbers,
                         bool wholeSlides = true)
    {
        QCOMPARE(mine.size(), tool.size());
        for (int i = 0; i < mine.size(); ++i) {
            const QStringList& row = mine[i];
            QStringList expected = tool[i];
            const int slide = expected[0].toInt();
            expected[0] = QString::number(slideNumbers[slide]);
            QCOMPARE(row.mid(0, 8), expected.mid(0, 8));
            QCOMPARE(row[8], files[slide]);
            QVERIFY2(exportcsv::isIsoWithOffset(row[9]), qPrintable(row[9]));
            QCOMPARE(row[10], expected[8]);
            if (wholeSlides)
                QCOMPARE(row[11], expected[9]);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid() && settings.isValid());
        startDir = QDir::currentPath();
        // The session files of these windows land here.
        dataHome = path(QStringLiteral("data"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        windowtesting::prepareForWindow(settings.path());

        const QString names[3] = {QStringLiteral("prima, slide.avi"), QStringLiteral("seconda.mkv"),
                                  QStringLiteral("terza %4.avi")};
        const double angles[3] = {0.0, 2.0, 4.0};
        for (int i = 0; i < 3; ++i) {
            fixtures::SlideOptions options;
            options.frames = 30 + 5 * i;
            options.startAngle = angles[i];
            videos << path(names[i]);
            QVERIFY(fixtures::writeSlideVideo(QFile::encodeName(videos[i]).toStdString(), options));
        }
        QVERIFY(exportcsv::readRows(toolCsv(videos), exportcsv::kToolHeader, 10, toolRows));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!rowsOfSlide(toolRows, i).isEmpty());

        fixtures::SlideOptions longOptions;
        longOptions.frames = 400;
        longOptions.turnPerFrame = 0.01;
        longVideo = path(QStringLiteral("lunga.avi"));
        QVERIFY(fixtures::writeSlideVideo(longVideo.toStdString(), longOptions));
        QVERIFY(exportcsv::readRows(toolCsv({longVideo}), exportcsv::kToolHeader, 10, longRows));

        fixtures::SlideOptions hidden;
        hidden.frames = 12;
        for (int i = 0; i < hidden.frames; ++i)
            hidden.hiddenFrames.push_back(i);
        noMarker = path(QStringLiteral("senza marcatore.avi"));
        QVERIFY(fixtures::writeSlideVideo(noMarker.toStdString(), hidden));

        fixtures::SlideOptions hd;
        hd.frameSize = cv::Size(1920, 1080);
        hd.stoneRadius = 200;
        hd.markerDistance = 100;
        hd.frames = 6;
        hdVideo = path(QStringLiteral("hd.avi"));
        QVERIFY(fixtures::writeSlideVideo(hdVideo.toStdString(), hd));
    }

    void init()
    {
        resetCoreForTesting();
        QDir::setCurrent(dir.path());
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(startDir);
        resetCoreForTesting();
    }

    // Two videos opened once each way: the curves, the export and the session
    // file are the tool's, row by row; afterwards the live view goes on and
    // the caption is back at START.
    void eachWayEqualsTheTool_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("command line") << "command line";
        QTest::newRow("menu") << "menu";
        QTest::newRow("drop") << "drop";
    }

    void eachWayEqualsTheTool()
    {
        QFETCH(QString, way);
        const QStringList two = videos.mid(0, 2);

        StdoutCapture out;
        DialogAnswerer answerer(
            QStringLiteral("\"%1\" \"%2\"")
                .arg(QFileInfo(two[0]).fileName(), QFileInfo(two[1]).fileName()),
            {}, QStringLiteral("Apri video"));
        MainWindow window(nullptr, way == QLatin1String("command line") ? two : QStringList());
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        QVERIFY(plot);
        // Done once the live view has read the camera again after the videos
        // (here it finds no picture).
        runUntil(
            window, out,
            [&] {
                return getSlideNr() == 2 &&
                       captureLine(window) == QStringLiteral("Nessuna immagine");
            },
            [&] {
                if (way == QLatin1String("menu"))
                    actionWithText(window, QStringLiteral("&Apri video…"))->trigger();
                else if (way == QLatin1String("drop"))
                    dropFiles(window, two);
            });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(answerer.boxes.size(), 0);
        QCOMPARE(answerer.dialogTitles(), way == QLatin1String("menu")
                                              ? QStringList{QStringLiteral("Apri video")}
                                              : QStringList());
        QCOMPARE(buttonWithCaption(window, QStringLiteral("START")) != nullptr, true);
        QCOMPARE(waitingVideoFiles(), 0);

        QList<QStringList> tool;
        for (int slide = 0; slide < 2; ++slide)
            tool += rowsOfSlide(toolRows, slide);

        QCOMPARE(plot->graphCount(), 2);
        for (int slide = 0; slide < 2; ++slide)
            QCOMPARE(curvePoints(plot->graph(slide)), rowPoints(rowsOfSlide(tool, slide)));

        const QList<QStringList> exported =
            readExport(window, QStringLiteral("export %1.csv").arg(way));
        compareWithTool(exported, tool, two, {0, 1});

        QList<QStringList> session;
        QVERIFY(!window.sessionFile().isEmpty());
        QVERIFY(window.sessionFile().startsWith(QDir(dataHome).absolutePath()));
        QVERIFY(
            exportcsv::readRows(readBytes(window.sessionFile()), exportcsv::kHeader, exportcsv::kColumns, session));
        compareWithTool(session, tool, two, {0, 1});
    }

    // STOP during a video keeps its slide up to the frame reached and drops the
    // videos still waiting. While it ran, the status bar showed the slide's
    // progress and the video's frame size.
    void stopKeepsTheSlideAndDropsTheRest()
    {
        StdoutCapture out;
        MainWindow window(nullptr, {longVideo, videos[0]});
        QPushButton* start = buttonWithCaption(window, QStringLiteral("STOP"));
        QVERIFY(start);
        QString duringSlide;
        QString duringCapture;
        static const QRegularExpression progress(
            QStringLiteral("^Slide 0 · frame (\\d+) · \\d+ punti · \\S+ fps$"));
        runUntil(window, out, [&] {
            if (duringSlide.isEmpty()) {
                const QRegularExpressionMatch m = progress.match(slideLine(window));
                if (!m.hasMatch() || m.captured(1).toInt() < 20)
                    return false;
                duringSlide = slideLine(window);
                duringCapture = captureLine(window);
                start->click();
            }
            return getSlideNr() == 1;
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(duringCapture.startsWith(QStringLiteral("640×480")), qPrintable(duringCapture));
        QCOMPARE(start->text(), QStringLiteral("START"));
        QCOMPARE(waitingVideoFiles(), 0);
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        QCOMPARE(plot->graphCount(), 1);

        static const QRegularExpression summary(
            QStringLiteral("^Slide 0: (\\d+) punti tenuti su (\\d+) frame analizzati( · .+)?$"));
        const QRegularExpressionMatch m = summary.match(slideLine(window));
        QVERIFY2(m.hasMatch(), qPrintable(slideLine(window)));
        const int frames = m.captured(2).toInt();
        QVERIFY(frames >= 20 && frames < 400);
        // The records of the frames analysed: the tool's up to that frame.
        QList<QStringList> expected;
        for (const QStringList& row : longRows)
            if (row[2].toInt() < frames)
                expected << row;
        QCOMPARE(m.captured(1).toInt(), expected.size());
        QCOMPARE(curvePoints(plot->graph(0)), rowPoints(expected));
        QList<QStringList> session;
        QVERIFY(
            exportcsv::readRows(readBytes(window.sessionFile()), exportcsv::kHeader, exportcsv::kColumns, session));
        compareWithTool(session, expected, {longVideo}, {0}, false);
    }

    // Without a camera, videos given on the command line are analysed at
    // once: no box holds them up, and the status bar says there is no camera.
    void noCameraDoesNotHoldUpTheVideos()
    {
        setCameraEnumerator([] { return QList<CameraDevice>(); });
        StdoutCapture out;
        DialogAnswerer answerer{QString()};
        MainWindow window(nullptr, {videos[0]});
        // The live view that follows finds no camera.
        runUntil(window, out, [&] {
            return getSlideNr() == 1 &&
                   captureLine(window) == QStringLiteral("Nessuna camera collegata");
        });
        windowtesting::prepareForWindow(settings.path());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(answerer.boxes.size(), 0);
        QCOMPARE(window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"))->graph(0)->dataCount(),
                 rowsOfSlide(toolRows, 0).size());
    }

    // A file that is no video, or a video cut short, is listed among the
    // problems and told in the status bar, never in a box: the video after it
    // follows at once and its slide finishes with no one answering anything.
    void badFilesAreToldAndSkipped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason"); // the start of what is listed
        QTest::addColumn<int>("slides");
        QTest::newRow("missing") << "mancante.avi"
                                 << "il file non esiste" << 1;
        QTest::newRow("folder") << "cartella.avi"
                                << "è una cartella, non un video" << 1;
        QTest::newRow("empty") << "vuoto.avi"
                               << "il file è vuoto" << 1;
        QTest::newRow("text") << "testo.avi"
                              << "non è un video" << 1;
        // A name the system cannot resolve is there but cannot be read.
        QTest::newRow("symlink loop") << "ciclo.avi"
                                      << "il file non si può leggere" << 1;
        // Cut short, it gives the slide of the frames before the cut.
        QTest::newRow("cut short") << "tagliato.mkv"
                                   << "troncato, il file finisce dopo " << 2;
    }

    // The window and sorvane-analyze read a video the same way: on a whole
    // clip, clips cut short (with and without frames left to decode) and a
    // clip damaged inside, the window keeps the tool's records and tells
    // the same kind of problem (each in its own words).
    void windowAndToolAgree_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("keptPercent");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("whole") << "slide-vfr.mkv" << 100 << false;
        QTest::newRow("cut at 60%") << "slide-vfr.mkv" << 60 << false;
        QTest::newRow("cut at 60%, mp4") << "slide-vfr.mp4" << 60 << false;
        QTest::newRow("cut to its first bytes") << "slide-vfr.mp4" << 2 << false;
        QTest::newRow("damaged inside") << "slide-vfr.mkv" << 100 << true;
    }

    void windowAndToolAgree()
    {
        QFETCH(QString, clip);
        QFETCH(int, keptPercent);
        QFETCH(bool, damaged);
        QTemporaryDir work;
        QFile source(QStringLiteral(SORVANE_SOURCE_DIR "/tests/data/") + clip);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        bytes.truncate(bytes.size() * keptPercent / 100);
        if (damaged)
            bytes.replace(bytes.size() / 2, bytes.size() / 5, QByteArray(bytes.size() / 5, '\0'));
        const QString video = work.filePath(QStringLiteral("clip.") + QFileInfo(clip).suffix());
        QFile file(video);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        // The tool's kind of problem, from its report, and its records.
        QProcess tool;
        tool.start(QStringLiteral(SORVANE_ANALYZE_PATH),
                   QStringList{QStringLiteral("-q"), QStringLiteral("--csv"), QStringLiteral("-"),
                               video});
        QVERIFY(tool.waitForFinished(-1));
        const QByteArray toolSaid = tool.readAllStandardError();
        const auto toolKind = [&toolSaid] {
            for (const char* kind : {"truncated", "damaged", "analysis failed", "not a video",
                                     "no frames"})
                if (toolSaid.contains(kind))
                    return QString::fromLatin1(kind);
            return QString();
        }();
        QList<QStringList> rows;
        exportcsv::readRows(tool.readAllStandardOutput(), exportcsv::kToolHeader, 10, rows);

        StdoutCapture out;
        DialogAnswerer answerer{QString()};
        MainWindow window(nullptr, {video});
        auto* problems = window.findChild<ProblemList*>();
        runUntil(window, out, [&] { return getStato() == 0; });
        if (QTest::currentTestFailed())
            return;
        const QString listed = problems->problems().join(QLatin1Char('\n'));
        QString windowKind;
        if (listed.contains(QStringLiteral("troncato")))
            windowKind = QStringLiteral("truncated");
        else if (listed.contains(QStringLiteral("danneggiato, decodifica")))
            windowKind = QStringLiteral("damaged");
        else if (listed.contains(QStringLiteral("il video è danneggiato")))
            windowKind = QStringLiteral("analysis failed");
        else if (listed.contains(QStringLiteral("non è un video")))
            windowKind = QStringLiteral("not a video");
        else if (listed.contains(QStringLiteral("nessun frame leggibile")))
            windowKind = QStringLiteral("no frames");
        qInfo("tool: %s; window: %s", toolSaid.trimmed().constData(), qPrintable(listed));
        QCOMPARE(windowKind, toolKind);
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        QCOMPARE(plot->graphCount(), rows.isEmpty() && tool.exitCode() != 0 ? 0 : 1);
        if (plot->graphCount() == 1)
            QCOMPARE(curvePoints(plot->graph(0)), rowPoints(rowsOfSlide(rows, 0)));
    }

    void badFilesAreToldAndSkipped()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QFETCH(int, slides);
        QTemporaryDir work;
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("cartella.avi"))));
        QFile empty(work.filePath(QStringLiteral("vuoto.avi")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QFile text(work.filePath(QStringLiteral("testo.avi")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray("slide,file\n").repeated(200));
        text.close();
        QVERIFY(
            QFile::link(QStringLiteral("ciclo.avi"), work.filePath(QStringLiteral("ciclo.avi"))));
        QFile vfr(QStringLiteral(SORVANE_SOURCE_DIR "/tests/data/slide-vfr.mkv"));
        QVERIFY(vfr.open(QIODevice::ReadOnly));
        const QByteArray whole = vfr.readAll();
        QFile cut(work.filePath(QStringLiteral("tagliato.mkv")));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(whole.left(whole.size() * 6 / 10));
        cut.close();
        const QString bad = work.filePath(name);

        StdoutCapture out;
        DialogAnswerer answerer{QString()};
        MainWindow window(nullptr, {bad, videos[0]});
        auto* problems = window.findChild<ProblemList*>();
        QVERIFY(problems != nullptr);
        runUntil(window, out, [&] { return getSlideNr() == slides; });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(answerer.boxes.size(), 0);
        const QStringList listed = problems->problems();
        QCOMPARE(listed.size(), 1);
        const QString lead = QStringLiteral("Video %1: %2").arg(bad, reason);
        QVERIFY2(listed.first().startsWith(lead), qPrintable(listed.first()));
        QVERIFY(!problems->isHidden());
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        QCOMPARE(plot->graphCount(), slides);
        QCOMPARE(curvePoints(plot->graph(slides - 1)), rowPoints(rowsOfSlide(toolRows, 0)));
        // Closing the list dismisses its problems.
        problems->dismiss();
        QVERIFY(problems->isHidden() && problems->problems().isEmpty());
    }

    // A run that ends without a click puts the caption back to START, so the
    // next click starts a run as the caption says.
    void captionAfterARunThatEndsByItself_data()
    {
        QTest::addColumn<bool>("fromVideo");
        QTest::newRow("the video ran out") << true;
        QTest::newRow("the camera gave no frame") << false;
    }

    void captionAfterARunThatEndsByItself()
    {
        QFETCH(bool, fromVideo);
        StdoutCapture out;
        MainWindow window(nullptr, fromVideo ? QStringList{videos[0]} : QStringList());
        QPushButton* start =
            buttonWithCaption(window, fromVideo ? QStringLiteral("STOP") : QStringLiteral("START"));
        QVERIFY(start);
        QStringList captions;
        runUntil(
            window, out,
            [&] {
                if (getSlideNr() < captions.size() / 2 + 1 || getStato() != 0)
                    return false;
                captions << start->text();
                if (captions.size() == 3)
                    return true;
                // The next click starts a run, as the caption says.
                start->click();
                captions << start->text();
                return false;
            },
            [&] {
                if (!fromVideo)
                    start->click();
            });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(captions, (QStringList{QStringLiteral("START"), QStringLiteral("STOP"),
                                        QStringLiteral("START")}));
    }

    // Each slide is named in the legend; Reset clears it; the saved picture
    // shows it.
    void legendNamesEachSlide()
    {
        StdoutCapture out;
        MainWindow window(nullptr, videos);
        runUntil(window, out, [] { return getSlideNr() == 3; });
        if (QTest::currentTestFailed())
            return;
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        QVERIFY(plot->legend->visible());
        QCOMPARE(plot->legend->itemCount(), 3);
        for (int slide = 0; slide < 3; ++slide) {
            auto* item = qobject_cast<QCPPlottableLegendItem*>(plot->legend->item(slide));
            QVERIFY(item);
            QCOMPARE(item->plottable(), plot->graph(slide));
            const QRegularExpression name(
                QStringLiteral("^Slide %1 · %2 · \\d\\d:\\d\\d:\\d\\d · %3 punti"
                               "( · \\d+[.,]\\d\\d m/s · \\d+°/s (orario|antiorario))?$")
                    .arg(slide)
                    .arg(QRegularExpression::escape(QFileInfo(videos[slide]).fileName()))
                    .arg(rowsOfSlide(toolRows, slide).size()));
            QVERIFY2(name.match(plot->graph(slide)->name()).hasMatch(),
                     qPrintable(plot->graph(slide)->name()));
        }
        // The colours of the first three slides stay.
        for (int slide = 0; slide < 3; ++slide)
            QCOMPARE(plot->graph(slide)->pen().color(), QColor(slide * 100, 200, 20, 200));

        // Saved as it is shown, legend included.
        const QString png = path(QStringLiteral("legend.png"));
        const QImage shown = plot->toPixmap().toImage().convertToFormat(QImage::Format_RGB32);
        plot->legend->setVisible(false);
        const QImage withoutLegend =
            plot->toPixmap().toImage().convertToFormat(QImage::Format_RGB32);
        plot->legend->setVisible(true);
        {
            DialogAnswerer answerer(png, {}, QStringLiteral("Salva immagine con nome"));
            buttonWithCaption(window, QStringLiteral("Save"))->click();
            QVERIFY(answerer.boxes.isEmpty());
        }
        const QImage saved = QImage(png).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved, shown);
        QVERIFY(saved != withoutLegend);

        // Reset takes the slides, the legend and the last slide's line away,
        // and Export with them.
        QAction* exportAction = actionWithText(window, QStringLiteral("Esporta &dati…"));
        QAction* summaryAction = actionWithText(window, QStringLiteral("Esporta &riepilogo…"));
        QVERIFY(exportAction->isEnabled());
        QVERIFY(summaryAction->isEnabled());
        QVERIFY(!slideLine(window).isEmpty());
        buttonWithCaption(window, QStringLiteral("Reset"))->click();
        QCOMPARE(plot->legend->itemCount(), 0);
        QVERIFY(!plot->legend->visible());
        QCOMPARE(slideLine(window), QString());
        QVERIFY(!exportAction->isEnabled());
        QVERIFY(!summaryAction->isEnabled());
        QCOMPARE(readExport(window, QStringLiteral("after reset.csv")), QList<QStringList>());
    }

    // The window's slides in the table: deleting one takes its curve out of
    // the plot and its rows out of the export and the summary (the slide
    // number being the number of curves), Ctrl+Z brings it back; after Reset
    // empties the table, "Apri dati…" brings the export back as it was, and
    // a faulty file is refused with its line and reason.
    void slideTable()
    {
        StdoutCapture out;
        MainWindow window(nullptr, videos);
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        auto* dock = window.findChild<SlideTableDock*>();
        QVERIFY(plot && dock);
        QTableView* table = dock->view();
        runUntil(window, out, [&] { return getSlideNr() == 3; });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(table->model()->rowCount(), 3);
        const QList<QStringList> all = readExport(window, QStringLiteral("tabella.csv"));
        QVERIFY(!all.isEmpty());

        table->selectionModel()->select(table->model()->index(1, 0),
                                        QItemSelectionModel::ClearAndSelect |
                                            QItemSelectionModel::Rows);
        dock->deleteAction()->trigger();
        QCOMPARE(plot->graphCount(), 2);
        QCOMPARE(getSlideNr(), 2);
        QCOMPARE(plot->legend->itemCount(), 2);
        QCOMPARE(readExport(window, QStringLiteral("due.csv")),
                 rowsOfSlide(all, 0) + rowsOfSlide(all, 2));

        dock->undoAction()->trigger();
        QCOMPARE(plot->graphCount(), 3);
        QCOMPARE(getSlideNr(), 3);
        QCOMPARE(readExport(window, QStringLiteral("ancora.csv")), all);

        buttonWithCaption(window, QStringLiteral("Reset"))->click();
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(plot->graphCount(), 0);
        {
            DialogAnswerer answerer(path(QStringLiteral("tabella.csv")), {},
                                    QStringLiteral("Apri dati"));
            actionWithText(window, QStringLiteral("Apri da&ti…"))->trigger();
            // Read off the GUI thread: the slides come in together.
            QTRY_COMPARE(table->model()->rowCount(), 3);
            QCOMPARE(answerer.boxes.size(), 0);
        }
        QCOMPARE(plot->graphCount(), 3);
        QCOMPARE(readExport(window, QStringLiteral("riaperta.csv")), all);

        const QString bad = path(QStringLiteral("guasto.csv"));
        QFile badFile(bad);
        QVERIFY(badFile.open(QIODevice::WriteOnly));
        badFile.write("slide,file,x\n0,a.avi,3\n");
        badFile.close();
        DialogAnswerer answerer(bad, {}, QStringLiteral("Apri dati"));
        actionWithText(window, QStringLiteral("Apri da&ti…"))->trigger();
        QTRY_COMPARE(answerer.boxes.size(), 1);
        QVERIFY2(
            answerer.boxes.first().text.contains(QStringLiteral("riga 1: manca la colonna frame")),
            qPrintable(answerer.boxes.first().text));
        QCOMPARE(table->model()->rowCount(), 3);
    }

    // A video in which the marker is never found: an empty curve, and the
    // status bar says so.
    void warnsWhenNoMarkerIsFound()
    {
        StdoutCapture out;
        MainWindow window(nullptr, {noMarker});
        runUntil(window, out, [] { return getSlideNr() == 1; });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(slideLine(window), QStringLiteral("Nessun marcatore trovato in 12 frame"));
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        QCOMPARE(plot->graph(0)->dataCount(), 0);
        QVERIFY(plot->graph(0)->name().endsWith(QStringLiteral(" · 0 punti")));
    }

    // Maximised at 1920x1080, a 1920x1080 picture is shown whole, beside the
    // plot; the plot is far wider than before, and the user can widen it.
    void pictureBesideThePlot()
    {
        StdoutCapture out;
        MainWindow window(nullptr, {hdVideo});
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(0, 0, 1920, 1080);
        runUntil(window, out, [] { return getSlideNr() == 1; });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(window.size(), QSize(1920, 1080));
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        auto* label = window.findChild<QLabel*>();
        QVERIFY(plot && label);
        const QRect picture(label->mapTo(&window, QPoint(0, 0)), label->size());
        const QRect curves(plot->mapTo(&window, QPoint(0, 0)), plot->size());
        QVERIFY2(!picture.intersects(curves), qPrintable(QStringLiteral("%1,%2 %3x%4 and %5,%6")
                                                             .arg(picture.x())
                                                             .arg(picture.y())
                                                             .arg(picture.width())
                                                             .arg(picture.height())
                                                             .arg(curves.x())
                                                             .arg(curves.y())));
        qInfo("picture %dx%d at %d, plot %dx%d at %d", picture.width(), picture.height(),
              picture.x(), curves.width(), curves.height(), curves.x());
        QVERIFY(window.rect().contains(picture));
        QVERIFY(window.rect().contains(curves));
        QVERIFY(curves.width() > 500);

        // The last frame fills the label's width or height with its own
        // proportions: the whole picture is shown.
        const QSize shown = label->pixmap(Qt::ReturnByValue).size();
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown.width() <= label->width() && shown.height() <= label->height());
        QVERIFY(shown.width() == label->width() || shown.height() == label->height());
        QVERIFY(std::abs(shown.width() * 1080 - shown.height() * 1920) <= 1920);

        // The handle moves the border: the plot can be widened.
        auto* splitter = window.findChild<QSplitter*>();
        QVERIFY(splitter);
        QCOMPARE(splitter->indexOf(label), 0);
        QCOMPARE(splitter->indexOf(plot), 1);
        const QList<int> sizes = splitter->sizes();
        QCOMPARE(sizes[1], curves.width());
        splitter->setSizes({sizes[0] - 400, sizes[1] + 400});
        QCOMPARE(plot->width(), curves.width() + 400);
    }

    // An export that cannot be written: the error box with the reason, and
    // no file.
    void exportFailure_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder is a regular file") << "blocker/dati.csv";
        QTest::newRow("folder does not exist") << "mancante/dati.csv";
        QTest::newRow("system folder") << "/proc/sorvane-dati.csv";
        QTest::newRow("read-only folder") << "sola lettura/dati.csv";
    }

    void exportFailure()
    {
        QFETCH(QString, target);
        if (target.startsWith(QStringLiteral("sola lettura")) && ::geteuid() == 0) {
            // QSKIP spelled out, as clang's -Wpedantic takes Qt 5's macro only
            // with a second argument.
            QTest::qSkip("root writes into a read-only folder", __FILE__, __LINE__);
            return;
        }
        QTemporaryDir work;
        QFile blocker(work.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString readOnly = work.filePath(QStringLiteral("sola lettura"));
        QVERIFY(QDir().mkpath(readOnly));
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
        const QString file = QDir::isAbsolutePath(target) ? target : work.filePath(target);
        const QStringList before =
            QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        MainWindow window;
        stopLoop();
        DialogAnswerer answerer(file, {}, QStringLiteral("Esporta dati"));
        QAction* exportAction = actionWithText(window, QStringLiteral("Esporta &dati…"));
        QVERIFY(exportAction);
        QCOMPARE(exportAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
        // Export is not offered while the plot is empty (and Qt 6 does not run
        // a disabled action): its handler writes the empty export directly.
        QVERIFY(!exportAction->isEnabled());
        auto* fileActions = window.findChild<SlideFileActions*>();
        QVERIFY(fileActions);
        QVERIFY(QMetaObject::invokeMethod(fileActions, "exportData"));

        QCOMPARE(answerer.dialogTitles(), QStringList{QStringLiteral("Esporta dati")});
        QCOMPARE(answerer.boxes.size(), 1);
        const SeenBox& box = answerer.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Sorvane"));
        QCOMPARE(box.parent, static_cast<QWidget*>(&window));
        const QString lead = QStringLiteral("Impossibile esportare i dati in %1:\n").arg(file);
        QVERIFY2(box.text.startsWith(lead) && box.text.size() > lead.size(), qPrintable(box.text));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(
            QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            before);
        QVERIFY(QDir(readOnly).isEmpty());
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A session file that cannot be written stays told in the status bar,
    // with its reason, until a write works again, and each failure goes to
    // standard error; the slides are still drawn, and all of them are written
    // once the file can be.
    void sessionFileThatCannotBeWritten()
    {
        QTemporaryDir work;
        const QString blocker = work.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/data")));

        QTemporaryFile errors;
        QVERIFY(errors.open());
        StdoutCapture out;
        bool warned = false;
        bool unblocked = false;
        {
            StderrRedirect redirect(errors.handle());
            MainWindow window(nullptr, videos.mid(0, 2));
            auto* warning = window.findChild<QLabel*>(QStringLiteral("sessionWarning"));
            QVERIFY(warning != nullptr);
            runUntil(window, out, [&] {
                if (!unblocked && getSlideNr() == 2 && getStato() == 0) {
                    // Both slides failed to be written: the warning is up.
                    warned = warning->isVisible() &&
                             warning->text().startsWith(
                                 QStringLiteral("File di sessione non scritto: ")) &&
                             warning->toolTip().startsWith(
                                 QStringLiteral("Impossibile scrivere il file di sessione"));
                    QFile::remove(blocker);
                    unblocked = true;
                    window.openVideoFiles(videos.mid(2, 1));
                    return false;
                }
                return unblocked && getSlideNr() == 3;
            });
            qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
            if (QTest::currentTestFailed())
                return;
            QVERIFY(warned);
            QVERIFY(warning->isHidden());
            QCOMPARE(window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"))->graphCount(), 3);
            QList<QStringList> rows;
            QVERIFY(
                exportcsv::readRows(readBytes(window.sessionFile()), exportcsv::kHeader, exportcsv::kColumns, rows));
            QSet<QString> slides;
            for (const QStringList& row : rows)
                slides.insert(row.first());
            QCOMPARE(slides, (QSet<QString>{QStringLiteral("0"), QStringLiteral("1"),
                                            QStringLiteral("2")}));
        }
        QVERIFY(errors.seek(0));
        const QString logged = QString::fromLocal8Bit(errors.readAll());
        QCOMPARE(logged.count(QStringLiteral("Sorvane: cannot write the session file ")), 2);
        QCOMPARE(logged.count(QStringLiteral(" is written again\n")), 1);
    }

    void figuresOfEachSlide_data()
    {
        QTest::addColumn<bool>("refusedLast");
        QTest::newRow("figures last") << false;
        QTest::newRow("refused last") << true;
    }

    // A slide with known motion, one that barely turns and a variable-rate
    // clip: the legend gives the figures in the user's locale (Italian here),
    // the status bar the last slide's figures or why it has none; the export
    // and the session file hold the tool's times and angles, the times of the
    // variable-rate clip its timestamps; "Esporta riepilogo…" writes the
    // tool's summary rows, then the source and the start.
    void figuresOfEachSlide()
    {
        QFETCH(bool, refusedLast);
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        const auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(before); });

        fixtures::MotionSlideTruth truth;
        const QString moving = path(QStringLiteral("moto.mkv"));
        const QString slow = path(QStringLiteral("lenta.mkv"));
        fixtures::MotionSlideOptions o;
        o.turnRate = 150;
        QVERIFY(fixtures::writeVideo(moving.toStdString(), fixtures::motionSlideFrames(o, &truth),
                                     o.fps));
        o.turnRate = 10;
        QVERIFY(fixtures::writeVideo(slow.toStdString(), fixtures::motionSlideFrames(o), o.fps));
        const QString vfr = QStringLiteral(SORVANE_SOURCE_DIR "/tests/data/slide-vfr.mkv");
        const QStringList files =
            refusedLast ? QStringList{vfr, moving, slow} : QStringList{vfr, slow, moving};
        const int movingSlide = files.indexOf(moving);
        const int slowSlide = files.indexOf(slow);
        QList<QStringList> tool;
        QVERIFY(exportcsv::readRows(toolCsv(files), exportcsv::kToolHeader, 10, tool));
        QVector<toolcsv::SummaryRow> toolSummary;
        QVERIFY(toolcsv::parseSummary(toolCsv(files, QStringLiteral("--summary")), toolSummary));
        QCOMPARE(toolSummary.size(), 3);

        StdoutCapture out;
        MainWindow window(nullptr, files);
        runUntil(window, out, [] { return getSlideNr() == 3; });
        if (QTest::currentTestFailed())
            return;

        // The legend: the figures of the moving slide, none for the others.
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        QCOMPARE(plot->graphCount(), 3);
        static const QRegularExpression figures(
            QStringLiteral(" · \\d+ punti · (\\d+,\\d\\d) m/s · (\\d+)°/s orario$"));
        const QRegularExpressionMatch m = figures.match(plot->graph(movingSlide)->name());
        QVERIFY2(m.hasMatch(), qPrintable(plot->graph(movingSlide)->name()));
        const QLocale italian(QLocale::Italian);
        QVERIFY(std::fabs(italian.toDouble(m.captured(1)) - truth.metresPerSecond(0.291)) < 0.01);
        QVERIFY(std::fabs(m.captured(2).toDouble() - truth.turnRate) <= 1.5);
        QVERIFY2(plot->graph(slowSlide)->name().endsWith(QStringLiteral(" punti")),
                 qPrintable(plot->graph(slowSlide)->name()));

        // The status bar: the last slide's.
        const QString status = slideLine(window);
        if (refusedLast) {
            QVERIFY2(status.contains(QRegularExpression(QStringLiteral(
                         "^Slide 2: \\d+ punti tenuti su \\d+ frame analizzati · nessuna misura "
                         "del moto: la pietra ha girato di \\d+°, meno dei 30° necessari$"))),
                     qPrintable(status));
        } else {
            QVERIFY2(status.startsWith(QStringLiteral("Slide 2: ")) &&
                         status.endsWith(QStringLiteral(" · ") + m.captured(1) +
                                         QStringLiteral(" m/s · ") + m.captured(2) +
                                         QStringLiteral("°/s orario")),
                     qPrintable(status));
        }

        // The export and the session file: the tool's records, times and
        // angles; the clip's times are its timestamps.
        const QList<QStringList> exported =
            readExport(window, QStringLiteral("moto %1.csv").arg(refusedLast));
        compareWithTool(exported, tool, files, {0, 1, 2});
        QList<QStringList> session;
        QVERIFY(
            exportcsv::readRows(readBytes(window.sessionFile()), exportcsv::kHeader, exportcsv::kColumns, session));
        compareWithTool(session, tool, files, {0, 1, 2});
        for (const QStringList& row : rowsOfSlide(exported, 0)) {
            const int frame = row[2].toInt();
            const double time = frame < 20 ? frame * 0.1 : 2.0 + (frame - 20) * 0.02;
            QVERIFY2(std::fabs(row[10].toDouble() - time) < 0.021, qPrintable(row.join(',')));
        }
        for (const QStringList& row : rowsOfSlide(exported, slowSlide))
            QVERIFY(row[11].isEmpty());

        // The summary: the tool's rows, then the source and the start.
        const QString summaryFile = path(QStringLiteral("riepilogo %1.csv").arg(refusedLast));
        {
            DialogAnswerer answerer(summaryFile, {}, QStringLiteral("Esporta riepilogo"));
            QAction* action = actionWithText(window, QStringLiteral("Esporta &riepilogo…"));
            QVERIFY(action);
            action->trigger();
            QVERIFY(answerer.boxes.isEmpty());
        }
        QVector<toolcsv::SummaryRow> summary;
        QVERIFY(toolcsv::parseSummary(readBytes(summaryFile), summary,
                                      toolcsv::kSummaryHeader + ",source,started"));
        QCOMPARE(summary.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(summary[i].fields.mid(0, 12), toolSummary[i].fields);
            QCOMPARE(summary[i].fields[12], files[i]);
            QVERIFY(exportcsv::isIsoWithOffset(summary[i].fields[13]));
        }

        // With the plot empty there is nothing to sum up: the summary is no
        // longer offered.
        buttonWithCaption(window, QStringLiteral("Reset"))->click();
        QVERIFY(!actionWithText(window, QStringLiteral("Esporta &riepilogo…"))->isEnabled());
    }

    // The File menu's new entries: their shortcuts, their status tips in the
    // status bar, and the session folder opened.
    void fileMenuEntries()
    {
        MainWindow window;
        stopLoop();
        QAction* open = actionWithText(window, QStringLiteral("&Apri video…"));
        QAction* sessions = actionWithText(window, QStringLiteral("Apri &cartella sessioni"));
        QVERIFY(open && sessions);
        QCOMPARE(open->shortcut(), QKeySequence(QKeySequence::Open));

        open->showStatusText(&window);
        QCOMPARE(window.statusBar()->currentMessage(), open->statusTip());
        QVERIFY(!open->statusTip().isEmpty());

        QUrl opened;
        UrlCatcher catcher(opened);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        sessions->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(opened, QUrl::fromLocalFile(window.sessionFolder()));
        QVERIFY(QFileInfo(window.sessionFolder()).isDir());
        QVERIFY(window.sessionFolder().startsWith(QDir(dataHome).absolutePath()));
    }
};

QTEST_MAIN(TestRecordedVideos)
#include "test_recordedvideos.moc"
