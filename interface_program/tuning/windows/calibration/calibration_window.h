#pragma once
// frmCalMag: the magnetic calibration window, a thin view over
// CalibrationWorkflow (calibration_workflow.h), which does the work and is
// tested without a screen. The view builds the controls, mirrors the
// workflow's display after each step, forwards clicks and edits, and ticks
// the workflow's countdown and silence watch from a timer.

#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>

#include "core/shell/child_window.h"
#include "platform/registry.h"
#include "tuning/windows/calibration/calibration_workflow.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace platform {
class Clock;
}

namespace vantor {

class CalibrationPlotWidget;
class HeadingErrorWidget;

class CalibrationWindow final : public ChildWindow, private CalibrationView {
    Q_OBJECT
public:
    struct Services {
        Messages& messages;
        CompassLink& link;
        ProgramState& state;
        const StartupSettings& settings;
        CommLog& commLog;
        TuneLog* tuneLog;
        const platform::Clock* clock = nullptr;  // null: the system clock
    };
    CalibrationWindow(ChildFrame& frame, Services services);
    ~CalibrationWindow() override;

    CalibrationWorkflow& workflow() { return m_workflow; }
    // Chooses the file for Save Readings (a file dialog unless a test sets one).
    void setFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }

    // ---- the controls, for tests
    QRadioButton* method3D() const { return m_method3D; }
    QRadioButton* methodMultiStep() const { return m_methodMulti; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* sampleButton() const { return m_sample; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelResultsButton() const { return m_cancelResults; }
    QPushButton* saveReadingsButton() const { return m_saveReadings; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* readingsCounter() const { return m_readings; }
    QLabel* secondCounter() const { return m_second; }
    QLabel* secondCounterLabel() const { return m_secondLabel; }
    QListWidget* causesList() const { return m_causes; }
    QLineEdit* newOffset(int axis) const { return m_newOffsets[static_cast<std::size_t>(axis)]; }
    QLabel* oldOffset(int axis) const { return m_oldOffsets[static_cast<std::size_t>(axis)]; }
    QLabel* zReferenceCell() const { return m_zReference; }
    CalibrationPlotWidget* plotWidget() const { return m_plot; }
    HeadingErrorWidget* headingErrorWidget() const { return m_headingErrors; }

protected:
    void onLoad() override;
    void onUnload() override;
    bool queryUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // CalibrationView
    void beep() override;
    void focus(Focus control) override;
    void refresh() override;

    void build();
    void wire();
    void saveReadings();
    QString qtext(TextId id) const;
    int axisOf(QObject* box) const;

    Messages& m_messages;
    ProgramState& m_state;
    platform::Registry m_registry;
    CalibrationWorkflow m_workflow;
    QTimer m_ticker;
    std::function<QString()> m_chooseFile;

    QGroupBox* m_methodBox = nullptr;
    QRadioButton* m_method3D = nullptr;
    QRadioButton* m_methodMulti = nullptr;
    CalibrationPlotWidget* m_plot = nullptr;
    QLabel* m_readingsLabel = nullptr;
    QLabel* m_readings = nullptr;
    QLabel* m_secondLabel = nullptr;
    QLabel* m_second = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_sample = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_causesLabel = nullptr;
    QListWidget* m_causes = nullptr;

    std::array<QLabel*, 3> m_oldOffsets{};
    std::array<QLineEdit*, 3> m_newOffsets{};
    QLabel* m_oldTotal = nullptr;
    QLabel* m_newTotal = nullptr;
    QLabel* m_zReference = nullptr;
    QLabel* m_zSigma = nullptr;
    QLabel* m_vSigma = nullptr;
    QLabel* m_ellipticity = nullptr;
    QLabel* m_pitch = nullptr;
    QLabel* m_roll = nullptr;
    struct UnitSign {
        QLabel* label;
        bool percent;        // "%", else "°"
        bool multiStepOnly;  // on a row that only Multi-Step shows
    };
    std::vector<UnitSign> m_unitSigns;
    std::vector<QWidget*> m_multiStepRows;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancelResults = nullptr;
    QPushButton* m_saveReadings = nullptr;
    HeadingErrorWidget* m_headingErrors = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_close = nullptr;
};

// The builder registered for ChildKind::Calibration (app/window_builders.cpp).
ChildWindow* buildCalibrationWindow(const WindowServices& services);

}  // namespace vantor
