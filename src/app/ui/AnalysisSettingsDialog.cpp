/*
 * Shows the analysis settings as editable fields and carries the accepted values to the running
 * program and to the settings store. Values go in through setSettings() and come out through
 * settings(), with the widgets holding them in between. A changed scale or colour bound runs
 * updateState(), which rebuilds the settings from the fields, refreshes the derived sizes and
 * decides whether OK is enabled. edit() ties this together: it opens on the settings in use and,
 * on OK, puts the new ones in use before trying to store them.
 */
#include "AnalysisSettingsDialog.h"

#include "AnalysisSettingsStore.h"
#include "SettingsStore.h"
#include "SorvaneCore.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The range makes the box clamp what it is given: 300 in a 0–255 box becomes 255. The name has the
// spelling of the matching key in the store.
QSpinBox* boundBox(const QString& name, const analysis::Range& bounds, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(bounds.low, bounds.high);
    return box;
}

// A row of two bounds: low – high.
QWidget* rangeRow(QSpinBox* low, QSpinBox* high, QWidget* parent)
{
    // The boxes were created as children of the dialog; adding them to this layout makes row their
    // parent. The stretch takes the spare width, so the pair stays together.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(low);
    layout->addWidget(new QLabel(QStringLiteral("–"), row));
    layout->addWidget(high);
    layout->addStretch();
    return row;
}

} // namespace

AnalysisSettingsDialog::AnalysisSettingsDialog(const analysis::AnalysisSettings& settings,
                                               QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Impostazioni analisi"));

    scale_ = new QDoubleSpinBox(this);
    scale_->setObjectName(QStringLiteral("markerScale"));
    // The box rounds its value to these decimals, so a scale of 1.234 is shown, and returned by
    // settings(), as 1.23.
    scale_->setDecimals(2);
    scale_->setSingleStep(0.1);
    scale_->setRange(analysis::kMinMarkerScale, analysis::kMaxMarkerScale);
    hueLow_ = boundBox(QStringLiteral("markerHueLow"), analysis::kHueBounds, this);
    hueHigh_ = boundBox(QStringLiteral("markerHueHigh"), analysis::kHueBounds, this);
    lightnessLow_ = boundBox(QStringLiteral("markerLightnessLow"), analysis::kLevelBounds, this);
    lightnessHigh_ = boundBox(QStringLiteral("markerLightnessHigh"), analysis::kLevelBounds, this);
    saturationLow_ = boundBox(QStringLiteral("markerSaturationLow"), analysis::kLevelBounds, this);
    saturationHigh_ =
        boundBox(QStringLiteral("markerSaturationHigh"), analysis::kLevelBounds, this);
    stoneHueLow_ = boundBox(QStringLiteral("stoneHueLow"), analysis::kHueBounds, this);
    stoneHueHigh_ = boundBox(QStringLiteral("stoneHueHigh"), analysis::kHueBounds, this);
    stoneLightnessLow_ =
        boundBox(QStringLiteral("stoneLightnessLow"), analysis::kLevelBounds, this);
    stoneLightnessHigh_ =
        boundBox(QStringLiteral("stoneLightnessHigh"), analysis::kLevelBounds, this);
    stoneSaturationLow_ =
        boundBox(QStringLiteral("stoneSaturationLow"), analysis::kLevelBounds, this);
    stoneSaturationHigh_ =
        boundBox(QStringLiteral("stoneSaturationHigh"), analysis::kLevelBounds, this);

    diameter_ = new QDoubleSpinBox(this);
    diameter_->setObjectName(QStringLiteral("stoneDiameter"));
    // Set before the range because the box rounds its limits too: with the usual two decimals, a
    // limit such as 0.291 would become 0.29.
    diameter_->setDecimals(3);
    diameter_->setSingleStep(0.001);
    diameter_->setRange(analysis::kMinStoneDiameter, analysis::kMaxStoneDiameter);
    diameter_->setSuffix(QStringLiteral(" m"));

    derived_ = new QLabel(this);
    derived_->setObjectName(QStringLiteral("derived"));
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    auto* note = new QLabel(
        tr("Le nuove impostazioni valgono dalla prossima slide. La scala del marcatore dice "
           "quante volte il marcatore appare più largo di quello di un'immagine 640×480 "
           "(per esempio 2,2 in 1920×1080). Il diametro della pietra (0,291 m per una pietra "
           "regolamentare) è il metro con cui si misura la velocità."),
        this);
    note->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(tr("Scala del marcatore"), scale_);
    form->addRow(QString(), derived_);
    form->addRow(tr("Tonalità del marcatore (0–180)"), rangeRow(hueLow_, hueHigh_, this));
    form->addRow(tr("Luminosità del marcatore (0–255)"),
                 rangeRow(lightnessLow_, lightnessHigh_, this));
    form->addRow(tr("Saturazione del marcatore (0–255)"),
                 rangeRow(saturationLow_, saturationHigh_, this));
    form->addRow(tr("Diametro della pietra"), diameter_);
    // The stone's body: pixels of its lightness range whose hue or
    // saturation lies in range.
    form->addRow(tr("Tonalità della pietra (0–180)"), rangeRow(stoneHueLow_, stoneHueHigh_, this));
    form->addRow(tr("Luminosità della pietra (0–255)"),
                 rangeRow(stoneLightnessLow_, stoneLightnessHigh_, this));
    form->addRow(tr("Saturazione della pietra (0–255)"),
                 rangeRow(stoneSaturationLow_, stoneSaturationHigh_, this));

    buttons_ = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    QPushButton* defaults = buttons_->button(QDialogButtonBox::RestoreDefaults);
    defaults->setText(tr("Valori predefiniti"));
    // Only the fields change here; nothing is put in use or stored until OK, and Cancel still
    // drops it.
    connect(defaults, &QPushButton::clicked, this,
            [this] { setSettings(analysis::AnalysisSettings()); });
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(note);
    layout->addWidget(buttons_);

    // The signals are connected only now because updateState() writes to the labels and the OK
    // button, while setRange() above can already change a value and emit.
    connect(scale_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &AnalysisSettingsDialog::updateState);
    for (QSpinBox* box : {hueLow_, hueHigh_, lightnessLow_, lightnessHigh_, saturationLow_,
                          saturationHigh_, stoneHueLow_, stoneHueHigh_, stoneLightnessLow_,
                          stoneLightnessHigh_, stoneSaturationLow_, stoneSaturationHigh_})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &AnalysisSettingsDialog::updateState);

    setSettings(settings);
}

// Returns the fields unchecked: a low bound may stand above its high one while the user is
// editing, and updateState() judges that.
analysis::AnalysisSettings AnalysisSettingsDialog::settings() const
{
    analysis::AnalysisSettings s;
    s.markerScale = scale_->value();
    s.markerHue = {hueLow_->value(), hueHigh_->value()};
    s.markerLightness = {lightnessLow_->value(), lightnessHigh_->value()};
    s.markerSaturation = {saturationLow_->value(), saturationHigh_->value()};
    s.stoneDiameter = diameter_->value();
    s.stoneHue = {stoneHueLow_->value(), stoneHueHigh_->value()};
    s.stoneLightness = {stoneLightnessLow_->value(), stoneLightnessHigh_->value()};
    s.stoneSaturation = {stoneSaturationLow_->value(), stoneSaturationHigh_->value()};
    return s;
}

void AnalysisSettingsDialog::setSettings(const analysis::AnalysisSettings& settings)
{
    scale_->setValue(settings.markerScale);
    hueLow_->setValue(settings.markerHue.low);
    hueHigh_->setValue(settings.markerHue.high);
    lightnessLow_->setValue(settings.markerLightness.low);
    lightnessHigh_->setValue(settings.markerLightness.high);
    saturationLow_->setValue(settings.markerSaturation.low);
    saturationHigh_->setValue(settings.markerSaturation.high);
    diameter_->setValue(settings.stoneDiameter);
    stoneHueLow_->setValue(settings.stoneHue.low);
    stoneHueHigh_->setValue(settings.stoneHue.high);
    stoneLightnessLow_->setValue(settings.stoneLightness.low);
    stoneLightnessHigh_->setValue(settings.stoneLightness.high);
    stoneSaturationLow_->setValue(settings.stoneSaturation.low);
    stoneSaturationHigh_->setValue(settings.stoneSaturation.high);
    // setValue() emits nothing when the value stays the same, so without this call a dialog whose
    // fields did not change would keep its labels unset. It also settles the state after the
    // signals above, which ran on a mix of old and new values.
    updateState();
}

void AnalysisSettingsDialog::updateState()
{
    const analysis::AnalysisSettings s = settings();
    const QLocale locale;
    // Four significant digits in the user's number format: 123.456 shows as 123,5 in an Italian
    // locale.
    derived_->setText(tr("Macchie accettate da %1 a %2 px²; bordi cercati da %3 px dal marcatore")
                          .arg(locale.toString(static_cast<double>(s.spotMinArea()), 'g', 4))
                          .arg(locale.toString(static_cast<double>(s.spotMaxArea()), 'g', 4))
                          .arg(s.scanStart()));
    // Equal ends are allowed. Lightness from 200 to 180 shows the warning and disables OK; raising
    // the high end to 200 makes that range acceptable again.
    bool ordered = true;
    for (const analysis::Range& r : {s.markerHue, s.markerLightness, s.markerSaturation, s.stoneHue,
                                     s.stoneLightness, s.stoneSaturation})
        ordered = ordered && r.low <= r.high;
    problem_->setText(ordered ? QString()
                              : tr("Ogni intervallo deve andare da un minimo a un massimo non "
                                   "più piccolo."));
    problem_->setVisible(!ordered);
    // The settings' own check must pass too, since edit() puts the values in use without testing
    // them again.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(ordered && s.problem().empty());
}

void AnalysisSettingsDialog::edit(QWidget* parent)
{
    // Starts from the settings in use, not from the store, which can differ after a failed save.
    // The result is read from the fields, so a value the boxes rounded or clamped replaces the
    // original even when the user only presses OK.
    AnalysisSettingsDialog dialog(analysisSettings(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const analysis::AnalysisSettings chosen = dialog.settings();
    setAnalysisSettings(chosen);
    if (!storeAnalysisSettings(chosen))
        QMessageBox::warning(parent, tr("Sorvane"),
                             tr("Impossibile salvare le impostazioni dell'analisi: restano in "
                                "uso fino alla chiusura del programma."),
                             QMessageBox::Ok);
}

analysis::AnalysisSettings loadStoredAnalysisSettings()
{
    // The problem lines are dropped, so an unusable stored value falls back silently where the INI
    // file reader would fail. The temporary store object lives until the end of the statement,
    // long enough for the read.
    return readAnalysisSettings(*openSettingsStore()).settings;
}

bool storeAnalysisSettings(const analysis::AnalysisSettings& settings)
{
    const std::unique_ptr<QSettings> store = openSettingsStore();
    writeAnalysisSettings(*store, settings);
    // setValue() changes the store in memory; sync() writes it out, so status() is asked only
    // afterwards.
    store->sync();
    return store->status() == QSettings::NoError;
}
