/*
 * Simulates a serial compass of either model on a platform line. start() launches a thread that
 * loops in run(), waking at the earliest of a 100 ms tick, the end of a boot, or the next data
 * line. Bytes from the peer are gathered into commands by takeInput(), which passes them to
 * handle(); handle() changes the live or kept format, toggles output, begins restarts and zeroes
 * pitch or roll. When a boot ends, run() sends identification() and then dataLine() output at the
 * configured rate, with send() applying the silent, garbage and wrong-speed faults. m_mutex guards
 * the command log, the formats and the compass state that the accessors read from other threads.
 */
#include "wendry_sim/simulator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace wendry_sim {

namespace {

// to_chars ignores the locale, so the decimal point is always '.'; a small negative value such as
// -0.04 rounds to "-0.0" and is returned as "0.0".
std::string fixed1(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    const std::string text(buf, r.ptr);
    // "-0.0" is what a careless formatter prints; the compass does not.
    return text == "-0.0" ? "0.0" : text;
}

constexpr double kRad = std::numbers::pi / 180.0;

// Raw counts are rounded to the nearest integer, with halves rounded away from zero: 1234.5 gives
// "1235" and -0.5 gives "-1".
std::string counts(double v) { return std::to_string(static_cast<long>(std::lround(v))); }

}  // namespace

// The damage is chosen by kind % 3. For "12.3,4.5,-6.7\r\n", kind 0 gives "?2.3,4.5,-6.7\r\n".
// Kind 1 keeps the text before the first comma plus a new ending, giving "12.3\r\n" (or just
// "\r\n" when there is no comma). Kind 2 cuts the last two characters, dropping the line ending.
std::string DamageLine(const std::string& line, int kind)
{
    std::string damaged = line;
    switch (kind % 3) {
    case 0: {
        const auto digit = damaged.find_first_of("0123456789");
        if (digit != std::string::npos)
            damaged[digit] = '?';
        break;
    }
    case 1: {
        const auto comma = damaged.find(',');
        damaged = (comma == std::string::npos ? std::string() : damaged.substr(0, comma)) + "\r\n";
        break;
    }
    default:
        if (damaged.size() >= 2)
            damaged.resize(damaged.size() - 2);
        break;
    }
    return damaged;
}

const char* modelName(Model model) { return model == Model::Corvane ? "Corvane" : "Wendry"; }

const char* faultName(Fault fault)
{
    switch (fault) {
    case Fault::None: return "none";
    case Fault::Silent: return "silent";
    case Fault::Garbage: return "garbage";
    case Fault::NoModelName: return "no-model";
    case Fault::BadLines: return "bad-lines";
    }
    // Reached only for a value that matches none of the listed enumerators.
    return "?";
}

// Defaults are filled per model: an empty firmware string becomes "1.07" or "2.13", and a
// non-positive rate becomes 5 or 10 Hz. The setting starts as Level whatever the physical
// mounting, so a Corvane fitted upright reads wrong until it is sent "*u".
Simulator::Simulator(Config config) : m_config(std::move(config)), m_random(m_config.seed)
{
    if (m_config.firmware.empty())
        m_config.firmware = m_config.model == Model::Corvane ? "1.07" : "2.13";
    if (m_config.rateHz <= 0)
        m_config.rateHz = m_config.model == Model::Corvane ? 5.0 : 10.0;
    m_state.tiltSensor = m_config.model == Model::Wendry;
    m_state.mounting = m_config.mounting;
    m_state.setting = Mounting::Level;
    m_state.pitchBias = m_config.pitchBias;
    m_state.rollBias = m_config.rollBias;
}

Simulator::~Simulator() { stop(); }

platform::Status Simulator::start(int portNumber)
{
    // Any earlier run is stopped first, so a second start() does not leave two threads on two
    // lines; if the line cannot be created, its status is returned and no thread starts.
    stop();
    if (platform::Status st = m_line.create(portNumber); !st)
        return st;
    m_start = std::chrono::steady_clock::now();
    m_thread.start([this] { run(); });
    return platform::Status::ok();
}

// The thread is stopped before the line it waits on and writes to is destroyed.
void Simulator::stop()
{
    m_thread.stop();
    m_line.destroy();
}

std::string Simulator::devicePath() const { return m_line.devicePath(); }

std::vector<ReceivedCommand> Simulator::commands() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so a caller can iterate it while run() keeps appending.
    return m_commands;
}

OutputFormat Simulator::format() const
{
    std::lock_guard lock(m_mutex);
    return m_format;
}

Mounting Simulator::orientationSetting() const
{
    std::lock_guard lock(m_mutex);
    return m_state.setting;
}

double Simulator::pitchZero() const
{
    std::lock_guard lock(m_mutex);
    return m_state.pitchZero;
}

double Simulator::rollZero() const
{
    std::lock_guard lock(m_mutex);
    return m_state.rollZero;
}

std::int64_t Simulator::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
}

// Builds two CRLF-ended lines. The first is idText when that is set, otherwise a name and
// firmware; the NoModelName fault leaves out the model. The second lists the fields of
// m_keptFormat, the format a restart restores, and a Corvane adds its mounting setting. This
// function locks m_mutex itself, so callers must not already hold it.
std::string Simulator::identification() const
{
    std::lock_guard lock(m_mutex);
    const bool wendry = m_config.model == Model::Wendry;
    std::string first;
    if (!m_config.idText.empty())
        first = m_config.idText;
    else if (m_config.fault == Fault::NoModelName)
        first = "Kessom Electronic Compass (" + m_config.firmware + ")";
    else if (wendry)
        first = "Kessom Wendry Electronic Compass (" + m_config.firmware + ")";
    else
        first = "Kessom Corvane Heading Sensor (" + m_config.firmware + ")";
    std::string second = "Output: ";
    switch (m_keptFormat) {
    case OutputFormat::Heading: second += wendry ? "heading,pitch,roll" : "heading"; break;
    case OutputFormat::Magnetometer: second += wendry ? "x,y,z" : "x,y"; break;
    case OutputFormat::Tilt: second += "tilt,pitch,roll"; break;
    }
    if (!wendry)
        second += m_state.setting == Mounting::Upright ? ", upright" : ", level";
    return first + "\r\n" + second + "\r\n";
}

// The scripted attitude at `seconds` is measured through the field model, with noise, and
// formatted for the live format. In Tilt format, tilt is acos(cos p · cos r): pitch 30 and roll 0
// give 30.0, and pitch 45 and roll 45 give 60.0.
std::string Simulator::dataLine(double seconds)
{
    std::lock_guard lock(m_mutex);
    const Attitude truth = scriptedAttitude(m_config.motion, seconds);
    const Reading r = measure(truth, m_config.field, m_state, m_random);
    const bool wendry = m_config.model == Model::Wendry;
    std::string line;
    switch (m_format) {
    case OutputFormat::Heading:
        line = wendry ? fixed1(r.heading) + "," + fixed1(r.pitch) + "," + fixed1(r.roll) : fixed1(r.heading);
        break;
    case OutputFormat::Magnetometer:
        line = counts(r.raw[0]) + "," + counts(r.raw[1]);
        if (wendry)
            line += "," + counts(r.raw[2]);
        break;
    case OutputFormat::Tilt: {
        const double tilt = std::acos(std::cos(r.pitch * kRad) * std::cos(r.roll * kRad)) / kRad;
        line = fixed1(tilt) + "," + fixed1(r.pitch) + "," + fixed1(r.roll);
        break;
    }
    }
    return line + "\r\n";
}

bool Simulator::lineSpeedMatches() const
{
    platform::LineSettings s;
    // If the peer's settings cannot be read, this counts as a mismatch.
    return m_line.peerSettings(s) && s.baud == m_config.baud;
}

void Simulator::send(const std::string& text)
{
    if (m_config.fault == Fault::Silent)
        return;
    // Garbage keeps the length of the text but draws each byte uniformly from 0–255; these draws
    // advance m_random and so shift all later measurement noise.
    if (m_config.fault == Fault::Garbage || !lineSpeedMatches()) {
        std::string noise(text.size(), '\0');
        std::uniform_int_distribution<int> byte(0, 255);
        for (char& c : noise)
            c = static_cast<char>(byte(m_random));
        m_line.write(noise);
        return;
    }
    m_line.write(text);
}

void Simulator::beginRestart(std::int64_t now)
{
    m_booting = true;
    m_outputOn = false;
    // A negative bootMs counts as zero, so the boot then ends on the next pass of run().
    m_bootDoneAt = now + std::max(0, m_config.bootMs);
}

void Simulator::handle(const std::string& command, std::int64_t now)
{
    {
        // Every complete command is logged with its time, including those dropped during a boot or
        // ignored by this model.
        std::lock_guard lock(m_mutex);
        m_commands.push_back({command, now});
    }
    if (m_booting)
        return;  // nobody listens while it boots
    const bool wendry = m_config.model == Model::Wendry;
    std::lock_guard lock(m_mutex);
    if (command == "*h") {
        m_format = OutputFormat::Heading;
    } else if (command == "*m") {
        m_format = OutputFormat::Magnetometer;
    } else if (command == "*t") {
        if (wendry)
            m_format = OutputFormat::Tilt;
    } else if (command == "*w") {
        m_keptFormat = m_format;
    } else if (command == "*r") {
        beginRestart(now);
    } else if (command == "*s") {
        m_outputOn = !m_outputOn;
        // The next line becomes due immediately, so output resumes on the next pass instead of
        // waiting on an old schedule.
        m_nextLineAt = now;
    } else if ((command == "*l" || command == "*u") && !wendry) {
        m_state.setting = command == "*l" ? Mounting::Level : Mounting::Upright;
        beginRestart(now);
    } else if ((command == "*p" || command == "*o") && wendry) {
        // The zero is taken from a fresh tilt-sensor reading at the current script time, so it
        // includes whatever noise tiltSensor adds.
        const Attitude tilt =
            tiltSensor(scriptedAttitude(m_config.motion, now / 1000.0), m_config.field, m_state, m_random);
        if (command == "*p")
            m_state.pitchZero = tilt.pitch;
        else
            m_state.rollZero = tilt.roll;
    }
}

void Simulator::takeInput(std::int64_t now)
{
    char buffer[256];
    std::size_t got = 0;
    // Reads chunks of up to 256 bytes until a read fails or returns nothing. CR or LF ends a
    // command, and empty commands are skipped, so "*h\r\n" yields one command.
    while (m_line.read(buffer, sizeof buffer, got) && got > 0) {
        // At the wrong speed the compass hears noise and understands nothing.
        const bool understood = lineSpeedMatches();
        for (std::size_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == '\r' || c == '\n') {
                if (!m_pendingCommand.empty() && understood)
                    handle(m_pendingCommand, now);
                m_pendingCommand.clear();
            } else if (m_pendingCommand.size() < 32) {
                m_pendingCommand += c;
            }
        }
        // Counted once acted on, so a peer that sees its bytes counted sees their effect too.
        m_bytesReceived += got;
    }
}

void Simulator::run()
{
    using namespace std::chrono;
    while (!m_thread.stopRequested()) {
        std::int64_t now = nowMs();
        std::int64_t due = now + 100;
        if (m_booting)
            due = std::min(due, m_bootDoneAt);
        if (m_outputOn)
            due = std::min(due, m_nextLineAt);
        // The wait is at most 100 ms, shortened to the boot end or the next line when those apply.
        // An overdue time clamps to zero, so the work runs at once.
        const platform::WaitResult w = m_line.wait(milliseconds(std::max<std::int64_t>(0, due - now)), &m_thread.wakeEvent());
        if (m_thread.stopRequested())
            break;
        now = nowMs();
        if (w.readable)
            takeInput(now);
        // A negative stallAfter never stalls. Otherwise, because m_linesSent grows only when a
        // line is sent, the compass goes silent for good after stallAfter lines; for example, 3
        // means three lines and then nothing, identifications included.
        const bool quiet = m_config.stallAfter >= 0 && m_linesSent >= m_config.stallAfter;
        if (m_booting && now >= m_bootDoneAt) {
            {
                std::lock_guard lock(m_mutex);
                m_format = m_keptFormat;
            }
            if (!quiet)
                send(identification());
            m_nextLineAt = now + static_cast<std::int64_t>(1000.0 / m_config.rateHz);
            m_outputOn = true;
            ++m_restarts;
            // m_booting is cleared last, after the format, schedule and restart count are set.
            m_booting = false;
        }
        if (m_outputOn && now >= m_nextLineAt) {
            std::string line = dataLine(now / 1000.0);
            if (m_config.fault == Fault::BadLines && m_linesSent % 4 == 3)
                line = DamageLine(line, static_cast<int>(m_linesSent / 4));
            if (!quiet) {
                send(line);
                ++m_linesSent;
            }
            // A slow line speed limits the rate, as it would on the wire.
            const double lineMs = 1000.0 * 10.0 * static_cast<double>(line.size()) / m_config.baud;
            const auto step = static_cast<std::int64_t>(std::max(1000.0 / m_config.rateHz, lineMs));
            // Behind schedule (a busy machine): carry on from now rather than burst.
            m_nextLineAt = m_nextLineAt + step > now ? m_nextLineAt + step : now + step;
        }
    }
}

}  // namespace wendry_sim
