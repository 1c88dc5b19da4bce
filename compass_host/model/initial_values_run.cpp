#include "model/initial_values_run.h"

#include <cstdio>

namespace orbisk {

InitialValuesRun::InitialValuesRun(CompassHost& host, const InitialValues& v)
    : m_host(host), m_form(host.messages())
{
    m_form.fill({v.declination, v.azimuthOffset, v.rollOffset, v.pitchOffset, v.intervalMs});
    m_host.registerDialog(DialogSlot::InitialValues, this);
}

InitialValuesRun::~InitialValuesRun()
{
    m_host.timers().stop(TimerId::InitialValues);
    m_host.registerDialog(DialogSlot::InitialValues, nullptr);
}

SettingsForm::OkCheck InitialValuesRun::ok(std::optional<Field> focused, Field& focusTo)
{
    if (m_state != State::Editing)
        return SettingsForm::OkCheck::Ignore;
    const SettingsForm::OkCheck check = m_form.checkForOk(focused, focusTo);
    if (check == SettingsForm::OkCheck::Proceed) {
        m_state = State::Sending;
        sendNext();
    }
    return check;
}

void InitialValuesRun::sendNext()
{
    const FormValues& v = m_form.values();
    Request request;
    if (m_form.load(Field::Declination)) {
        request = request::writeDeclination(degreesToSignedCounts(v.declination));
        m_groupName = "magnetic declination";
        m_form.clearLoad(Field::Declination);
    } else if (m_form.load(Field::Azimuth) || m_form.load(Field::Roll) || m_form.load(Field::Pitch)) {
        const OffsetFlags flags{m_form.load(Field::Azimuth), m_form.load(Field::Roll), m_form.load(Field::Pitch)};
        request = request::writeOffsets(flags, degreesToSignedCounts(v.azimuthOffset),
                                        degreesToSignedCounts(v.rollOffset), degreesToSignedCounts(v.pitchOffset));
        m_groupName = "offsets";
        for (Field f : {Field::Azimuth, Field::Roll, Field::Pitch})
            m_form.clearLoad(f);
    } else if (m_form.load(Field::Rate)) {
        request = request::writeOrientInterval(static_cast<std::uint16_t>(v.intervalMs));
        m_groupName = "orient rate";
        m_form.clearLoad(Field::Rate);
    } else {
        end(true);
        return;
    }
    m_sentId = request.id;
    m_host.send(request);
    m_host.timers().start(TimerId::InitialValues, kEchoTimeoutMs, [this] { timedOut(); });
    if (onChanged)
        onChanged();
}

void InitialValuesRun::onReply(const ModuleMessage& message)
{
    if (m_state != State::Sending || message.id != m_sentId)
        return;
    m_host.timers().stop(TimerId::InitialValues);
    sendNext();
}

void InitialValuesRun::timedOut()
{
    if (m_state != State::Sending)
        return;
    char text[160];
    std::snprintf(text, sizeof text, "Compass failed to acknowledge\ninitialization of %s.", m_groupName.c_str());
    m_host.messages().show({"Too Bad", text, MessageIcon::Error});
    end(false);
}

void InitialValuesRun::cancel() { end(false); }

void InitialValuesRun::end(bool accepted)
{
    if (m_state == State::Ended)
        return;
    m_host.timers().stop(TimerId::InitialValues);
    m_state = State::Ended;
    m_accepted = accepted;
    m_host.registerDialog(DialogSlot::InitialValues, nullptr);
    if (onEnded)
        onEnded();
}

}  // namespace orbisk
