#pragma once
// frmSettings: the tune-parameters window — the compass's settings on four
// tabs (General, Tilt, Magnetic, Serial Output), each with Help, Apply and
// Cancel, the capture box of the Serial Output tab, and Save/Load of every
// compass setting to a settings file.
//
// A thin view over TuneModel: the controls show the model's values and
// paints, every edit goes to the model, and the buttons run the model's
// operations. Programmatic changes happen under UpdatingControls.

#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "core/capture/capture_control.h"
#include "core/shell/child_window.h"
#include "tuning/windows/tune/settings_transfer.h"
#include "tuning/windows/tune/tune_model.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace vantor {

class CaptureSpecs;

class TuneWindow final : public ChildWindow, private TuneHost, private CaptureObserver {
    Q_OBJECT
public:
    TuneWindow(const WindowServices& services);
    ~TuneWindow() override;

    TuneModel& model() { return *m_model; }
    QTabWidget* tabs() const { return m_tabs; }
    // The tab's Apply, Cancel and Help buttons.
    QPushButton* applyButton(TuneTab tab) const { return m_apply[index(tab)]; }
    QPushButton* cancelButton(TuneTab tab) const { return m_cancel[index(tab)]; }
    QPushButton* helpButton(TuneTab tab) const { return m_help[index(tab)]; }

    // File choice for Save/Load Settings; tests answer it. Empty: cancelled.
    using FileChooser = std::function<QString(bool save, const QString& proposed)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // Fills every control of a tab from the model.
    void showTab(TuneTab tab);

protected:
    void onLoad() override;
    void onUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowWidgets {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QCheckBox* check = nullptr;
        QGroupBox* group = nullptr;
        QRadioButton* first = nullptr;
        QRadioButton* second = nullptr;
        QComboBox* combo = nullptr;
        QSlider* slider = nullptr;
        QLabel* units = nullptr;
        std::vector<QWidget*> parts;  // shown and hidden together
    };
    static std::size_t index(TuneTab tab) { return static_cast<std::size_t>(tab); }

    // ---- building
    QWidget* buildPage(TuneTab tab);
    void addRow(QGridLayout* grid, QWidget* page, int line, int col, Setting s);
    QWidget* buildCaptureBox();
    void wire();

    // ---- TuneHost
    void pauseSeconds(double seconds) override;
    void setBusy(bool busy) override;
    void ratesWritten() override;
    void modeWritten() override;

    // ---- showing
    void showRow(Setting s);
    void paintRow(Setting s);
    void updateButtons(TuneTab tab);
    void showCapture();
    QString qtext(TextId id) const;

    // ---- handlers
    void edited(Setting s);
    void sliderMoved(Setting s);
    void escape(Setting s);
    void enter(Setting s);
    void apply(TuneTab tab);
    void cancel(TuneTab tab);
    void tabChanged(int index);
    void autoZero();
    void revertOffsets();
    // CaptureObserver: the capture box follows the Capture command, the
    // options window and capture stopping by itself.
    void captureStateChanged(bool on) override;
    void captureEntriesChanged() override;
    void captureChoice(std::size_t row, bool yes);
    bool captureCount(std::size_t row);
    void recordClicked(bool down);
    QString chooseFile(bool save, const QString& proposed);
    void saveSettings();
    void loadSettings();

    ChildFrame& m_frame;
    Messages& m_messages;
    ProgramState& m_state;
    ConfigFile& m_config;
    CaptureSpecs& m_capture;
    CaptureControl& m_captureControl;
    std::unique_ptr<TuneModel> m_model;
    std::unique_ptr<SettingsTransfer> m_transfer;
    CompassLink* m_link = nullptr;

    QTabWidget* m_tabs = nullptr;
    std::map<Setting, RowWidgets> m_rows;
    std::array<QPushButton*, kTuneTabCount> m_apply{}, m_cancel{}, m_help{};
    QPushButton* m_close = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_load = nullptr;
    // Tilt page extras
    QPushButton* m_autoZero = nullptr;
    QPushButton* m_revert = nullptr;
    QCheckBox* m_zeroPitch = nullptr;
    QCheckBox* m_zeroRoll = nullptr;
    QLabel* m_autoZeroWait = nullptr;
    // Capture box
    QGroupBox* m_captureBox = nullptr;
    std::array<QRadioButton*, 7> m_recYes{}, m_recNo{};
    std::array<QLineEdit*, 7> m_recCount{};
    std::array<QString, 7> m_recCountShown;
    QPushButton* m_record = nullptr;
    FileChooser m_chooseFile;
    int m_busy = 0;
};

// The builder registered for ChildKind::Tune (app/window_builders.cpp).
ChildWindow* buildTuneWindow(const WindowServices& services);

}  // namespace vantor
