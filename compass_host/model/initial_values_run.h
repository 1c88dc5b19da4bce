#pragma once
// "Initializations": writes the declination, the offsets and the
// orientation rate that the user marked "Load", one group at a time, each
// sent only after the module echoed the one before:
//   1. the declination (84), 2. the offsets (80, all three, the flag byte
//   saying which to load), 3. the orientation interval (127).
// No echo within 1000 ms: "Compass failed to acknowledge initialization of
// <group>." and the dialog ends without sending the rest.

#include <functional>
#include <optional>
#include <string>

#include "model/compass_host.h"
#include "model/settings_form.h"

namespace orbisk {

class InitialValuesRun final : public ReplyHandler {
public:
    static constexpr int kEchoTimeoutMs = 1000;
    enum class State { Editing, Sending, Ended };

    InitialValuesRun(CompassHost& host, const InitialValues& values);
    ~InitialValuesRun() override;

    SettingsForm& form() { return m_form; }
    State state() const { return m_state; }
    bool accepted() const { return m_accepted; }
    // The group waiting for its echo ("magnetic declination", "offsets", "orient rate").
    const std::string& sendingGroup() const { return m_groupName; }

    // OK with `focused` holding the focus; see SettingsForm::checkForOk.
    SettingsForm::OkCheck ok(std::optional<Field> focused, Field& focusTo);
    void cancel();
    void onReply(const ModuleMessage& message) override;

    // Told when the dialog is to close (after OK's last echo, a time-out or Cancel).
    std::function<void()> onEnded;
    // Told when the form changed by itself (a group's "Load" box cleared).
    std::function<void()> onChanged;

private:
    void sendNext();
    void timedOut();
    void end(bool accepted);

    CompassHost& m_host;
    SettingsForm m_form;
    State m_state = State::Editing;
    bool m_accepted = false;
    int m_sentId = -1;
    std::string m_groupName;
};

}  // namespace orbisk
