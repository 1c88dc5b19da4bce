#pragma once
// tarselctl's session with the compass: the control it creates by ProgID
// (with this program as the control's host), the port it opens, and how a
// failed call is reported — on standard error, the result's name first, and
// as the exit status. One session per run.

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host.h"
#include "options.h"
#include "tarsel/dispatcher.h"
#include "tarsel/loader.h"
#include "tarsel/tarsel_control.h"

namespace tarselctl {

using Clock = std::chrono::steady_clock;

class Session {
public:
    // Maps --device to --port, catches SIGINT and SIGTERM (see interrupted()),
    // creates the control and becomes its host. Null, with `why`, when the
    // control cannot be created.
    static std::unique_ptr<Session> create(const Options& o, tarsel::LoadStatus* why);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the port of --port at --baud: kExitOk, or fail()'s status.
    // From here on fail() and pumpUntil() watch the port.
    int openPort(const Options& o);

    tarsel::ITarselControl& control() const { return *m_control.get(); }
    Host& host() { return m_host; }
    tarsel::QueueDispatcher& dispatcher() { return m_dispatcher; }
    const Formatter& format() const { return *m_format; }

private:
    Session() = default;
    // Destroyed in reverse: the control goes before its host, the host's
    // formatter and the dispatcher.
    tarsel::QueueDispatcher m_dispatcher;
    Host m_host;
    std::optional<Formatter> m_format;
    tarsel::ControlHandle m_control;
};

// Reports a failed control call on standard error, the result's name first
// ("TUNE_TIMEOUT: GetHDG: the compass did not answer in time"), and gives
// the exit status. `detail` replaces the result's general meaning. A port
// that went away during the call is reported as such, whatever the call
// saw of it; a time-out says what did arrive when only garbled replies did.
int fail(int result, const std::string& what, const std::string& detail = {});

// Whether SIGINT or SIGTERM came; the flag itself for code that polls it.
bool interrupted();
const volatile std::sig_atomic_t& stopFlag();

enum class PumpEnd { Done, Deadline, PortGone, Interrupted };

// Delivers events until `done` holds, the deadline passes, the port goes
// away (looked at a few times a second) or a signal comes.
PumpEnd pumpUntil(tarsel::QueueDispatcher& dispatcher, const std::function<bool()>& done,
                  std::optional<Clock::time_point> deadline);

// What the port checks took from the communication log so far (the `log`
// command prints it before the rest).
const std::string& logTakenSoFar();

}  // namespace tarselctl
