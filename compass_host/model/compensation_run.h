#pragma once
// "Compass Compensation": starts the module's vehicle compensation routine
// and follows its progress (DMCAL) until it ends: eight heading bins that
// fill up to 16 samples each while the vehicle turns, then the computation
// (0-100), then the result.
//
//   Running --DMCAL with a status--> Ended (result shown, the button "&OK")
//   Running --the button, Escape or the close box--> abort sent, closed
//   Ended --the button--> closed

#include <array>
#include <functional>
#include <string>

#include "model/compass_host.h"

namespace orbisk {

class CompensationRun final : public ReplyHandler {
public:
    static constexpr int kBinMaximum = 16;
    static constexpr int kComputationMaximum = 100;
    enum class State { Running, Ended, Closed };

    explicit CompensationRun(CompassHost& host);
    ~CompensationRun() override;

    // Sends the start request; call once the dialog is up.
    void start();

    State state() const { return m_state; }
    const std::array<int, 8>& bins() const { return m_bins; }
    int computation() const { return m_computation; }
    const std::string& resultText() const { return m_result; }
    std::string buttonText() const { return m_state == State::Running ? "&Abort" : "&OK"; }

    // The button, Escape or the window's close box: a running routine is
    // aborted first (the module would otherwise go on collecting).
    void close();
    void onReply(const ModuleMessage& message) override;

    std::function<void()> onChanged;
    std::function<void()> onClosed;

private:
    void moveTo(State next);

    CompassHost& m_host;
    State m_state = State::Running;
    std::array<int, 8> m_bins{};
    int m_computation = 0;
    std::string m_result;
};

// The result line for a DMCAL status other than 0.
std::string compensationResultText(int status, int quality);

}  // namespace orbisk
