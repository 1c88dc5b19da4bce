#pragma once
// "Start-Up Defaults": reads the values the module loads from its flash at
// power-up, lets the user change some, and writes those (flag word bit 0
// declination, 1 azimuth, 2 roll, 3 pitch offset, 4 interval).
//
//   Reading --reply--> Idle --OK--> Writing --reply--> Ended
//   Reading/Writing --no reply in 1000 ms--> "Compass Silent": Retry or Ended
//   Reading --reply of the wrong length--> "Incompatibility", Ended
//   Idle --OK with nothing to load, or Cancel--> Ended

#include <functional>
#include <optional>

#include "model/compass_host.h"
#include "model/settings_form.h"

namespace orbisk {

inline constexpr const char* kFlashNote =
    "Changing any of these quantities will write to the microcontroller's flash memory, which is not specified for "
    "frequent writing. Do not overuse this capability.";

class StartupDefaultsRun final : public ReplyHandler {
public:
    static constexpr int kReplyTimeoutMs = 1000;
    enum class State { Reading, Idle, Writing, Ended };

    explicit StartupDefaultsRun(CompassHost& host);
    ~StartupDefaultsRun() override;

    // Sends the read request; call once the dialog is up.
    void start();

    SettingsForm& form() { return m_form; }
    State state() const { return m_state; }
    bool accepted() const { return m_accepted; }

    SettingsForm::OkCheck ok(std::optional<Field> focused, Field& focusTo);
    void cancel();
    void onReply(const ModuleMessage& message) override;

    std::function<void()> onEnded;
    std::function<void()> onChanged;  // the fields were filled from the module

private:
    void sendAndWait();
    void timedOut();
    void moveTo(State next);

    CompassHost& m_host;
    SettingsForm m_form;
    State m_state = State::Reading;
    bool m_accepted = false;
    Request m_request;
};

}  // namespace orbisk
