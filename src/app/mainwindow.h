#pragma once

#include <QMainWindow>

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
    QAction* camera0Action = nullptr;
    QAction* camera1Action = nullptr;
    QAction* camera2Action = nullptr;
    QAction* camera3Action = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* cameraMenu = nullptr;
    QActionGroup* cameraGroup = nullptr;

    // Applies the plot's reading configuration; Reset also clears the slides.
    void applyPlotSettings(bool clearSlides);

private slots:
    void on_button_start_clicked();
    void on_button_reset_clicked();
    void on_button_resize_clicked();
    void on_button_save_clicked();
    void on_toggle_camera0_clicked();
    void on_toggle_camera1_clicked();
    void on_toggle_camera2_clicked();
    void on_toggle_camera3_clicked();
    void createMenus();
    void cambiaSelezioneCamera(int nuovaSelezione);
    void closeEvent(QCloseEvent* event) override;
    void startVideo();
};
