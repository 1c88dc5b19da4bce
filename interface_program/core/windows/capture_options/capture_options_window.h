#pragma once
// frmOptions: the capture options (per sentence type: append, files in
// series, the file) and the four calibration settings kept in the registry.
// The rules are OptionsModel's; this is the view: colours of changed inputs,
// OK/Apply availability, Browse, and the save question on closing.

#include <QString>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/capture/capture_control.h"
#include "core/shell/child_window.h"
#include "core/windows/capture_options/options_model.h"
#include "platform/registry.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vantor {

class CaptureSpecs;
class ConfigFile;
class Messages;
struct ProgramState;

// What the save-file dialog of Browse is asked for.
struct BrowseRequest {
    QString title;
    QString directory;
    QString proposedName;
    QString filter;
};
// The chosen path, or nothing when cancelled.
using BrowseDialog = std::function<std::optional<QString>(QWidget* parent, const BrowseRequest&)>;

class CaptureOptionsWindow final : public ChildWindow, public CaptureObserver {
    Q_OBJECT
public:
    CaptureOptionsWindow(ChildFrame& frame, Messages& messages, ProgramState& state, CaptureSpecs& specs,
                         CaptureControl& capture, ConfigFile& config, const std::filesystem::path& registryFile);
    ~CaptureOptionsWindow() override;

    // ---- CaptureObserver
    void captureStateChanged(bool on) override;
    void captureEntriesChanged() override;

    const OptionsModel& model() const { return m_model; }
    // OK (closes afterwards) and Apply: false when an input was refused.
    bool save(bool closeAfter);
    // Browse of row i (tests replace the system's dialog).
    void browse(int row);
    void setBrowseDialog(BrowseDialog dialog) { m_browseDialog = std::move(dialog); }
    // The calibration window opened or closed (its inputs follow).
    void commandStatesChanged(const CommandStates& states) override;

protected:
    void onLoad() override;
    void onUnload() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QLabel* name = nullptr;
        QCheckBox* append = nullptr;
        QLineEdit* series = nullptr;
        QLineEdit* file = nullptr;
        QPushButton* browse = nullptr;
    };

    QWidget* buildCaptureTab();
    QWidget* buildCalibrationTab();
    void wire();
    // The inputs from the model's `shown` values (under UpdatingControls).
    void fill();
    // An input changed by the user: the model learns it, colours and buttons follow.
    void edited(OptionsInput input);
    void restoreInput(OptionsInput input);
    void paint(OptionsInput input);
    void refreshButtons();
    void enableInputs();
    QWidget* widgetFor(OptionsInput input) const;
    std::optional<OptionsInput> inputOf(QObject* widget) const;
    bool capturing() const;
    bool calibrating();

    Messages& m_messages;
    ProgramState& m_state;
    CaptureSpecs& m_specs;
    CaptureControl& m_capture;
    platform::Registry m_registry;
    OptionsModel m_model;
    BrowseDialog m_browseDialog;

    QTabWidget* m_tabs = nullptr;
    std::array<Row, 7> m_rows;
    QLabel* m_captureNotice = nullptr;
    QLineEdit* m_readings = nullptr;
    QComboBox* m_rotation = nullptr;
    QLineEdit* m_noise = nullptr;
    QLineEdit* m_samples = nullptr;
    QLabel* m_calibrationNotice = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_close = nullptr;
    bool m_calibrationOpen = false;
};

// The builder registered for ChildKind::CaptureOptions (app/window_builders.cpp).
ChildWindow* buildCaptureOptionsWindow(const WindowServices& services);

}  // namespace vantor
