#pragma once

#include "AnalysisSettings.h"

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

// "Impostazioni analisi…": the marker scale and the colour ranges of the
// marker and of the stone,
// with "Valori predefiniti" to bring back the defaults. The window's store
// keeps them (the group read by sorvane-analyze --settings).
class AnalysisSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AnalysisSettingsDialog(const analysis::AnalysisSettings& settings,
                                    QWidget* parent = nullptr);

    // The values shown.
    analysis::AnalysisSettings settings() const;
    void setSettings(const analysis::AnalysisSettings& settings);

    // Opens the dialog on the settings in use. On OK stores the values in
    // the window's settings and makes them those of the next slides; when
    // they cannot be stored, says so (they stay in use until the program
    // closes).
    static void edit(QWidget* parent);

private:
    void updateState();

    QDoubleSpinBox* scale_ = nullptr;
    QSpinBox* hueLow_ = nullptr;
    QSpinBox* hueHigh_ = nullptr;
    QSpinBox* lightnessLow_ = nullptr;
    QSpinBox* lightnessHigh_ = nullptr;
    QSpinBox* saturationLow_ = nullptr;
    QSpinBox* saturationHigh_ = nullptr;
    QSpinBox* stoneHueLow_ = nullptr;
    QSpinBox* stoneHueHigh_ = nullptr;
    QSpinBox* stoneLightnessLow_ = nullptr;
    QSpinBox* stoneLightnessHigh_ = nullptr;
    QSpinBox* stoneSaturationLow_ = nullptr;
    QSpinBox* stoneSaturationHigh_ = nullptr;
    QLabel* derived_ = nullptr;
    QLabel* problem_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// The analysis settings in the window's settings store; the defaults where
// a value is missing or cannot be used.
analysis::AnalysisSettings loadStoredAnalysisSettings();
// Writes them there; true when the store took them.
bool storeAnalysisSettings(const analysis::AnalysisSettings& settings);
