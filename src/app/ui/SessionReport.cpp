/*
 * Lays out the shown slides as an A4 PDF report: heading, sources, two plots, the table with the
 * slides' comments, statistics and analysis settings. writeAsked asks for a file name and calls
 * write, which draws from top to bottom. The small functions inside write share a vertical
 * position y; those that draw text lines and table rows first ask room for their height, and room
 * closes the page and starts a new one when it does not fit. The pages are built in memory and
 * reach the file only after the painter has ended.
 */
#include "SessionReport.h"

#include "DisplayPlot.h"
#include "OutputFile.h"
#include "SlideModel.h"
#include "SlidePlotSync.h"
#include "SlideSession.h"
#include "SlideSummaryText.h"
#include "SorvaneCore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>

#include <qcustomplot.h>

#include <algorithm>

namespace {

// The table's columns in the report, as the table names them; on paper the
// records' count gives its room to the speed's entry and exit.
const int kColumns[] = {SlideModel::NameColumn,      SlideModel::PlayerColumn,
                        SlideModel::ShotColumn,      SlideModel::SpeedColumn,
                        SlideModel::FrictionColumn,  SlideModel::TurnRateColumn,
                        SlideModel::DirectionColumn, SlideModel::TurnsColumn,
                        SlideModel::StartedColumn,   SlideModel::NoteColumn};
// The columns that give room when the table is wider than the page: the
// names, the player, the shot and the note (their texts are shortened in the
// middle); the figures never are.
bool givesRoom(int column)
{
    return column == SlideModel::NameColumn || column == SlideModel::PlayerColumn ||
           column == SlideModel::ShotColumn || column == SlideModel::NoteColumn;
}

// Where each column starts, from the page's left, with the page's width last:
// every column as wide as its widest text and `padding`; when they do not fit
// in `width`, the columns that give room share what is left, and the page's
// room beyond them goes to them too.
template <typename Rows>
std::vector<int> columnLefts(const QStringList& titles, const Rows& table,
                             const QFontMetrics& cell, const QFontMetrics& head, int width,
                             int padding)
{
    // Example with width 1000: fixed columns needing 600 and flexible ones needing 800 give a
    // share of 0.5, so a flexible column that needs 300 gets 150. If the flexible ones need only
    // 200, the share is 2 and they stretch to fill the page.
    const int count = static_cast<int>(titles.size());
    std::vector<int> need(static_cast<std::size_t>(count));
    std::vector<bool> flexible(static_cast<std::size_t>(count));
    int fixed = 0;
    int wanted = 0;
    for (int c = 0; c < count; ++c) {
        int widest = head.horizontalAdvance(titles[c]);
        for (const auto& r : table)
            if (c < r.cells.size())
                widest = std::max(widest, cell.horizontalAdvance(r.cells[c]));
        const std::size_t k = static_cast<std::size_t>(c);
        need[k] = widest + padding;
        // Column 0 is the slide's number, which kColumns does not hold, so the index is one less;
        // the number never gives room.
        flexible[k] = c > 0 && givesRoom(kColumns[c - 1]);
        (flexible[k] ? wanted : fixed) += need[k];
    }
    // What the flexible columns get: their need, in the same proportion.
    const double share = wanted > 0 ? static_cast<double>(std::max(0, width - fixed)) / wanted : 0.0;
    std::vector<int> lefts;
    double at = 0.0;
    // at ends as the total width taken. If the fixed columns alone need 1200 of 1000, the share is
    // 0 and a left edge at 600 moves to 500.
    for (int c = 0; c < count; ++c) {
        const std::size_t k = static_cast<std::size_t>(c);
        lefts.push_back(static_cast<int>(at));
        at += flexible[k] ? need[k] * share : need[k];
    }
    // Too wide even so: every column in proportion.
    if (at > width)
        for (int& left : lefts)
            left = static_cast<int>(left * width / at);
    // One entry more than there are columns: column c runs from lefts[c] to lefts[c + 1], and the
    // last one takes any pixels lost to rounding.
    lefts.push_back(width);
    return lefts;
}

// A curve's look on paper: its slide's colour, dark enough for grey ink,
// solid for the slides whose screen curve is filled, dashed for the others.
QPen paperPen(int style)
{
    QPen pen = slidePen(style);
    QColor colour = pen.color();
    colour.setAlpha(255);
    // darker(240) divides the brightness by 2.4, so 240 becomes 100; darker(100) leaves the colour
    // as it is.
    pen.setColor(colour.darker(style <= 2 ? 240 : 100));
    pen.setStyle(slideBrush(style).style() == Qt::NoBrush ? Qt::DashLine : Qt::SolidLine);
    pen.setWidthF(1.6);
    return pen;
}

// A plot of the slides shown, drawn for paper: each curve labelled with its
// slide's number at its end.
void drawPlot(QPainter& painter, const QRect& area, const SlidePlotSync& sync, bool rotation)
{
    // The plot is drawn as vectors into a picture, which the page scales
    // from the picture's resolution to its own: lines and text keep their
    // on-screen proportions, and print sharp.
    QPicture picture;
    const double scale =
        static_cast<double>(painter.device()->logicalDpiX()) / picture.logicalDpiX();
    // With 300 dpi on the page and 96 in the picture the scale is 3.125, so a plot 921 pixels high
    // is laid out 294 units high and enlarged again by drawPicture.
    const QSize size(static_cast<int>(area.width() / scale),
                     static_cast<int>(area.height() / scale));
    QCustomPlot plot;
    plot.setAttribute(Qt::WA_DontShowOnScreen);
    plot.resize(size);
    plot.legend->setVisible(false);
    const SlideModel& model = sync.model();
    QFont small = plot.font();
    small.setPointSizeF(7);
    for (int row = 0; row < model.rowCount(); ++row) {
        const PlotSlide& s = model.slide(row);
        if (!sync.isShown(row) || s.records.empty())
            continue;
        QVector<double> keys;
        QVector<double> values;
        if (rotation) {
            // The label below reads the last point, so a slide without times, or with angles that
            // do not match them one to one, is left out of this plot; it can still appear in the
            // other.
            if (s.times.empty() || s.angles.size() != s.times.size())
                continue;
            keys = QVector<double>(s.times.begin(), s.times.end());
            values = QVector<double>(s.angles.begin(), s.angles.end());
        } else {
            traceToCurve(s.records, static_cast<int>(s.records.size()), keys, values);
        }
        // The trace has its keys, the image rows, on the vertical axis, so the label's coordinates
        // are swapped further down for that plot.
        QCPGraph* graph = rotation ? plot.addGraph() : plot.addGraph(plot.yAxis, plot.xAxis);
        graph->setPen(paperPen(s.style));
        graph->setData(keys, values);
        auto* label = new QCPItemText(&plot);
        label->setText(QString::number(s.number));
        label->setFont(small);
        label->setPadding(QMargins(1, 0, 1, 0));
        label->setBrush(Qt::white);
        // A curve may end at the edge of the axes, where clipping would cut its number.
        label->setClipToAxisRect(false);
        const int last = keys.size() - 1;
        if (rotation)
            label->position->setCoords(keys[last], values[last]);
        else
            label->position->setCoords(values[last], keys[last]);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (rotation) {
        plot.xAxis->setLabel(SessionReport::tr("Tempo (s)"));
        plot.yAxis->setLabel(SessionReport::tr("Angolo (°)"));
        plot.rescaleAxes();
    } else {
        configurePlotView(&plot);
        plot.xAxis->setLabel(SessionReport::tr("Posizione relativa sulla pietra"));
        plot.yAxis->setLabel(SessionReport::tr("Riga dell'immagine"));
    }
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        axis->setLabelFont(small);
        axis->setTickLabelFont(small);
    }
    {
        // In its own block, because the picture's painter must have ended before the picture is
        // played into the page.
        QCPPainter paper(&picture);
        plot.toPainter(&paper, size.width(), size.height());
    }
    painter.drawPicture(area.topLeft(), picture);
}

} // namespace

// sync is held by reference and must outlive the report; window is both the QObject parent and the
// parent of the dialogs.
SessionReport::SessionReport(SlidePlotSync& sync, QWidget* window)
    : QObject(window), sync_(sync), window_(window)
{}

// The order must match the cells made by rows() and the index used in columnLefts: the number
// first, then kColumns.
QStringList SessionReport::columns() const
{
    QStringList titles{tr("N.")};
    for (int column : kColumns)
        titles << sync_.model().headerData(column, Qt::Horizontal).toString();
    return titles;
}

QList<SessionReport::Row> SessionReport::rows() const
{
    QList<Row> rows;
    const SlideModel& model = sync_.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!sync_.isShown(row))
            continue;
        Row r;
        r.cells << QString::number(model.slide(row).number);
        // data() without a role gives the display text, so the cells carry the table's own
        // formatting.
        for (int column : kColumns)
            r.cells << model.index(row, column).data().toString();
        r.comment = model.slide(row).comment;
        rows << r;
    }
    return rows;
}

QStringList SessionReport::statistics() const
{
    return SlideSummaryText::lines(sync_.model(), &sync_.filter());
}

QStringList SessionReport::settingsLines(const analysis::AnalysisSettings& s) const
{
    const QLocale locale;
    const auto range = [](const analysis::Range& r) { return tr("%1–%2").arg(r.low).arg(r.high); };
    return {
        tr("Scala del marcatore %1; diametro della pietra %2 m")
            .arg(locale.toString(s.markerScale, 'f', 1), locale.toString(s.stoneDiameter, 'f', 3)),
        tr("Marcatore: tonalità %1, luminosità %2, saturazione %3")
            .arg(range(s.markerHue), range(s.markerLightness), range(s.markerSaturation)),
        tr("Pietra: tonalità %1, luminosità %2, saturazione %3")
            .arg(range(s.stoneHue), range(s.stoneLightness), range(s.stoneSaturation)),
    };
}

// Returns false with the reason in error when the PDF cannot be started or the file cannot be
// written. error must not be null, since it is set without a test; pages may be null, and is
// filled once the drawing is done, before the file is written.
bool SessionReport::write(const QString& path, const analysis::AnalysisSettings& settings,
                          QString* error, int* pages) const
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(tr("Report della sessione"));
    writer.setCreator(QStringLiteral("Sorvane"));
    QPainter painter(&writer);
    if (!painter.isActive()) {
        *error = tr("il PDF non si può scrivere");
        return false;
    }
    const QRect page = painter.viewport();
    const int width = page.width();
    // 300 repeats the resolution set on the writer, and the two must change together; mm(78) is 78
    // * 300 / 25.4, cut to 921 pixels.
    const auto mm = [&](double millimetres) { return static_cast<int>(millimetres * 300 / 25.4); };
    const QLocale locale;
    QFont body(QStringLiteral("Sans"));
    body.setPointSizeF(8.5);
    QFont bold = body;
    bold.setBold(true);
    QFont title = body;
    title.setPointSizeF(15);
    title.setBold(true);
    int pageCount = 1;
    // Distance in pixels from the top of the page to the next thing drawn; text, plots and rows
    // move it down, and a new page sets it back to 0.
    int y = 0;
    // Called by room before a page is left and once at the end, so each page gets its number. It
    // changes the painter's font and pen.
    const auto footer = [&] {
        painter.setFont(body);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, page.height() - mm(5), width, mm(5)), Qt::AlignRight,
                         tr("Sorvane · pagina %1").arg(pageCount));
    };
    // The bottom 8 mm stay free, 5 for the footer and 3 as a gap; a new page starts only when the
    // height would run into them.
    const auto room = [&](int height) {
        if (y + height <= page.height() - mm(8))
            return;
        footer();
        writer.newPage();
        ++pageCount;
        y = 0;
    };
    const auto line = [&](const QString& text, const QFont& font) {
        painter.setFont(font);
        const QRect box =
            painter.boundingRect(QRect(0, 0, width, page.height()), Qt::TextWordWrap, text);
        room(box.height());
        painter.drawText(QRect(0, y, width, box.height()), Qt::TextWordWrap, text);
        y += box.height() + mm(1);
    };

    // Title, date, sources.
    const SlideModel& model = sync_.model();
    const QDateTime when = start_.isValid() ? start_ : QDateTime::currentDateTime();
    line(tr("Report della sessione"), title);
    line(tr("Sessione del %1 · report del %2")
             .arg(locale.toString(when, QLocale::LongFormat),
                  locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat)),
         body);
    QStringList sources;
    int hidden = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const PlotSlide& s = model.slide(row);
        if (!sync_.isShown(row)) {
            ++hidden;
            continue;
        }
        // A slide read from a file is named by the file without its folder. Equal names are listed
        // once, so two files of the same name in different folders count as one source.
        const QString source =
            s.file.isEmpty() ? s.source : QFileInfo(QFile::decodeName(s.file)).fileName();
        if (!sources.contains(source))
            sources << source;
    }
    // Ten sources become the first eight and "e altre 2"; the count still comes from the full
    // list, as the assignment is made last.
    if (sources.size() > 8)
        sources = sources.mid(0, 8) << tr("e altre %1").arg(sources.size() - 8);
    line(tr("Sorgenti: %1")
             .arg(sources.isEmpty() ? tr("nessuna") : sources.join(QStringLiteral(", "))),
         body);
    const QList<Row> table = rows();
    line(hidden == 0 ? tr("%1 slide").arg(table.size())
                     : tr("%1 slide (altre %2 nascoste o escluse dal filtro non compaiono)")
                           .arg(table.size())
                           .arg(hidden),
         body);
    y += mm(2);

    // The plots side by side; each curve's label is its slide's number.
    const int plotHeight = mm(78);
    // Asked once for both plots, so they stay side by side on one page.
    room(plotHeight);
    const int gap = mm(4);
    drawPlot(painter, QRect(0, y, (width - gap) / 2, plotHeight), sync_, false);
    drawPlot(painter, QRect((width + gap) / 2, y, (width - gap) / 2, plotHeight), sync_, true);
    y += plotHeight + mm(1);
    line(tr("A sinistra le slide (posizione del marcatore sulla pietra per riga dell'immagine), "
            "a destra la rotazione (angolo del marcatore nel tempo); il numero accanto a ogni "
            "curva è quello della slide nella tabella."),
         body);
    y += mm(2);

    // The table, its header again on a new page.
    const QStringList titles = columns();
    QFont cellFont = body;
    cellFont.setPointSizeF(7.5);
    QFont headFont = cellFont;
    headFont.setBold(true);
    // The metrics are taken for the writer, so widths come out in the page's own pixels; metrics
    // for a coarser screen would make the columns too narrow.
    const std::vector<int> lefts = columnLefts(titles, table, QFontMetrics(cellFont, &writer),
                                               QFontMetrics(headFont, &writer), width, mm(2));
    const int rowHeight = QFontMetrics(cellFont, &writer).height() + mm(1.2);
    const auto cells = [&](const QStringList& texts, const QFont& font, bool shaded) {
        room(rowHeight);
        if (shaded)
            painter.fillRect(QRect(0, y, width, rowHeight), QColor(235, 235, 235));
        // Set after room, because a page break draws the footer in its own font.
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int c = 0; c < texts.size() && c + 1 < static_cast<int>(lefts.size()); ++c) {
            // The text is inset 0.8 mm on both sides. That is about 18 pixels in all against the
            // 23 of padding given to columnLefts, so text in a column that got its full need is
            // not shortened.
            const QRect cell(lefts[c] + mm(0.8), y, lefts[c + 1] - lefts[c] - mm(1.6), rowHeight);
            const QString text =
                painter.fontMetrics().elidedText(texts[c], Qt::ElideMiddle, cell.width());
            painter.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, text);
        }
        y += rowHeight;
    };
    // Space for the header and two more rows, so the header is not left alone at the foot of a
    // page.
    room(rowHeight * 3);
    cells(titles, headFont, false);
    painter.drawLine(0, y, width, y);
    int n = 0;
    for (const Row& r : table) {
        // The same test as in room, made here to know beforehand that the row opens a page and
        // needs the header again. Asking for a whole page's height always forces the break.
        if (y + rowHeight > page.height() - mm(8)) {
            room(page.height());
            cells(titles, headFont, false);
            painter.drawLine(0, y, width, y);
        }
        // n counts slides, not lines: the second, the fourth and so on are shaded, and a comment
        // keeps the shade of its slide.
        const bool shaded = n++ % 2 == 1;
        cells(r.cells, cellFont, shaded);
        // What the coach noted, under its slide's row.
        if (!r.comment.isEmpty()) {
            QFont note = body;
            note.setItalic(true);
            painter.setFont(note);
            const QRect box = painter.boundingRect(
                QRect(lefts[1], 0, width - lefts[1], page.height()), Qt::TextWordWrap, r.comment);
            room(box.height());
            if (shaded)
                painter.fillRect(QRect(0, y, width, box.height()), QColor(235, 235, 235));
            painter.drawText(QRect(lefts[1] + mm(0.8), y, width - lefts[1], box.height()),
                             Qt::TextWordWrap, r.comment);
            y += box.height();
        }
    }
    // A negative row means no reference. The sentence names the reference slide, so it is printed
    // only when that slide is in the table.
    const int referenceRow = model.referenceRow();
    if (referenceRow >= 0 && sync_.isShown(referenceRow))
        line(tr("Tra parentesi la differenza dalla slide di riferimento, %1 (rif.); le "
                "rotazioni si confrontano solo nello stesso verso.")
                 .arg(model.displayName(referenceRow)),
             body);
    y += mm(3);

    line(tr("Statistiche"), bold);
    for (const QString& text : statistics())
        line(text, body);
    y += mm(3);
    line(tr("Impostazioni dell'analisi in uso"), bold);
    for (const QString& text : settingsLines(settings))
        line(text, body);
    footer();
    // Ending the painter completes the PDF; the buffer must not be read before this.
    painter.end();
    if (pages != nullptr)
        *pages = pageCount;

    // Whole or not at all.
    OutputFile file(QFile::encodeName(path));
    if (!file.open() || !file.write(pdf.data()) || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void SessionReport::writeAsked()
{
    // Hidden slides count here too: with all of them hidden a report is still written, with no
    // rows in its table.
    if (sync_.model().rowCount() == 0) {
        QMessageBox::information(window_, tr("Sorvane"),
                                 tr("Nessuna slide nel grafico: non c'è niente da riportare."),
                                 QMessageBox::Ok);
        return;
    }
    const QString suggested =
        QDir(QDir::currentPath())
            .filePath(tr("report-%1.pdf")
                          .arg(QLocale::c().toString(
                              start_.isValid() ? start_ : QDateTime::currentDateTime(),
                              QStringLiteral("yyyy-MM-dd_HH-mm"))));
    QString fileName = QFileDialog::getSaveFileName(window_, tr("Report della sessione"), suggested,
                                                    tr("Documenti PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    QString error;
    int pages = 0;
    // The settings are those in use now, which need not be the ones the slides were analysed with.
    if (!write(fileName, analysisSettings(), &error, &pages)) {
        QMessageBox::critical(window_, tr("Sorvane"),
                              tr("Impossibile scrivere il report in %1:\n%2")
                                  .arg(QDir::toNativeSeparators(fileName), error),
                              QMessageBox::Ok);
        return;
    }
    emit note(
        tr("Report scritto in %1 (pagine: %2)").arg(QDir::toNativeSeparators(fileName)).arg(pages));
}
