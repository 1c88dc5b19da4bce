/*
 * Follows one compensation run for its dialog. The constructor registers the run with the host and
 * marks it running, start sends the start request, and onReply copies each DMCAL's bins and
 * computation until the first nonzero status turns into a result line and the Ended state. close
 * sends abort only while Running. Moving to Closed, like the destructor, unregisters the run and
 * clears the running flag, and then onClosed is called.
 */
#include "model/compensation_run.h"

#include <cstdio>

namespace orbisk {

std::string compensationResultText(int status, int quality)
{
    char text[64];
    switch (status) {
    case 1: std::snprintf(text, sizeof text, "Success (%d)", quality); break;
    case 4: return "Timeout";
    case 5: return "Computation failure";
    case 6: std::snprintf(text, sizeof text, "Old better (New=%d)", quality); break;
    case 7: return "Failure writing to flash";
    default: std::snprintf(text, sizeof text, "??? (%d)", status); break;
    }
    return text;
}

CompensationRun::CompensationRun(CompassHost& host) : m_host(host)
{
    m_host.registerDialog(DialogSlot::Compensation, this);
    m_host.setCompensationRunning(true);
}

CompensationRun::~CompensationRun()
{
    m_host.registerDialog(DialogSlot::Compensation, nullptr);
    m_host.setCompensationRunning(false);
}

void CompensationRun::start() { m_host.send(request::compensation(CompensationCommand::Start)); }

void CompensationRun::moveTo(State next)
{
    m_state = next;
    if (next == State::Closed) {
        m_host.registerDialog(DialogSlot::Compensation, nullptr);
        m_host.setCompensationRunning(false);
        if (onClosed)
            onClosed();
    } else if (onChanged) {
        onChanged();
    }
}

void CompensationRun::onReply(const ModuleMessage& message)
{
    // After Ended nothing is taken, so a late DMCAL cannot change the shown result; status 0 is a
    // progress report.
    if (m_state != State::Running)
        return;
    const auto progress = readCompensation(message);
    if (!progress)
        return;
    // The bars follow the module's figures, the last message's too, so a
    // finished run does not stand at the last progress report before it.
    for (std::size_t i = 0; i < m_bins.size(); ++i)
        m_bins[i] = progress->bins[i];
    m_computation = progress->computation;
    if (progress->status == 0) {
        if (onChanged)
            onChanged();
        return;
    }
    m_result = compensationResultText(progress->status, progress->quality);
    moveTo(State::Ended);
}

void CompensationRun::close()
{
    if (m_state == State::Closed)
        return;
    if (m_state == State::Running)
        m_host.send(request::compensation(CompensationCommand::Abort));
    moveTo(State::Closed);
}

}  // namespace orbisk
