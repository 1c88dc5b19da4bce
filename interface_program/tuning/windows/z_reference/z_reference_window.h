#pragma once
// frmVRef: the Z-reference capture window, a thin view over
// ZReferenceCapture (z_reference_capture.h), which does the work and is
// tested without a screen. The view builds the controls, mirrors the
// capture's display, forwards clicks and edits, and ticks the countdown and
// the silence watch from a timer.

#include <QTimer>

#include "core/shell/child_window.h"
#include "tuning/windows/z_reference/z_reference_capture.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform {
class Clock;
}

namespace vantor {

class ZReferencePlotWidget;

class ZReferenceWindow final : public ChildWindow, private ZReferenceView {
    Q_OBJECT
public:
    struct Services {
        Messages& messages;
        CompassLink& link;
        ProgramState& state;
        const StartupSettings& settings;
        ConfigFile& config;
        CommLog& commLog;
        TuneLog* tuneLog;
        const platform::Clock* clock = nullptr;  // null: the system clock
    };
    ZReferenceWindow(ChildFrame& frame, Services services);
    ~ZReferenceWindow() override;

    ZReferenceCapture& capture() { return m_capture; }

    // ---- the controls, for tests
    QLabel* nowCell() const { return m_now; }
    QLineEdit* newBox() const { return m_new; }
    QLineEdit* readingsBox() const { return m_readings; }
    QLineEdit* unitsBox() const { return m_units; }
    QCheckBox* updateGraphBox() const { return m_update; }
    QLabel* totalCounter() const { return m_total; }
    QLabel* ignoredCounter() const { return m_ignored; }
    QLabel* statusLabel() const { return m_status; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* readDataButton() const { return m_readData; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* closeButton() const { return m_close; }
    ZReferencePlotWidget* plotWidget() const { return m_plot; }

protected:
    void onLoad() override;
    void onUnload() override;
    bool queryUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beep() override;
    void focus(Focus control) override;
    void refresh() override;

    void build();
    void wire();
    QString qtext(TextId id) const;

    Messages& m_messages;
    ProgramState& m_state;
    ZReferenceCapture m_capture;
    QTimer m_ticker;

    ZReferencePlotWidget* m_plot = nullptr;
    QLabel* m_now = nullptr;
    QLineEdit* m_new = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_apply = nullptr;
    QLineEdit* m_units = nullptr;
    QLineEdit* m_readings = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_ignored = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QCheckBox* m_update = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_readData = nullptr;
    QPushButton* m_close = nullptr;
};

// The builder registered for ChildKind::ZReference (app/window_builders.cpp).
ChildWindow* buildZReferenceWindow(const WindowServices& services);

}  // namespace vantor
