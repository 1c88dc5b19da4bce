/*
 * Creates the control for the run, becomes its host, and turns failed control calls into messages
 * and exit statuses. Session::create sets the port map, installs the signal handlers, creates the
 * control and wires in the formatter and host. openPort then records the control in the file-level
 * g_port, which fail(), pumpUntil() and logTakenSoFar() read. Until openPort succeeds they see no
 * port and skip the port checks. Signals only set a flag, which pumpUntil and interrupted() poll.
 */
#include "session.h"

#include <cstdio>
#include <cstdlib>

#include "command.h"

namespace tarselctl {

using namespace tarsel;
using namespace std::chrono_literals;

namespace {

const char* resultMeaning(int r)
{
    // Codes without an entry here are reported only as "failed".
    switch (r) {
    case TUNE_NO_IO_OBJECT: return "no serial session";
    case TUNE_TIMEOUT: return "the compass did not answer in time";
    case TUNE_TYPE_BAD: return "the compass refused: wrong type";
    case TUNE_CMD_BAD: return "unknown command";
    case TUNE_TOO_MANY: return "the text is too long";
    case TUNE_ADR_BAD: return "the compass refused: unknown address";
    case TUNE_NUL_PTR: return "unknown sentence type";
    case TUNE_WR_PROT: return "the compass refused: write-protected";
    case TUNE_EE_ERROR: return "the compass reported an EEPROM error";
    case TUNE_SYNTAX: return "syntax error";
    case TUNE_FLAG_BAD: return "the compass refused: bad flag";
    case TUNE_LEN_BAD: return "the compass refused: value too long";
    case TUNE_DATA_BAD: return "bad value";
    case TUNE_SEND_ERR: return "the text could not be sent";
    case TUNE_EVENT_ERR: return "the control's I/O thread did not finish in time";
    case TUNE_PORT_READ_ERROR: return "the port could not be read";
    case TUNE_THREAD_EXIT_ERROR: return "the serial session has ended (the port went away)";
    default: return "failed";
    }
}

// The open port of this run, for what fail() adds to a result.
struct OpenPort {
    // Set by openPort and cleared by the destructor. While it is null, fail() and pumpUntil() do
    // no port checks.
    ITarselControl* control = nullptr;
    // The count at opening, so fail() reports only bad checksums that arrived after it.
    std::int32_t badChecksumsAtStart = 0;
    std::string log;  // what the checks below took from the communication log
};
OpenPort g_port;

// A volatile sig_atomic_t is the type a signal handler may portably write.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// Whether the I/O thread has ended because the port went away. Asking takes
// the communication log; it is kept for the `log` command.
bool portGone(ITarselControl& c)
{
    std::string text = c.GetCommLog();
    // The three sentinel strings are status texts, not log content; only real log text is kept in
    // g_port.log.
    if (text == kLogThreadTerminated)
        return true;
    if (text != kLogThreadNotResponding && text != kLogNoIoObject)
        g_port.log += text;
    return false;
}

std::int32_t badChecksums(ITarselControl& c)
{
    std::int32_t frames = 0, unknown = 0, bad = 0, orphans = 0;
    // Gives 0 when the stats cannot be read. fail() then sees a difference of zero or less and
    // adds nothing.
    return c.GetNmeaStats(&frames, &unknown, &bad, &orphans) == TUNE_SUCCESS ? bad : 0;
}

}  // namespace

std::unique_ptr<Session> Session::create(const Options& o, LoadStatus* why)
{
    // Example: --port 2 --device /dev/ttyUSB0, with "1=/dev/ttyS0" already set, gives
    // "2=/dev/ttyUSB0,1=/dev/ttyS0". This is done before the control is created.
    if (!o.device.empty()) {
        // The port map takes the environment first.
        std::string ports = std::to_string(o.port) + "=" + o.device;
        if (const char* old = std::getenv("VANTOR_PORTS"); old && *old)
            ports += std::string(",") + old;
        ::setenv("VANTOR_PORTS", ports.c_str(), 1);
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // Plain new, because the constructor is private and make_unique could not call it.
    std::unique_ptr<Session> s(new Session);
    s->m_control = createControl(kControlProgId, why);
    if (!s->m_control)
        return nullptr;
    // The formatter is built from the control, so it can exist only once the control does. It
    // lives inside the Session, which the unique_ptr keeps at a fixed address, so the host's
    // pointer to it stays valid.
    s->m_format.emplace(s->control(), o.units);
    s->m_host.setFormatter(&*s->m_format);
    s->control().SetClientSite({&s->m_dispatcher, &s->m_host, &s->m_host});
    return s;
}

Session::~Session()
{
    // Cleared only if g_port still names this session's control, so later fail() or pumpUntil()
    // calls never touch a destroyed control.
    if (m_control && g_port.control == m_control.get())
        g_port = {};
}

int Session::openPort(const Options& o)
{
    ITarselControl& c = control();
    c.SetCommBaud(static_cast<std::int32_t>(o.baud));
    c.SetCommPort(static_cast<std::int16_t>(o.port));
    // A port number of 0 means the open failed. g_port is not yet set, so fail() reports just this
    // error.
    if (c.CommPort() == 0)
        return fail(TUNE_NO_IO_OBJECT, "SetCommPort", "cannot open " + c.PortOpenError());
    g_port.control = &c;
    g_port.badChecksumsAtStart = badChecksums(c);
    return kExitOk;
}

int fail(int result, const std::string& what, const std::string& detail)
{
    std::string said = detail;
    // Skipped when no port is open, or when the result already says there is no session or the
    // thread has ended.
    if (ITarselControl* c = g_port.control; c && result != TUNE_THREAD_EXIT_ERROR && result != TUNE_NO_IO_OBJECT) {
        if (portGone(*c)) {
            // A port that went away overrides whatever the call returned. The detail is dropped so
            // the general meaning of TUNE_THREAD_EXIT_ERROR is printed instead.
            result = TUNE_THREAD_EXIT_ERROR;
            said.clear();
        } else if (result == TUNE_TIMEOUT) {
            // Example: 3 bad checksums at opening and 5 now give bad = 2, so the message is "the
            // compass did not answer in time (2 lines with bad checksums arrived)".
            if (const std::int32_t bad = badChecksums(*c) - g_port.badChecksumsAtStart; bad > 0)
                said = (said.empty() ? std::string(resultMeaning(result)) : said) + " (" + std::to_string(bad) +
                       (bad == 1 ? " line" : " lines") + " with bad checksums arrived)";
        }
    }
    const char* name = resultName(result);
    std::fprintf(stderr, "%s: %s: %s\n", name ? name : "TUNE_UNKNOWN", what.c_str(),
                 said.empty() ? resultMeaning(result) : said.c_str());
    // A result without a name is printed as TUNE_UNKNOWN, and the exit status is kExitInternal
    // rather than the unknown value.
    return name ? result : kExitInternal;
}

bool interrupted() { return g_stop != 0; }
const volatile std::sig_atomic_t& stopFlag() { return g_stop; }

PumpEnd pumpUntil(QueueDispatcher& dispatcher, const std::function<bool()>& done,
                  std::optional<Clock::time_point> deadline)
{
    // The port is checked every 200 ms rather than on each pass, because each check reads the
    // communication log.
    auto nextCheck = Clock::now() + 200ms;
    while (!done()) {
        if (g_stop)
            return PumpEnd::Interrupted;
        if (Clock::now() >= nextCheck) {
            nextCheck = Clock::now() + 200ms;
            if (g_port.control && portGone(*g_port.control))
                return PumpEnd::PortGone;
        }
        // Each wait lasts at most 100 ms, so the stop flag is seen at least that often. A slice is
        // cut to the time left: with 250 ms to go the slices are 100, 100 and 50.
        auto slice = std::chrono::milliseconds(100);
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left <= 0ms)
                return done() ? PumpEnd::Done : PumpEnd::Deadline;
            slice = std::min(slice, left);
        }
        dispatcher.pumpFor(slice);
    }
    return PumpEnd::Done;
}

const std::string& logTakenSoFar() { return g_port.log; }

}  // namespace tarselctl
