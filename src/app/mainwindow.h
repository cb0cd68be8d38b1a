#pragma once

#include <QMainWindow>

#include <array>

class QAction;
class QActionGroup;
class QCloseEvent;
class QCustomPlot;
class QLabel;
class QMenu;
class QPushButton;

// The one window: the run and plot buttons, the live picture, the plot of the
// slides and the menus. It starts the capture loop 200 ms after construction.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

private:
    QPushButton* button_start = nullptr;
    QPushButton* button_reset = nullptr;
    QPushButton* button_resize = nullptr;
    QPushButton* button_save = nullptr;
    QPushButton* button_test = nullptr;
    QCustomPlot* widget_grafico = nullptr;
    QLabel* label_video = nullptr;
    QAction* saveAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* analysisSettingsAction = nullptr;
    QAction* cameraFormatAction = nullptr;
    // The camera menu's entries by camera index; null past the cameras found.
    std::array<QAction*, 4> cameraActions{};
    QMenu* fileMenu = nullptr;
    QMenu* cameraMenu = nullptr;
    QActionGroup* cameraGroup = nullptr;

    // Applies the plot's reading configuration; Reset also clears the slides.
    void applyPlotSettings(bool clearSlides);
    void createMenus();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_button_start_clicked();
    void on_button_reset_clicked();
    void on_button_resize_clicked();
    void on_button_save_clicked();
    // A camera menu entry: camera is its index.
    void on_toggle_camera_clicked(int camera);
    void cambiaSelezioneCamera(int nuovaSelezione);
    void on_analysisSettings_triggered();
    void on_cameraFormat_triggered();
    void startVideo();
};
