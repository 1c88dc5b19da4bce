#pragma once
// The strip-chart view both demos share, over demo_views::ChartModel: the
// mode options, the four-channel chart, the four value boxes, the Run/Stop
// button (green "Run", red "Stop"), the moves to the other views, and the
// menus "&Exit", "&View", whatever the program adds, "Scale (&Upper Limit)",
// "Scale (&Lower Limit)", "&Clear", "E&xport" (the chart as a PNG picture,
// the points as CSV) and "A&bout".

#include <QStringList>

#include <array>
#include <vector>

#include "demo_ui/view_window.h"
#include "demo_views/chart_model.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace instruments {
class StripChart;
}

namespace demo_ui {

struct GraphSetup {
    QString caption;
    QStringList modes;  // the options of the "Mode" frame
    QString toFirst;    // "View Gauges" / "View Compass"
    QString toText;     // "View Text Output"
};

class GraphView : public ViewWindow {
    Q_OBJECT

public:
    GraphView(DemoSession& session, const GraphSetup& setup, const demo_views::ChartMode& initial,
              QWidget* parent = nullptr);

    // The mode's set-up on the model and every control.
    void applyMode(const demo_views::ChartMode& mode);
    const demo_views::ChartModel& model() const { return m_model; }

    // A line of the plot loop; unreadable lines are counted in the status line.
    void takeLine(const std::string& line);
    // Run: the chart's start time is now.
    void startPlotting();
    // Clear: the chart's points go (the X position goes on).
    void clearChart();
    // On entering the view: the value boxes emptied too.
    void clearForEntry();

    void setRunning(bool running);
    bool running() const { return m_running; }
    int selectedMode() const;
    void selectMode(int index);
    void setModeAvailable(int index, bool available);

    // Limit menus and the View menu, as their entries do.
    void chooseUpper(int entry);
    void chooseLower(int entry);
    void toggleView(int channel);

    bool exportPng(const QString& path);
    bool exportCsv(const QString& path);

    instruments::StripChart* chart() const { return m_chart; }
    QString box(int channel) const;
    QString label(int channel) const;
    QPushButton* runButton() const { return m_run; }
    QPushButton* firstButton() const { return m_toFirst; }
    QPushButton* textButton() const { return m_toText; }
    QRadioButton* modeOption(int index) const;
    QAction* viewAction(int channel) const { return m_viewActions[std::size_t(channel)]; }
    QAction* upperAction(int entry) const { return m_upperActions[std::size_t(entry)]; }
    QAction* lowerAction(int entry) const { return m_lowerActions[std::size_t(entry)]; }
    QAction* scaleAnchor() const { return m_upperMenuAction; }
    // Menus the program adds go before the scale menus.
    void addMenuBeforeScale(QAction* menuOrAction);

signals:
    void modeClicked(int index);
    void runClicked();
    void firstClicked();
    void textClicked();
    void aboutClicked();

protected:
    void enableCommands(bool enabled) override;

private:
    void updateMenus();
    void updateButtons();
    void askExport(bool picture);

    demo_views::ChartModel m_model;
    instruments::StripChart* m_chart = nullptr;
    std::vector<QRadioButton*> m_modes;
    std::array<QLabel*, demo_views::kChannels> m_labels{};
    std::array<QLineEdit*, demo_views::kChannels> m_boxes{};
    QPushButton* m_run = nullptr;
    QPushButton* m_toFirst = nullptr;
    QPushButton* m_toText = nullptr;
    std::array<QAction*, demo_views::kChannels> m_viewActions{};
    std::array<QAction*, 11> m_upperActions{};
    std::array<QAction*, 11> m_lowerActions{};
    QAction* m_upperMenuAction = nullptr;
    qint64 m_startMs = 0;
    bool m_running = false;
};

}  // namespace demo_ui
