#pragma once
// frmCompass: the live attitude display, heading, pitch and roll as numbers
// and on the heading and attitude indicators, driven by HPR sentences (a
// LiveDisplayClient). The rules are LiveDisplayModel's; this is the view.

#include <QTimer>

#include "core/link/link_clients.h"
#include "core/shell/child_window.h"
#include "core/windows/live_display/live_display_model.h"

class QLabel;
class QPushButton;

namespace instruments {
class AttitudeIndicator;
class HeadingIndicator;
}  // namespace instruments
namespace platform {
class Clock;
}

namespace vantor {

class CompassLink;
class Messages;
struct ProgramState;

class LiveDisplayWindow final : public ChildWindow, public LiveDisplayClient, public RatesObserver {
    Q_OBJECT
public:
    LiveDisplayWindow(ChildFrame& frame, Messages& messages, CompassLink& link, ProgramState& state,
                      const platform::Clock& clock);
    ~LiveDisplayWindow() override;

    // UpdateLiveDisplay.
    void updateLiveDisplay(const HprData& data) override;
    void ratesChanged() override;
    void commandStatesChanged(const CommandStates& states) override;

    const LiveDisplayModel& model() const { return m_model; }
    instruments::HeadingIndicator* headingIndicator() const { return m_headingIndicator; }
    instruments::AttitudeIndicator* attitudeIndicator() const { return m_attitudeIndicator; }
    // Looks at the time since the last sentence now (the timer does it every 250 ms).
    void checkForData();

    // Dark blue, yellow and red text.
    static QColor colourFor(LabelColour colour);

protected:
    void onLoad() override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void wire();
    void showNoData(bool noData);
    void paintHeadingLabels(LabelColour colour);
    void paintTiltLabels(LabelColour colour);
    const UnitState& unit() const;

    Messages& m_messages;
    CompassLink& m_link;
    ProgramState& m_state;
    const platform::Clock& m_clock;
    LiveDisplayModel m_model;
    QTimer m_dataTimer;

    instruments::HeadingIndicator* m_headingIndicator = nullptr;
    instruments::AttitudeIndicator* m_attitudeIndicator = nullptr;
    QLabel* m_headingCaption = nullptr;
    QLabel* m_headingValue = nullptr;
    QLabel* m_headingDegree = nullptr;
    QLabel* m_headingPoint = nullptr;
    QLabel* m_pitchCaption = nullptr;
    QLabel* m_pitchValue = nullptr;
    QLabel* m_pitchDegree = nullptr;
    QLabel* m_rollCaption = nullptr;
    QLabel* m_rollValue = nullptr;
    QLabel* m_rollDegree = nullptr;
    QLabel* m_strobeWarning = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_close = nullptr;
    LabelColour m_headingColour = LabelColour::Normal;
    LabelColour m_tiltColour = LabelColour::Normal;
    bool m_noData = false;
};

// The builder registered for ChildKind::LiveDisplay (app/window_builders.cpp).
ChildWindow* buildLiveDisplayWindow(const WindowServices& services);

}  // namespace vantor
