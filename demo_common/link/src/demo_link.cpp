/*
 * Wraps the port and the serial helpers so each exchange step either succeeds, or shows one
 * message and ends the program. Each step first checks m_abandoned and returns false without
 * touching the port. fail() and fatal() are the two ways a step reports trouble: each shows a
 * message, then calls endProgram().
 */
#include "demo_link/demo_link.h"

#include <cmath>

namespace demo_link {

DemoLink::DemoLink(CommPort& port, Waiter& waiter, std::string programTitle)
    : m_port(port), m_waiter(waiter), m_title(std::move(programTitle))
{
}

// Returns false so a step can end with return fail(...). Nothing is shown once the link is
// abandoned.
bool DemoLink::fail(const platform::Status& status, LinkUi& ui, MessageIcon icon)
{
    if (m_abandoned)
        return false;
    ui.showMessage({m_title, status.message(), icon});
    ui.endProgram();
    return false;
}

bool DemoLink::fatal(const Message& message, LinkUi& ui, bool hideWindowFirst)
{
    if (m_abandoned)
        return false;
    if (hideWindowFirst)
        ui.hideWindow();
    ui.showMessage(message);
    ui.endProgram();
    return false;
}

bool DemoLink::configureAndOpen(const ConnectSettings& settings, LinkUi& ui)
{
    if (m_abandoned)
        return false;
    if (m_port.isOpen())
        m_port.close();
    // The port text is read leniently: " 3 " gives 3, while "COM3" gives 0, which setCommPort
    // refuses, so a bad entry ends in a failure box.
    const double number = LenientNumber(settings.portText);
    // Non-finite or huge values become 0 before the int cast, keeping the cast defined; 4.7
    // truncates to 4.
    const int portNumber = std::isfinite(number) && std::fabs(number) < 1e6 ? static_cast<int>(number) : 0;
    // Each setter runs only if the ones before it succeeded, and the first failing status reaches
    // fail(). The port was closed above, so setCommPort is allowed.
    platform::Status st = m_port.setRtsEnable(true);
    if (st)
        st = m_port.setCommPort(portNumber);
    // The baud text is not checked here: "" becomes ",N,8,1", which ParseSettings rejects.
    if (st)
        st = m_port.setSettings(settings.baudText + ",N,8,1");
    if (st)
        st = m_port.setInputLen(0);
    if (st && !m_port.isOpen())
        st = m_port.open();
    return st ? true : fail(st, ui);
}

bool DemoLink::openIfClosed(LinkUi& ui)
{
    if (m_abandoned)
        return false;
    if (m_port.isOpen())
        return true;
    // An open failure beeps and uses the exclamation icon instead of the critical one.
    if (platform::Status st = m_port.open(); !st) {
        ui.beep();
        return fail(st, ui, MessageIcon::Exclamation);
    }
    return true;
}

bool DemoLink::send(std::string_view command, LinkUi& ui)
{
    if (m_abandoned)
        return false;
    platform::Status st = SendCommand(m_port, command);
    return st ? true : fail(st, ui);
}

bool DemoLink::sendRaw(std::string_view bytes, LinkUi& ui)
{
    if (m_abandoned)
        return false;
    platform::Status st = m_port.output(bytes);
    return st ? true : fail(st, ui);
}

bool DemoLink::readAll(std::string& out, LinkUi& ui)
{
    if (m_abandoned)
        return false;
    platform::Status st = ReadAll(m_port, out);
    return st ? true : fail(st, ui);
}

// Reads into a local string and drops it; everything is taken only while the read length is 0.
bool DemoLink::discardAll(LinkUi& ui)
{
    std::string dropped;
    return readAll(dropped, ui);
}

bool DemoLink::clearInput(LinkUi& ui)
{
    if (m_abandoned)
        return false;
    platform::Status st = m_port.clearInBuffer();
    return st ? true : fail(st, ui);
}

bool DemoLink::setInputLen(int length, LinkUi& ui)
{
    if (m_abandoned)
        return false;
    platform::Status st = m_port.setInputLen(length);
    return st ? true : fail(st, ui);
}

std::optional<std::string> DemoLink::readLine(char terminator, const Message& onTimeout, LinkUi& ui)
{
    if (m_abandoned)
        return std::nullopt;
    // Uses m_pollWait so tests can shorten each wait; the poll count is always kLineLimit.
    LineRead r = ReadLine(m_port, terminator, kLineLimit, m_pollWait);
    // A port failure is checked before the limit. Each case shows its own box, and both give
    // nullopt.
    if (!r.status) {
        fail(r.status, ui);
        return std::nullopt;
    }
    if (r.limitRanOut) {
        fatal(onTimeout, ui);
        return std::nullopt;
    }
    return std::move(r.line);
}

bool DemoLink::skipLine(char terminator, const Message& onTimeout, LinkUi& ui)
{
    if (m_abandoned)
        return false;
    LineRead r = SkipLine(m_port, terminator, kLineLimit, m_pollWait);
    if (!r.status)
        return fail(r.status, ui);
    if (r.limitRanOut)
        return fatal(onTimeout, ui);
    return true;
}

}  // namespace demo_link
