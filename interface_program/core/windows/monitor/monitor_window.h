#pragma once
// frmNMEA: the sentence monitor, one panel per sentence type with its rate,
// the fields of the latest sentence and a Query button (a MonitorClient and
// a RatesObserver). Each panel also shows the rate measured over the last
// ten seconds and how long ago its latest sentence came.

#include <QTimer>

#include <array>

#include "core/link/link_clients.h"
#include "core/shell/child_window.h"
#include "core/windows/monitor/monitor_model.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Clock;
}

namespace vantor {

class CaptureControl;
class CompassLink;
class Messages;
struct ProgramState;
struct UnitState;

class MonitorWindow final : public ChildWindow, public MonitorClient, public RatesObserver {
    Q_OBJECT
public:
    MonitorWindow(ChildFrame& frame, Messages& messages, CompassLink& link, ProgramState& state,
                  CaptureControl& capture, const platform::Clock& clock);
    ~MonitorWindow() override;

    // ---- MonitorClient
    // UpdatePanel.
    void updatePanel(const SentenceData& data) override;
    void sentenceArrived(NmeaType type) override;
    // ---- RatesObserver: RefreshRateLabels.
    void ratesChanged() override { refreshRateLabels(); }
    void commandStatesChanged(const CommandStates& states) override;

    // RefreshRateLabels: each panel's rate from UnitState, changing only those that differ.
    void refreshRateLabels();
    // EnableQueryButtons.
    void enableQueryButtons(bool enabled);
    // The Query button of a type (not Ascii).
    void query(NmeaType type);
    // Shows each panel's measured rate and age now (a timer does it twice a second).
    void refreshArrivals();

protected:
    void onLoad() override;
    void onUnload() override;

private:
    struct Panel {
        NmeaType type = NmeaType::HDG;
        QFrame* frame = nullptr;
        QLabel* rate = nullptr;
        QLabel* arrival = nullptr;
        std::vector<QLineEdit*> boxes;
        QPushButton* query = nullptr;
        ArrivalMeter meter;
        long shownRate = 0;
    };

    QFrame* buildPanel(Panel& panel, const PanelSpec& spec);
    void wire();
    Panel& panel(NmeaType type);
    const UnitState& unit() const;

    Messages& m_messages;
    CompassLink& m_link;
    ProgramState& m_state;
    CaptureControl& m_capture;
    const platform::Clock& m_clock;
    std::array<Panel, 7> m_panels;  // in the order of panelSpecs()
    QPushButton* m_close = nullptr;
    QTimer m_arrivalTimer;
    bool m_querying = false;
};

// The builder registered for ChildKind::NmeaMonitor (app/window_builders.cpp).
ChildWindow* buildMonitorWindow(const WindowServices& services);

}  // namespace vantor
