#pragma once

#include "PuntoTracciato.h"
#include "SlideFigures.h"
#include "SlideMotion.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

namespace slidecsv {
struct ReadSlide;
}

// One slide on the plot: what was measured, where it came from, and how the
// user shows it.
struct PlotSlide
{
    // The slide's identity while the program runs: given by the model when
    // the slide is first added (0 until then), kept through Delete, Reset
    // and their undo, never given to another slide.
    quint64 id = 0;
    // Its number in the session file (its slide column there); -1 when the
    // session file does not hold it (a slide read from a file).
    int sessionIndex = -1;
    // The number the slide goes by until Reset: its name "Slide N" until
    // renamed and the slide column of the export. Below 0 when added: the
    // model gives the next one.
    int number = -1;
    // The slide number its curve was drawn with (slideNr then): its colour,
    // fill and dash, which it keeps when other slides go.
    int style = 0;
    // The video's name as bytes, as the export writes it; empty for a camera
    // slide.
    QByteArray file;
    QString source;
    // The video the slide's frames come from (the file, or a camera slide's
    // recording); empty when not known.
    QString video;
    // Invalid when not known (a file of sorvane-analyze).
    QDateTime started;
    // Frames analysed and their rate; 0 and NaN when not known (a slide read
    // from a file).
    int frames = 0;
    double fps = std::numeric_limits<double>::quiet_NaN();
    // The size of the frames analysed; empty when not known.
    cv::Size frameSize;
    std::vector<PuntoTracciato> records;
    // Each record's time (seconds from the slide's first frame) and the
    // marker's unwrapped angle (degrees), one per record, or empty when not
    // known.
    std::vector<double> times;
    std::vector<double> angles;
    // The slide's motion; without times its speed and turn rate are empty.
    analysis::SlideMotion motion;
    // Empty: "Slide N".
    QString name;
    // Who threw it, which shot it was, and anything else the coach noted.
    QString player;
    QString shot;
    QString comment;
    bool visible = true;
    // Read from a file that marks it as the reference: it becomes the
    // reference when it is added and there is none.
    bool markedReference = false;
    // Frames of the slide that a network camera's queue had to let go
    // because they were not taken in time; -1 when not known (a camera of
    // this machine, a video file, a file without the column).
    int dropped = -1;
};

// A slide read from a file, with its motion fitted again from its records.
// The file carries no frame size, so no record is left out for lying at the
// picture's edge. Without times the records' frame numbers stand in for them,
// which gives the turns and the way of turning of a video with a steady frame
// rate; the speed and the turn rate are then left out. The times and angles
// stay as the file gives them (so that the slide is exported as it was read);
// only a file without the angle column gets the fit's angles, when it has
// times. A slide without a source column takes its file's name, or
// sourceWhenNone for a camera slide. Its video is the file, or for a camera
// slide a source that is a file's absolute path (a session file names the
// recording there).
// The fit takes the settings the slides to come are analysed with.
PlotSlide slideFromFile(slidecsv::ReadSlide read, bool fileHasAngles, const QString& sourceWhenNone,
                        const analysis::AnalysisSettings& settings);

// The slides on the plot, in the order of their curves: row i is the plot's
// graph i. Views read the slides through the table's columns; the window, the
// plot and the files read them whole through slide(). Rows come and go only
// through their owner, SlideSession; views change a slide's visibility, name
// and reference here.
class SlideModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        VisibleColumn,
        ColourColumn,
        NameColumn,
        PlayerColumn,
        ShotColumn,
        SpeedColumn,
        FrictionColumn,
        TurnRateColumn,
        DirectionColumn,
        TurnsColumn,
        PointsColumn,
        StartedColumn,
        SourceColumn,
        NoteColumn,
        CommentColumn,
        ColumnCount
    };
    enum Role {
        // The column's value to sort by: numbers as numbers, none as an
        // invalid value (sorted last).
        SortRole = Qt::UserRole + 1,
        // The slide's style (PlotSlide::style).
        StyleRole,
        // True on the reference slide's row.
        ReferenceRole,
    };

    // A slide taken out, and the row it had.
    struct Taken
    {
        int row = 0;
        PlotSlide slide;
    };
    // Every slide taken out by Reset, with the reference and the numbering
    // then, so that undo puts the table back as it was.
    struct Cleared
    {
        std::vector<Taken> slides;
        quint64 reference = 0;
        int nextNumber = 0;
    };

    explicit SlideModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const PlotSlide& slide(int row) const { return slides_.at(row); }
    // The slide's name: its own, or "Slide N".
    QString displayName(int row) const;

    bool setVisible(int row, bool visible);
    bool setName(int row, const QString& name);
    bool setPlayer(int row, const QString& player);
    bool setShot(int row, const QString& shot);
    bool setComment(int row, const QString& comment);
    // The slide the others are compared with; -1: none.
    void setReference(int row);
    int referenceRow() const;
    // The row of the slide with this id; -1 when it is not in the model.
    int rowOf(quint64 id) const;
    // The players named, and the shots named for a player, in the order
    // they were first given.
    QStringList players() const;
    QStringList shotsOf(const QString& player) const;

    // The number the next slide added gets.
    int nextNumber() const { return nextNumber_; }

    // Why a slide has no figures, in the user's words; empty when it has
    // them.
    QString note(int row) const;

    // The export of every slide, in order: the header
    // slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa,source,started,time,angle,
    // frames,fps,name,player,shot,comment,hidden,reference
    // and one row per record.
    QByteArray exportCsv() const;
    static QByteArray exportHeader();
    // One slide's rows of the export (and of the session file) under this
    // number; reference: whether it is the reference slide.
    static QByteArray slideRows(const PlotSlide& slide, int number, bool reference);
    bool isReference(const PlotSlide& slide) const
    {
        return slide.id != 0 && slide.id == referenceId_;
    }

    // The slide's times, frame rate and motion, as the summary rows take
    // them.
    static analysis::SlideFigures figuresOf(const PlotSlide& slide);

signals:
    // What the user says of these slides (name, player, shot, comment,
    // visibility, reference) or where their video is changed.
    void slidesEdited(const QList<quint64>& ids);

private:
    friend class SlideSession;

    // Adds a slide as the last row; a slide without a number gets the next
    // one.
    void append(PlotSlide slide);
    // Adds slides read from one file as the last rows. They keep the file's
    // numbers when none of them has been given since the last Reset (an
    // export opened after Reset comes back as it was); otherwise they get the
    // next ones, in order.
    void appendFromFile(std::vector<PlotSlide> slides);
    // Takes rows out; the slides come back with restore().
    std::vector<Taken> take(QList<int> rows);
    // Puts taken slides back at their rows, with their numbers, styles,
    // names and visibility.
    void restore(const std::vector<Taken>& taken);
    // Removes every slide; numbering starts again at 0.
    void clear();
    // Takes every slide out (Reset); restoreCleared() brings them back at
    // their rows with their numbers, looks and the reference, before the
    // slides added since, which then take the numbers and looks after
    // them, as if the Reset had not been.
    Cleared takeAll();
    void restoreCleared(const Cleared& cleared);
    // Where the slide's video is now (it was moved).
    bool setVideo(int row, const QString& path);

    // A figure's tooltip: its value with its standard uncertainty, and what
    // it rests on.
    QString uncertaintyTip(const PlotSlide& s, int column) const;
    QVariant display(const PlotSlide& s, int row, int column) const;
    QVariant sortValue(const PlotSlide& s, int row, int column) const;
    // The row's difference from the reference, for the speed and turn rate
    // columns; empty without one.
    QString difference(int row, int column) const;
    void emitFiguresChanged();
    // Gives the slide an id when it has none.
    void identify(PlotSlide& slide);
    bool setText(int row, int column, QString PlotSlide::*field, const QString& value);

    std::vector<PlotSlide> slides_;
    int nextNumber_ = 0;
    // The reference slide by its id (it stays with its slide when rows move
    // and comes back with it from restore()); 0: none.
    quint64 referenceId_ = 0;
    quint64 nextId_ = 1;
};
