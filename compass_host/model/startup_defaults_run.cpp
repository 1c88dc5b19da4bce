#include "model/startup_defaults_run.h"

namespace orbisk {

StartupDefaultsRun::StartupDefaultsRun(CompassHost& host) : m_host(host), m_form(host.messages())
{
    m_host.registerDialog(DialogSlot::StartupDefaults, this);
}

StartupDefaultsRun::~StartupDefaultsRun()
{
    m_host.timers().stop(TimerId::StartupDefaults);
    m_host.registerDialog(DialogSlot::StartupDefaults, nullptr);
}

void StartupDefaultsRun::moveTo(State next)
{
    if (m_state == State::Ended)
        return;
    m_state = next;
    if (next != State::Ended)
        return;
    m_host.timers().stop(TimerId::StartupDefaults);
    m_host.registerDialog(DialogSlot::StartupDefaults, nullptr);
    if (onEnded)
        onEnded();
}

void StartupDefaultsRun::start()
{
    m_request = request::readStartupDefaults();
    sendAndWait();
}

void StartupDefaultsRun::sendAndWait()
{
    m_host.send(m_request);
    m_host.timers().start(TimerId::StartupDefaults, kReplyTimeoutMs, [this] { timedOut(); });
}

void StartupDefaultsRun::timedOut()
{
    if (m_state != State::Reading && m_state != State::Writing)
        return;
    const std::string text = std::string("No reply to request\n") +
                             (m_state == State::Reading ? "for current values." : "to load new values.");
    const MessageAnswer a =
        m_host.messages().show({"Compass Silent", text, MessageIcon::Warning, MessageButtons::RetryCancel});
    if (m_state == State::Ended)
        return;
    if (a == MessageAnswer::Retry)
        sendAndWait();
    else
        moveTo(State::Ended);
}

void StartupDefaultsRun::onReply(const ModuleMessage& message)
{
    if (m_state == State::Reading) {
        m_host.timers().stop(TimerId::StartupDefaults);
        if (message.length != 12) {
            m_host.messages().show({"Incompatibility",
                                    "Firmware version is not compatible\nwith this version of Orbisk.",
                                    MessageIcon::Error});
            moveTo(State::Ended);
            return;
        }
        const StartupValues v = readStartupDefaults(message)->values;
        m_form.fill({countsToDegrees(v.declination), countsToDegrees(v.azimuthOffset), countsToDegrees(v.rollOffset),
                     countsToDegrees(v.pitchOffset), v.intervalMs});
        moveTo(State::Idle);
        if (onChanged)
            onChanged();
    } else if (m_state == State::Writing) {
        m_host.timers().stop(TimerId::StartupDefaults);
        const bool failed = message.length < 1 || message.payload[0] == 0;
        if (failed)
            m_host.messages().show({"Too bad!", "Compass reports failure loading\nchanges to flash.", MessageIcon::Error});
        m_accepted = !failed;
        moveTo(State::Ended);
    }
}

SettingsForm::OkCheck StartupDefaultsRun::ok(std::optional<Field> focused, Field& focusTo)
{
    // Until the module's values are in, there is nothing to change.
    if (m_state != State::Idle)
        return SettingsForm::OkCheck::Ignore;
    const SettingsForm::OkCheck check = m_form.checkForOk(focused, focusTo);
    if (check != SettingsForm::OkCheck::Proceed)
        return check;
    const DefaultsFlags flags{m_form.load(Field::Declination), m_form.load(Field::Azimuth), m_form.load(Field::Roll),
                              m_form.load(Field::Pitch), m_form.load(Field::Rate)};
    if (!flags.any()) {
        moveTo(State::Ended);
        return check;
    }
    const FormValues& v = m_form.values();
    const StartupValues values{degreesToSignedCounts(v.declination), degreesToSignedCounts(v.azimuthOffset),
                               degreesToSignedCounts(v.pitchOffset), degreesToSignedCounts(v.rollOffset),
                               static_cast<std::int16_t>(v.intervalMs)};
    m_host.timers().stop(TimerId::StartupDefaults);
    m_request = request::writeStartupDefaults(flags, values);
    moveTo(State::Writing);
    sendAndWait();
    return check;
}

void StartupDefaultsRun::cancel() { moveTo(State::Ended); }

}  // namespace orbisk
