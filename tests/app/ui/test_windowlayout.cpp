// The window at a laptop's size (1366x768) and at 1920x1080, with no slide,
// with six and with fifteen: the legend lies inside the plot's widget and
// outside its axes, no entry is cut, the axes of both plots keep most of
// their widget, the table shows at least five rows, and the rotation view is
// seen beside it, tall enough to read.

#include "PlotLegend.h"
#include "RotationView.h"
#include "SettingsStore.h"
#include "SlideSession.h"
#include "SlideTableDock.h"
#include "SorvaneCore.h"
#include "TableSlides.h"
#include "WindowTesting.h"
#include "mainwindow.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

namespace {

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir settingsDir;
    std::vector<PlotSlide> slides;

private slots:
    void initTestCase()
    {
        windowtesting::prepareForWindow(settingsDir.path());
        for (int i = 0; i < 4; ++i)
            slides.push_back(tableslides::motionSlide(280 + 15 * i, i % 2 ? -120 : 140, i + 1));
    }

    void init()
    {
        resetCoreForTesting();
        // Each case starts from the first arrangement, not the last case's.
        openSettingsStore()->remove(QStringLiteral("window/state"));
    }

    void atScreenSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("count");
        // The window's inside once maximised under a desktop's panel and
        // the window's title.
        QTest::newRow("1366x768, no slide yet") << QSize(1366, 700) << 0;
        QTest::newRow("1366x768, six slides") << QSize(1366, 700) << 6;
        QTest::newRow("1366x768, fifteen slides") << QSize(1366, 700) << 15;
        QTest::newRow("1920x1080, six slides") << QSize(1920, 1010) << 6;
        QTest::newRow("1920x1080, fifteen slides") << QSize(1920, 1010) << 15;
    }

    void atScreenSize()
    {
        QFETCH(QSize, window);
        QFETCH(int, count);

        MainWindow w;
        stopLoop();
        w.showNormal();
        w.resize(window);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        SlideSession& session = SlideSession::current();
        for (int i = 0; i < count; ++i) {
            PlotSlide s = slides[static_cast<std::size_t>(i) % slides.size()];
            s.player = i % 2 ? QStringLiteral("Giulia Bianchi") : QStringLiteral("Marco");
            s.shot = QStringLiteral("in-turn lento");
            tableslides::addAsCaptured(session, s);
        }
        auto* plot = w.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        auto* table = w.findChild<SlideTableDock*>();
        auto* rotationDock = w.findChild<QDockWidget*>(QStringLiteral("rotationDock"));
        QVERIFY(plot && table && rotationDock);
        QTRY_COMPARE(w.size(), window);
        // Laid out and drawn at this size.
        QCoreApplication::processEvents();
        plot->replot(QCustomPlot::rpImmediateRefresh);

        const QRect widget = plot->rect();
        const QRect axes = plot->axisRect()->rect();
        PlotLegend* legend = PlotLegend::of(*plot);
        QVERIFY(legend != nullptr);
        qInfo("plot %s, axes %s", qPrintable(rectText(widget)), qPrintable(rectText(axes)));
        if (legend->showsEntries()) {
            const QRect box = plot->legend->outerRect();
            qInfo("legend %s, %d entries", qPrintable(rectText(box)), plot->legend->itemCount());
            QVERIFY2(widget.contains(box), qPrintable(rectText(box)));
            QVERIFY2(!box.intersects(axes), qPrintable(rectText(box) + " / " + rectText(axes)));
            QCOMPARE(plot->graphCount(), count);
            // The legend's cells, the last row's empty ones too.
            int entries = 0;
            for (int i = 0; i < plot->legend->itemCount(); ++i) {
                auto* item = qobject_cast<ElidedLegendItem*>(plot->legend->item(i));
                if (item == nullptr)
                    continue;
                ++entries;
                // Whole inside the legend, and its text as wide as the
                // room it has: shortened, never cut.
                QVERIFY2(box.contains(item->outerRect()), qPrintable(rectText(item->outerRect())));
                QVERIFY(item->minimumOuterSizeHint().width() <= item->outerRect().width());
                QVERIFY(item->shownText().size() >= 8);
            }
            QCOMPARE(entries, count);
            QVERIFY(box.height() <= widget.height() * PlotLegend::kMaxShare + 1);
        } else if (count == 0) {
            // Nothing to name: neither the legend nor its line takes room.
            QVERIFY(legend->foldedLine() == nullptr);
        } else {
            // Too many for the room: one line says where the key is.
            QCPTextElement* line = legend->foldedLine();
            QVERIFY(line != nullptr && line->visible());
            QVERIFY(widget.contains(line->outerRect()));
            QVERIFY(!line->outerRect().intersects(axes));
            qInfo("legend folded: %s", qPrintable(line->text()));
        }
        // The picture keeps its room beside the plot.
        auto* picture = w.findChild<QLabel*>();
        QVERIFY(picture != nullptr && picture->width() >= widget.width());
        // The axes keep most of the plot, and of the rotation view.
        QVERIFY2(axes.height() >= widget.height() / 2, qPrintable(rectText(axes)));
        QVERIFY2(axes.width() >= widget.width() / 2, qPrintable(rectText(axes)));
        auto* rotation = w.findChild<RotationView*>();
        QVERIFY(rotation != nullptr);
        rotation->replot(QCustomPlot::rpImmediateRefresh);
        const QRect rotationAxes = rotation->axisRect()->rect();
        QVERIFY2(rotationAxes.width() >= rotation->width() / 2, qPrintable(rectText(rotationAxes)));

        // The table: at least five whole rows; the rotation view beside it.
        QTableView* view = table->view();
        const int rows = view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
        qInfo("table %s shows %d rows; rotation %s", qPrintable(rectText(table->geometry())), rows,
              qPrintable(rectText(rotationDock->geometry())));
        QVERIFY2(rows >= 5, qPrintable(QString::number(rows)));
        QVERIFY(table->isVisible() && rotationDock->isVisible());
        QVERIFY(!table->geometry().intersects(rotationDock->geometry()));
        QVERIFY(rotationDock->widget()->height() >= 150);
        QVERIFY(rotationDock->widget()->width() >= 300);

        // Emptied by a Reset, the plot keeps its width.
        session.reset();
        QTRY_COMPARE(plot->graphCount(), 0);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        const QRect emptied = plot->axisRect()->rect();
        QVERIFY2(emptied.width() >= widget.width() / 2, qPrintable(rectText(emptied)));
        w.close();
    }
};

QTEST_MAIN(TestWindowLayout)
#include "test_windowlayout.moc"
