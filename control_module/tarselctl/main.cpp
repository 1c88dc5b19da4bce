// tarselctl: the Tarsel control from the command line, for scripts, for
// people without a desktop and for support. It creates the control by its
// ProgID like any host, connects, runs one command and prints what came
// back. docs/tarselctl.md describes every command and its output.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calibrate.h"
#include "output.h"
#include "platform/locations.h"
#include "platform/registry.h"
#include "tarsel/dispatcher.h"
#include "tarsel/kvx_ids.h"
#include "tarsel/loader.h"
#include "tarsel/server.h"
#include "tarsel/tarsel_control.h"

using namespace tarsel;
using tarselctl::Field;
using tarselctl::Output;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Exit statuses besides the control's own results (10–28).
constexpr int kExitOk = 0;
constexpr int kExitInternal = 1;
constexpr int kExitUsage = 2;
constexpr int kExitLoad = 3;
constexpr int kExitRegistration = 5;  // 4: a calibration failed (calibrate.cpp)

constexpr double kPi = 3.14159265358979323846;

const char* const kUsage = R"(Usage: tarselctl [OPTIONS] COMMAND [ARGUMENTS]

The Tarsel compass through the Tarsel control ("Tarsel.TarselCtrl.1").

Commands:
  version                    the compass's identity
  get NAME|ID                read a compass parameter (names as in eKvxID)
  set NAME|ID VALUE          write a compass parameter
  rate TYPE [RATE]           read or write a sentence's output rate (per minute)
  query TYPE                 ask for one sentence: HDG, HDT, XDR, HPR, CCD or RCD
  stream                     print one line per event the compass causes
  average CCD|RCD N          statistics of N sentences (RCD: -N leaves ID_fSendTiltRef alone)
  stats                      the frame counters of the session
  log                        the communication log of the session
  calibrate MODE             a magnetic calibration: continuous, manual, 3d or vref;
                             commands on standard input: sample, remove, finish, abort
  calibrate offline FILE     compute a calibration from a raw data file (no compass)
  register [LIBRARY]         register the control (default: the libTarsel.so shipped with tarselctl)
  unregister [LIBRARY]       remove the registration

Options:
  -p, --port N               serial port number (default 1)
  -d, --device PATH          serial device, used as port N
  -b, --baud B               2400, 4800, 9600 or 19200 (default 19200)
      --json                 JSON objects, one per line, instead of tab-separated text
      --units                angles in degrees, tilt tangents as angles (default: raw values)
      --count N              stream: stop after N events; calibrate vref: N records
      --types T,T,...        stream: only these (HDG HDT XDR HPR CCD ASCII RCD RESET ALERT)
      --seconds S            stream: stop after S seconds; stats, log: listen S seconds
                             first (default 1); calibrate: give up after S seconds
  -h, --help                 this text

Exit status: 0 on success; the control's result on failure (10-28, its name
on standard error, e.g. "TUNE_TIMEOUT: ..."); 2 bad usage; 3 the control
cannot be loaded; 4 a calibration failed (its state's name on standard
error, e.g. "CAL_SETUP_ERR: ..."); 5 registration failed; 1 anything else.
)";

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    int port = 1;
    std::string device;
    long baud = KVX_BAUD_19200;
    bool json = false;
    bool units = false;
    std::optional<long> count;
    std::optional<double> seconds;
    std::string types;
    std::string command;
    std::vector<std::string> args;
};

long parseInt(const std::string& text, long min, long max, const char* what)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < min || v > max)
        throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + text + "\"");
    return v;
}

double parseNumber(const std::string& text, const char* what)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v))
        throw UsageError(std::string(what) + " must be a number, not \"" + text + "\"");
    return v;
}

// "-20" is an argument, "-p" an option.
bool isOption(const std::string& a) { return a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1])); }

Options parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!isOption(a)) {
            (o.command.empty() ? o.command : o.args.emplace_back()) = a;
            continue;
        }
        std::string value;
        bool hasValue = false;
        if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasValue = true;
        }
        auto next = [&]() -> std::string {
            if (hasValue)
                return value;
            if (i + 1 >= argc)
                throw UsageError(a + " needs a value");
            return argv[++i];
        };
        if (a == "-h" || a == "--help")
            o.command = "help";
        else if (a == "--json")
            o.json = true;
        else if (a == "--units")
            o.units = true;
        else if (a == "-p" || a == "--port")
            o.port = static_cast<int>(parseInt(next(), 1, 32767, "--port"));
        else if (a == "-d" || a == "--device")
            o.device = next();
        else if (a == "-b" || a == "--baud") {
            const std::string text = next();
            o.baud = parseInt(text, 1, 1000000, "--baud");
            if (o.baud != 2400 && o.baud != 4800 && o.baud != 9600 && o.baud != 19200)
                throw UsageError("--baud must be 2400, 4800, 9600 or 19200, not \"" + text + "\"");
        }
        else if (a == "--count")
            o.count = parseInt(next(), 1, 1000000000, "--count");
        else if (a == "--seconds") {
            o.seconds = parseNumber(next(), "--seconds");
            if (*o.seconds < 0)
                throw UsageError("--seconds must not be negative");
        } else if (a == "--types")
            o.types = next();
        else
            throw UsageError("unknown option " + a);
    }
    if (o.command.empty())
        throw UsageError("no command given");
    return o;
}

void expectArgs(const Options& o, std::size_t min, std::size_t max, const char* synopsis)
{
    if (o.args.size() < min || o.args.size() > max)
        throw UsageError(std::string("usage: tarselctl ") + synopsis);
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const char* const kTypeNames[kNmeaTypeCount] = {"HDG", "HDT", "XDR", "HPR", "CCD", "ASCII", "RCD"};

eNmeaType sentenceType(const std::string& name)
{
    const std::string u = upper(name);
    for (int t = 0; t < kNmeaTypeCount; ++t)
        if (u == kTypeNames[t])
            return static_cast<eNmeaType>(t);
    throw UsageError("unknown sentence type \"" + name + "\" (HDG, HDT, XDR, HPR, CCD, ASCII, RCD)");
}

const KvxIdInfo& parameter(const std::string& nameOrId)
{
    if (!nameOrId.empty() && std::isdigit(static_cast<unsigned char>(nameOrId[0])))
        return *kvxIdInfo(parseInt(nameOrId, 0, kKvxIdCount - 1, "a parameter ID"));
    for (const KvxIdInfo& row : kKvxIds)
        if (upper(row.name) == upper(nameOrId))
            return row;
    throw UsageError("unknown parameter \"" + nameOrId + "\" (a name such as ID_cHDGrateIndex, or 0-80)");
}

const char* resultMeaning(int r)
{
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

// The session this run opened, for what fail() adds to a result.
struct Session {
    ITarselControl* control = nullptr;
    std::int32_t badChecksumsAtStart = 0;
    std::string log;  // what the checks below took from the communication log
};
Session g_session;

// Whether the I/O thread has ended because the port went away. Asking takes
// the communication log; it is kept for the `log` command.
bool portGone(ITarselControl& c)
{
    std::string text = c.GetCommLog();
    if (text == kLogThreadTerminated)
        return true;
    if (text != kLogThreadNotResponding && text != kLogNoIoObject)
        g_session.log += text;
    return false;
}

std::int32_t badChecksums(ITarselControl& c)
{
    std::int32_t frames = 0, unknown = 0, bad = 0, orphans = 0;
    return c.GetNmeaStats(&frames, &unknown, &bad, &orphans) == TUNE_SUCCESS ? bad : 0;
}

// Reports a failed control call on standard error, the result's name first
// ("TUNE_TIMEOUT: GetHDG: the compass did not answer in time"), and gives
// the exit status. `detail` replaces the result's general meaning. A port
// that went away during the call is reported as such, whatever the call
// saw of it; a time-out says what did arrive when only garbled replies did.
int fail(int result, const std::string& what, const std::string& detail = {})
{
    std::string said = detail;
    if (ITarselControl* c = g_session.control; c && result != TUNE_THREAD_EXIT_ERROR && result != TUNE_NO_IO_OBJECT) {
        if (portGone(*c)) {
            result = TUNE_THREAD_EXIT_ERROR;
            said.clear();
        } else if (result == TUNE_TIMEOUT) {
            if (const std::int32_t bad = badChecksums(*c) - g_session.badChecksumsAtStart; bad > 0)
                said = (said.empty() ? std::string(resultMeaning(result)) : said) + " (" + std::to_string(bad) +
                       (bad == 1 ? " line" : " lines") + " with bad checksums arrived)";
        }
    }
    const char* name = resultName(result);
    std::fprintf(stderr, "%s: %s: %s\n", name ? name : "TUNE_UNKNOWN", what.c_str(),
                 said.empty() ? resultMeaning(result) : said.c_str());
    return name ? result : kExitInternal;
}

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// Formats values for people when --units is given.
class Formatter {
public:
    Formatter(ITarselControl& control, bool units) : m_control(control), m_units(units) {}

    Field angle(const char* name, std::int16_t v) const
    {
        if (!m_units)
            return Field::number(name, v);
        return m_control.AnglesX10() ? Field::decimal(name, v / 10.0, 1) : Field::decimal(name, v * 360.0 / 6400.0, 2);
    }
    Field tangent(const char* name, std::int16_t v) const
    {
        return m_units ? Field::decimal(name, std::atan(v / 32768.0) * 180.0 / kPi, 2) : Field::number(name, v);
    }
    static Field status(const char* name, std::int16_t code)
    {
        return Field::string(name, code > 0 && code < 128 ? std::string(1, static_cast<char>(code)) : std::string());
    }
    static Field number(const char* name, long long v) { return Field::number(name, v); }
    bool units() const { return m_units; }
    ITarselControl& control() const { return m_control; }

private:
    ITarselControl& m_control;
    bool m_units;
};

// The host side of the control: events become records.
class Host final : public ITarselEvents, public ITarselUi {
public:
    std::function<void(const std::string& kind, std::vector<Field> fields)> onEvent;
    bool statsArrived = false;
    std::int32_t statsType = 0;
    std::vector<std::int16_t> stats;

    void setFormatter(const Formatter* f) { m_f = f; }

    void CompassWasReset() override { emit("RESET", {}); }
    void CompassSerialAlert(std::int16_t code) override { emit("ALERT", {Field::number("code", code)}); }
    void RCD(std::int16_t tiltAp, std::int16_t tiltAm, std::int16_t tiltBp, std::int16_t tiltBm, std::int16_t magA,
             std::int16_t magB, std::int16_t magC, std::int16_t magAsr, std::int16_t magBsr, std::int16_t magCsr) override
    {
        emit("RCD", rcdFields(tiltAp, tiltAm, tiltBp, tiltBm, magA, magB, magC, magAsr, magBsr, magCsr));
    }
    void CCD(std::int16_t tanP, std::int16_t tanR, std::int16_t magX, std::int16_t magY, std::int16_t magZ,
             std::int16_t magT, std::int16_t headingX10, std::int16_t noHeading) override
    {
        emit("CCD", ccdFields(tanP, tanR, magX, magY, magZ, magT, headingX10, noHeading));
    }
    void HDG(std::int16_t heading, std::int16_t deviation, std::int16_t variation, std::int16_t noHeading) override
    {
        emit("HDG", hdgFields(heading, deviation, variation, noHeading));
    }
    void HDT(std::int16_t heading, std::int16_t noHeading) override { emit("HDT", hdtFields(heading, noHeading)); }
    void HPR(std::int16_t heading, std::int16_t headingStatus, std::int16_t pitch, std::int16_t pitchStatus,
             std::int16_t roll, std::int16_t rollStatus) override
    {
        emit("HPR", hprFields(heading, headingStatus, pitch, pitchStatus, roll, rollStatus));
    }
    void ASCII(std::int16_t heading) override { emit("ASCII", asciiFields(heading)); }
    void XDR(std::int16_t pitch, std::int16_t roll, std::int16_t magX, std::int16_t magY, std::int16_t magZ,
             std::int16_t magT, std::int16_t present) override
    {
        emit("XDR", xdrFields(pitch, roll, magX, magY, magZ, magT, present));
    }
    void Statistics(std::int32_t nmeaType, std::span<const std::int16_t> data) override
    {
        statsArrived = true;
        statsType = nmeaType;
        stats.assign(data.begin(), data.end());
    }
    void CalibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation, std::int16_t graphX,
                       std::int16_t graphY, std::int16_t magH) override
    {
        if (calibration.progress)
            calibration.progress(state, numVectors, rotation, graphX, graphY, magH);
    }
    void CalibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) override
    {
        if (calibration.results)
            calibration.results(compData, fitData);
    }
    tarselctl::CalibrateEvents calibration;

    // ITarselUi: nobody to show anything to.
    void ShowAboutBox(const AboutBoxInfo& about) override
    {
        std::fprintf(stderr, "%s\n%s\n", about.productLine, about.noticeLine);
    }
    void ShowPropertyPage(const PropertyPageInfo&) override {}
    Answer ask(const char* text) override
    {
        std::fprintf(stderr, "tarselctl: %s\n", text);
        return Answer::Cancel;
    }

    // Records of each sentence, shared by query and stream.
    std::vector<Field> hdgFields(std::int16_t heading, std::int16_t deviation, std::int16_t variation,
                                 std::int16_t noHeading) const
    {
        return {m_f->angle("heading", heading), m_f->angle("deviation", deviation), m_f->angle("variation", variation),
                Field::number("no_heading", noHeading)};
    }
    std::vector<Field> hdtFields(std::int16_t heading, std::int16_t noHeading) const
    {
        return {m_f->angle("heading", heading), Field::number("no_heading", noHeading)};
    }
    std::vector<Field> xdrFields(std::int16_t pitch, std::int16_t roll, std::int16_t magX, std::int16_t magY,
                                 std::int16_t magZ, std::int16_t magT, std::int16_t present) const
    {
        return {m_f->angle("pitch", pitch), m_f->angle("roll", roll), Field::number("mag_x", magX),
                Field::number("mag_y", magY),  Field::number("mag_z", magZ), Field::number("mag_t", magT),
                Field::number("present", present)};
    }
    std::vector<Field> hprFields(std::int16_t heading, std::int16_t headingStatus, std::int16_t pitch,
                                 std::int16_t pitchStatus, std::int16_t roll, std::int16_t rollStatus) const
    {
        return {m_f->angle("heading", heading),   Formatter::status("heading_status", headingStatus),
                m_f->angle("pitch", pitch),       Formatter::status("pitch_status", pitchStatus),
                m_f->angle("roll", roll),         Formatter::status("roll_status", rollStatus)};
    }
    std::vector<Field> ccdFields(std::int16_t tanP, std::int16_t tanR, std::int16_t magX, std::int16_t magY,
                                 std::int16_t magZ, std::int16_t magT, std::int16_t heading,
                                 std::int16_t noHeading) const
    {
        return {m_f->tangent("tan_p", tanP),    m_f->tangent("tan_r", tanR), Field::number("mag_x", magX),
                Field::number("mag_y", magY),   Field::number("mag_z", magZ), Field::number("mag_t", magT),
                m_f->angle("heading", heading), Field::number("no_heading", noHeading)};
    }
    std::vector<Field> rcdFields(std::int16_t tiltAp, std::int16_t tiltAm, std::int16_t tiltBp, std::int16_t tiltBm,
                                 std::int16_t magA, std::int16_t magB, std::int16_t magC, std::int16_t magAsr,
                                 std::int16_t magBsr, std::int16_t magCsr) const
    {
        return {Field::number("tilt_ap", tiltAp), Field::number("tilt_am", tiltAm), Field::number("tilt_bp", tiltBp),
                Field::number("tilt_bm", tiltBm), Field::number("mag_a", magA),     Field::number("mag_b", magB),
                Field::number("mag_c", magC),     Field::number("mag_asr", magAsr), Field::number("mag_bsr", magBsr),
                Field::number("mag_csr", magCsr)};
    }
    std::vector<Field> asciiFields(std::int16_t heading) const
    {
        // 9999: the compass has no heading.
        if (heading == 9999)
            return {Field::none("heading")};
        return {m_f->units() ? Field::decimal("heading", heading / 10.0, 1) : Field::number("heading", heading)};
    }

private:
    void emit(const char* kind, std::vector<Field> fields)
    {
        if (onEvent)
            onEvent(kind, std::move(fields));
    }
    const Formatter* m_f = nullptr;
};

enum class PumpEnd { Done, Deadline, PortGone, Interrupted };

// Delivers events until `done` holds, the deadline passes, the port goes
// away (looked at a few times a second) or a signal comes.
PumpEnd pumpUntil(QueueDispatcher& dispatcher, const std::function<bool()>& done,
                  std::optional<Clock::time_point> deadline)
{
    auto nextCheck = Clock::now() + 200ms;
    while (!done()) {
        if (g_stop)
            return PumpEnd::Interrupted;
        if (Clock::now() >= nextCheck) {
            nextCheck = Clock::now() + 200ms;
            if (g_session.control && portGone(*g_session.control))
                return PumpEnd::PortGone;
        }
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

std::filesystem::path defaultLibrary() { return platform::shippedLibraryDir() / "libTarsel.so"; }

int commandRegister(const Options& o, Output& out, bool remove)
{
    expectArgs(o, 0, 1, remove ? "unregister [LIBRARY]" : "register [LIBRARY]");
    std::filesystem::path library = o.args.empty() ? defaultLibrary() : std::filesystem::path(o.args[0]);
    std::error_code ec;
    library = std::filesystem::absolute(library, ec);
    std::int32_t hr = 0;
    const LoadStatus st = remove ? unregisterServer(library, &hr) : registerServer(library, &hr);
    if (!st) {
        std::fprintf(stderr, "tarselctl: %s\n", st.message.c_str());
        return kExitRegistration;
    }
    if (!remove) {
        ClassRegistration reg;
        lookupClass(kControlProgId, reg);
        out.record({Field::string("progid", reg.progId), Field::string("clsid", reg.clsid),
                    Field::string("library", reg.libraryPath), Field::string("version", reg.version)});
    }
    return kExitOk;
}

int commandVersion(ITarselControl& c, const Options& o, Output& out)
{
    expectArgs(o, 0, 0, "version");
    std::string signature, name, version;
    const int r = c.GetFirmwareVersion(&signature, &name, &version);
    if (r != TUNE_SUCCESS)
        return fail(r, "GetFirmwareVersion");
    while (!signature.empty() && (signature.back() == '\n' || signature.back() == '\r'))
        signature.pop_back();
    out.record({Field::string("name", name), Field::string("version", version),
                Field::number("firmware_rev", c.FirmwareRev()), Field::string("signature", signature)});
    return kExitOk;
}

int commandGet(ITarselControl& c, const Options& o, Output& out, const Formatter& f)
{
    expectArgs(o, 1, 1, "get NAME|ID");
    const KvxIdInfo& row = parameter(o.args[0]);
    std::int32_t value = 0;
    const int r = c.GetCompassParameter(static_cast<eKvxID>(row.id), &value);
    if (r != TUNE_SUCCESS)
        return fail(r, std::string("GetCompassParameter ") + row.name);
    out.record({Field::number("id", row.id), Field::string("name", row.name),
                isAngleRow(row) ? f.angle("value", static_cast<std::int16_t>(value)) : Field::number("value", value)});
    return kExitOk;
}

int commandSet(ITarselControl& c, const Options& o, const Formatter& f)
{
    expectArgs(o, 2, 2, "set NAME|ID VALUE");
    const KvxIdInfo& row = parameter(o.args[0]);
    long value = 0;
    if (f.units() && isAngleRow(row)) {
        const double degrees = parseNumber(o.args[1], "VALUE");
        const double raw = c.AnglesX10() ? degrees * 10.0 : degrees * 6400.0 / 360.0;
        if (raw < -32768 || raw > 65535)
            throw UsageError("VALUE is out of range");
        value = std::lround(raw);
    } else {
        // What fits in the compass's 16 bits, signed or unsigned.
        value = parseInt(o.args[1], -32768, 65535, "VALUE");
    }
    const int r = c.PutCompassParameter(static_cast<eKvxID>(row.id), static_cast<std::int32_t>(value));
    if (r != TUNE_SUCCESS)
        return fail(r, std::string("PutCompassParameter ") + row.name);
    return kExitOk;
}

int commandRate(ITarselControl& c, const Options& o, Output& out)
{
    expectArgs(o, 1, 2, "rate TYPE [RATE]");
    const eNmeaType type = sentenceType(o.args[0]);
    if (o.args.size() == 2) {
        const long rate = parseInt(o.args[1], -1000000, 1000000, "RATE");
        const int r = c.PutNmeaRate(type, static_cast<std::int32_t>(rate));
        if (r == TUNE_DATA_BAD && indexOfRate(static_cast<std::int32_t>(rate)) < 0)
            return fail(r, "PutNmeaRate", std::to_string(rate) +
                                              " is not a rate of the compass (0 1 2 3 6 12 20 30 60 120 180 300 413 "
                                              "600 825 1200)");
        if (r != TUNE_SUCCESS)
            return fail(r, "PutNmeaRate");
        return kExitOk;
    }
    std::int32_t rate = 0;
    const int r = c.GetNmeaRate(type, &rate);
    if (r != TUNE_SUCCESS)
        return fail(r, "GetNmeaRate");
    out.record({Field::string("type", kTypeNames[type]), Field::number("rate", rate)});
    return kExitOk;
}

int commandQuery(ITarselControl& c, const Options& o, Output& out, const Host& h)
{
    expectArgs(o, 1, 1, "query HDG|HDT|XDR|HPR|CCD|RCD");
    const std::string type = upper(o.args[0]);
    std::int16_t v[10] = {};
    int r = TUNE_NUL_PTR;
    std::vector<Field> fields;
    if (type == "HDG") {
        if ((r = c.GetHDG(&v[0], &v[1], &v[2], &v[3])) == TUNE_SUCCESS)
            fields = h.hdgFields(v[0], v[1], v[2], v[3]);
    } else if (type == "HDT") {
        if ((r = c.GetHDT(&v[0], &v[1])) == TUNE_SUCCESS)
            fields = h.hdtFields(v[0], v[1]);
    } else if (type == "XDR") {
        if ((r = c.GetXDR(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6])) == TUNE_SUCCESS)
            fields = h.xdrFields(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    } else if (type == "HPR") {
        if ((r = c.GetHPR(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5])) == TUNE_SUCCESS)
            fields = h.hprFields(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (type == "CCD") {
        if ((r = c.GetCCD(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7])) == TUNE_SUCCESS)
            fields = h.ccdFields(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    } else if (type == "RCD") {
        if ((r = c.GetRCD(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9])) == TUNE_SUCCESS)
            fields = h.rcdFields(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    } else {
        throw UsageError("query takes HDG, HDT, XDR, HPR, CCD or RCD, not \"" + o.args[0] + "\"");
    }
    if (r != TUNE_SUCCESS)
        return fail(r, "Get" + type);
    out.record(fields);
    return kExitOk;
}

int commandStream(ITarselControl& c, const Options& o, Output& out, Host& host, QueueDispatcher& dispatcher)
{
    expectArgs(o, 0, 0, "stream [--count N] [--types T,...] [--seconds S]");
    std::vector<std::string> wanted;
    if (!o.types.empty()) {
        std::string list = upper(o.types) + ",";
        for (std::size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
            const std::string t = list.substr(start, comma - start);
            if (t.empty())
                continue;
            if (t != "RESET" && t != "ALERT")
                sentenceType(t);  // checks the name
            wanted.push_back(t);
        }
    }
    auto isWanted = [&](const std::string& kind) {
        return wanted.empty() || std::find(wanted.begin(), wanted.end(), kind) != wanted.end();
    };
    for (int t = 0; t < kNmeaTypeCount; ++t)
        c.SetEnableNmeaEvent(static_cast<eNmeaType>(t), !isWanted(kTypeNames[t]));

    const auto start = Clock::now();
    long printed = 0;
    host.onEvent = [&](const std::string& kind, std::vector<Field> fields) {
        if (!isWanted(kind) || (o.count && printed >= *o.count))
            return;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        fields.insert(fields.begin(), Field::number("ms", ms));
        out.streamRecord(kind, fields);
        ++printed;
    };
    std::optional<Clock::time_point> deadline;
    if (o.seconds)
        deadline = start + std::chrono::milliseconds(std::llround(*o.seconds * 1000));
    const PumpEnd end = pumpUntil(dispatcher, [&] { return o.count && printed >= *o.count; }, deadline);
    host.onEvent = nullptr;
    // A session whose port went away ends the stream.
    if (end == PumpEnd::PortGone)
        return fail(TUNE_THREAD_EXIT_ERROR, "stream");
    return kExitOk;
}

int commandAverage(ITarselControl& c, const Options& o, Output& out, Host& host, QueueDispatcher& dispatcher,
                   const Formatter& f)
{
    expectArgs(o, 2, 2, "average CCD|RCD N");
    const std::string type = upper(o.args[0]);
    if (type != "CCD" && type != "RCD")
        throw UsageError("average takes CCD or RCD, not \"" + o.args[0] + "\"");
    const bool ccd = type == "CCD";
    const auto count = static_cast<std::int16_t>(parseInt(o.args[1], -32768, 32767, "N"));
    host.statsArrived = false;
    const int r = ccd ? c.AverageCCD(count) : c.AverageRCD(count);
    if (r != TUNE_SUCCESS)
        return fail(r, ccd ? "AverageCCD" : "AverageRCD", r == TUNE_DATA_BAD ? "N must be at least 2 (RCD: or -2 or less)" : "");
    // The compass sends 13.75 sentences a second at full rate; the first three are skipped.
    const int sentences = std::abs(static_cast<int>(count)) + 3;
    const auto deadline = Clock::now() + std::chrono::milliseconds(sentences * 73 * 2 + 5000);
    const PumpEnd end = pumpUntil(dispatcher, [&] { return host.statsArrived; }, deadline);
    if (end == PumpEnd::PortGone)
        return fail(TUNE_THREAD_EXIT_ERROR, ccd ? "AverageCCD" : "AverageRCD");
    if (end != PumpEnd::Done) {
        c.PutNmeaRate(ccd ? NMEA_CCD : NMEA_RCD, RATE_0);
        return fail(TUNE_TIMEOUT, ccd ? "AverageCCD" : "AverageRCD",
                    g_stop ? "interrupted" : "no statistics arrived (is the compass sending " + type + "?)");
    }
    static const char* const ccdNames[] = {"tan_p", "tan_r", "mag_x", "mag_y", "mag_z", "mag_t", "heading"};
    static const char* const rcdNames[] = {"tilt_ap", "tilt_am", "tilt_bp", "tilt_bm", "mag_a",
                                           "mag_b",   "mag_c",   "mag_asr", "mag_bsr", "mag_csr"};
    const int channels = ccd ? 7 : 10;
    for (int i = 0; i < channels && 4 * i + 3 < static_cast<int>(host.stats.size()); ++i) {
        const std::int16_t* s = &host.stats[static_cast<std::size_t>(4 * i)];
        const char* name = ccd ? ccdNames[i] : rcdNames[i];
        const bool heading = ccd && i == 6;
        auto value = [&](const char* field, std::int16_t v) {
            return heading ? f.angle(field, v) : Field::number(field, v);
        };
        out.record({Field::string("channel", name), value("avg", s[0]), value("max", s[1]), value("min", s[2]),
                    value("six_std_dev", s[3])});
    }
    return kExitOk;
}

int commandStats(ITarselControl& c, const Options& o, Output& out, QueueDispatcher& dispatcher)
{
    expectArgs(o, 0, 0, "stats [--seconds S]");
    if (pumpUntil(dispatcher, [] { return false; }, Clock::now() + std::chrono::milliseconds(std::llround(o.seconds.value_or(1) * 1000))) ==
        PumpEnd::PortGone)
        return fail(TUNE_THREAD_EXIT_ERROR, "GetNmeaStats");
    std::int32_t frames = 0, unknown = 0, bad = 0, orphans = 0;
    const int r = c.GetNmeaStats(&frames, &unknown, &bad, &orphans);
    if (r != TUNE_SUCCESS)
        return fail(r, "GetNmeaStats");
    out.record({Field::number("frames", frames), Field::number("unknown", unknown), Field::number("bad_checksum", bad),
                Field::number("orphan_chars", orphans)});
    return kExitOk;
}

int commandLog(ITarselControl& c, const Options& o, Output& out, QueueDispatcher& dispatcher)
{
    expectArgs(o, 0, 0, "log [--seconds S]");
    if (pumpUntil(dispatcher, [] { return false; }, Clock::now() + std::chrono::milliseconds(std::llround(o.seconds.value_or(1) * 1000))) ==
        PumpEnd::PortGone)
        return fail(TUNE_THREAD_EXIT_ERROR, "GetCommLog");
    std::string text = c.GetCommLog();
    if (text == kLogThreadTerminated)
        return fail(TUNE_THREAD_EXIT_ERROR, "GetCommLog");
    if (text != kLogThreadNotResponding)
        text = g_session.log + text;
    if (text == kLogThreadNotResponding)
        return fail(TUNE_EVENT_ERR, "GetCommLog");
    out.lines(text);
    return kExitOk;
}

int run(int argc, char** argv)
{
    const Options o = parseOptions(argc, argv);
    Output out(stdout, o.json);
    if (o.command == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    // The registration lives in the registry file: say what of it cannot be read.
    {
        const platform::Registry registry;
        for (const std::string& line : registry.damagedLines())
            std::fprintf(stderr, "tarselctl: %s, %s: damaged, ignored%s\n", registry.file().c_str(), line.c_str(),
                         o.command == "register" ? " (rewritten as a comment)" : " (tarselctl register repairs it)");
    }
    if (o.command == "register" || o.command == "unregister")
        return commandRegister(o, out, o.command == "unregister");
    static const char* const known[] = {"version", "get",   "set", "rate",     "query",
                                        "stream",  "average", "stats", "log", "calibrate"};
    if (std::find(std::begin(known), std::end(known), o.command) == std::end(known))
        throw UsageError("unknown command \"" + o.command + "\"");

    if (!o.device.empty()) {
        // The port map takes the environment first.
        std::string ports = std::to_string(o.port) + "=" + o.device;
        if (const char* old = std::getenv("VANTOR_PORTS"); old && *old)
            ports += std::string(",") + old;
        ::setenv("VANTOR_PORTS", ports.c_str(), 1);
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    QueueDispatcher dispatcher;
    Host host;
    LoadStatus why;
    ControlHandle control = createControl(kControlProgId, &why);
    if (!control) {
        std::fprintf(stderr, "tarselctl: cannot create the control: %s\n", why.message.c_str());
        return kExitLoad;
    }
    ITarselControl& c = *control;
    const Formatter formatter(c, o.units);
    host.setFormatter(&formatter);
    c.SetClientSite({&dispatcher, &host, &host});
    const bool noPort = o.command == "calibrate" && tarselctl::calibrateNeedsNoPort(o.args);
    if (!noPort) {
        c.SetCommBaud(static_cast<std::int32_t>(o.baud));
        c.SetCommPort(static_cast<std::int16_t>(o.port));
        if (c.CommPort() == 0)
            return fail(TUNE_NO_IO_OBJECT, "SetCommPort", "cannot open " + c.PortOpenError());
        g_session.control = &c;
        g_session.badChecksumsAtStart = badChecksums(c);
    }

    if (o.command == "version")
        return commandVersion(c, o, out);
    if (o.command == "get")
        return commandGet(c, o, out, formatter);
    if (o.command == "set")
        return commandSet(c, o, formatter);
    if (o.command == "rate")
        return commandRate(c, o, out);
    if (o.command == "query")
        return commandQuery(c, o, out, host);
    if (o.command == "stream")
        return commandStream(c, o, out, host, dispatcher);
    if (o.command == "average")
        return commandAverage(c, o, out, host, dispatcher, formatter);
    if (o.command == "stats")
        return commandStats(c, o, out, dispatcher);
    if (o.command == "calibrate") {
        try {
            return tarselctl::commandCalibrate(c, {o.args, o.seconds, o.count}, out, dispatcher, host.calibration,
                                               g_stop);
        } catch (const std::invalid_argument& e) {
            throw UsageError(e.what());
        }
    }
    return commandLog(c, o, out, dispatcher);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tarselctl: %s\nTry 'tarselctl --help'.\n", e.what());
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarselctl: %s\n", e.what());
        return kExitInternal;
    }
}
