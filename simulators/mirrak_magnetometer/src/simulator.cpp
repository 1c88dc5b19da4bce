/*
 * Simulates the magnetometer on a virtual serial line. The thread in run() waits on the line and
 * the wake event. It passes incoming bytes through hear() and handle(), which change the
 * write-enable, zero and streaming state, and it emits timed records while streaming. reading()
 * builds each value from a scripted attitude, soft- and hard-iron distortion, seeded noise and the
 * zero offset. Every outgoing byte goes through send(), which applies the faults, the stall count
 * and the line-speed check.
 */
#include "mirrak_sim/simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

namespace mirrak_sim {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;
constexpr long kFullScale = 30000;  // ±2 gauss

Vec3 multiply(const Mat3& m, const Vec3& v)
{
    Vec3 r{};
    for (int i = 0; i < 3; ++i)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

void appendAxis(std::string& out, long v)
{
    v = std::clamp(v, -kFullScale, kFullScale);
    const long magnitude = v < 0 ? -v : v;
    char group[48];
    // For example, -1234 gives "-01,234  " and 30000 gives " 30,000  ", nine characters per group.
    std::snprintf(group, sizeof group, "%c%02ld,%03ld  ", v < 0 ? '-' : ' ', magnitude / 1000, magnitude % 1000);
    out += group;
}

}  // namespace

const char* faultName(Fault fault)
{
    switch (fault) {
    case Fault::None: return "none";
    case Fault::Silent: return "silent";
    case Fault::Garbage: return "garbage";
    case Fault::NoColon: return "no-colon";
    case Fault::BadRecords: return "bad-records";
    }
    return "?";
}

Attitude scriptedAttitude(const Motion& m, double t)
{
    Attitude a;
    // fmod keeps the sign of its argument: 20 + (-5 × 10) = -30, which is lifted to 330.
    a.heading = std::fmod(m.startHeading + m.turnRate * t, 360.0);
    if (a.heading < 0)
        a.heading += 360.0;
    // A zero or negative period turns that swing off instead of dividing by zero. Roll runs 0.7
    // rad out of phase with pitch.
    a.pitch = m.pitchPeriod > 0 ? m.pitchAmplitude * std::sin(2 * std::numbers::pi * t / m.pitchPeriod) : 0.0;
    a.roll = m.rollPeriod > 0 ? m.rollAmplitude * std::sin(2 * std::numbers::pi * t / m.rollPeriod + 0.7) : 0.0;
    return a;
}

Vec3 bodyField(const Attitude& a, double horizontal, double vertical)
{
    // Heading, then pitch, then roll, each turning the frame, not the field.
    const double ch = std::cos(a.heading * kRad), sh = std::sin(a.heading * kRad);
    const double cp = std::cos(a.pitch * kRad), sp = std::sin(a.pitch * kRad);
    const double cr = std::cos(a.roll * kRad), sr = std::sin(a.roll * kRad);
    // Heading h gives a forward part cos(h)·H and a right part -sin(h)·H, so at heading 90 the
    // field points to the sensor's left.
    const Vec3 h{ch * horizontal, -sh * horizontal, vertical};
    // Pitch turns x and z about the y axis, then roll turns y and z about the new x axis. Nose up
    // gives x a share of minus the vertical field.
    const Vec3 p{cp * h[0] - sp * h[2], h[1], sp * h[0] + cp * h[2]};
    return {p[0], cr * p[1] + sr * p[2], -sr * p[1] + cr * p[2]};
}

std::string DamageRecord(const std::string& record, int kind)
{
    std::string damaged = record;
    if (damaged.size() < 27)
        return damaged;
    switch (kind % 3) {
    // kind % 3 cycles through the three damages. Index 5 is in X's three-digit part and indices 1
    // and 2 hold X's thousands. Cutting at 12 keeps X and the first three characters of Y.
    case 0: damaged[5] = 'o'; break;
    case 1: damaged = damaged.substr(0, 12) + "\r"; break;
    default: damaged[1] = damaged[2] = '9'; break;
    }
    return damaged;
}

std::string formatRecord(long x, long y, long z)
{
    std::string record;
    appendAxis(record, x);
    appendAxis(record, y);
    appendAxis(record, z);
    return record + "\r";
}

Simulator::Simulator(Config config) : m_config(std::move(config)), m_random(m_config.seed)
{
    // A rate of zero or less falls back to 10 Hz, so run() never divides 1000 by zero or by a
    // negative number.
    if (m_config.rateHz <= 0)
        m_config.rateHz = 10.0;
}

Simulator::~Simulator() { stop(); }

platform::Status Simulator::start(int portNumber)
{
    // Stopping first lets start() be called again: the old thread is joined and the old line
    // destroyed before a new line is created.
    stop();
    if (platform::Status st = m_line.create(portNumber); !st)
        return st;
    m_start = std::chrono::steady_clock::now();
    m_thread.start([this] { run(); });
    return platform::Status::ok();
}

void Simulator::stop()
{
    m_thread.stop();
    m_line.destroy();
}

std::string Simulator::devicePath() const { return m_line.devicePath(); }

std::vector<std::string> Simulator::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

std::int64_t Simulator::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
}

Vec3 Simulator::reading(double seconds)
{
    std::lock_guard lock(m_mutex);
    const Vec3 clean = bodyField(scriptedAttitude(m_config.motion, seconds), m_config.field.horizontal,
                                 m_config.field.vertical);
    const Vec3 distorted = multiply(m_config.field.softIron, clean);
    const bool noisy = m_config.field.noise > 0;
    std::normal_distribution<double> noise(0.0, noisy ? m_config.field.noise : 1.0);
    Vec3 r{};
    for (int i = 0; i < 3; ++i)
        r[i] = distorted[i] + m_config.field.hardIron[i] + (noisy ? noise(m_random) : 0.0) -
               (m_zeroOn ? m_zeroOffset[i] : 0.0);
    return r;
}

std::string Simulator::firmwareReply() const
{
    if (m_config.fault == Fault::NoColon)
        return "Mirrak MR3 S/N " + m_config.serial + " F/W " + m_config.firmware + "\r";
    return "Mirrak MR3 S/N " + m_config.serial + " F/W: " + m_config.firmware + "\r";
}

bool Simulator::lineSpeedMatches() const
{
    platform::LineSettings s;
    return m_line.peerSettings(s) && s.baud == m_config.baud;
}

void Simulator::send(const std::string& text)
{
    if (m_config.fault == Fault::Silent)
        return;
    // Once stallAfter records have gone, nothing is sent, replies included; -1 never stalls.
    if (m_config.stallAfter >= 0 && m_recordsSent >= m_config.stallAfter)
        return;
    // A mismatched peer speed is imitated by random bytes of the same length, so the peer still
    // sees traffic arrive.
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

void Simulator::handle(const std::string& command, double seconds)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(command);
    }
    // Write enable is used up by whichever command comes next, so "*99we", "*99f", "*99d" answers
    // ERR to the last command.
    const bool enabled = std::exchange(m_writeEnabled, false);
    if (command == "*99we") {
        m_writeEnabled = true;
        send("OK\r");
    } else if (command == "*99d" || command == "*99zn") {
        if (!enabled) {
            send("ERR\r");
            return;
        }
        if (command == "*99d") {
            m_zeroOn = false;
        } else if (m_zeroOn) {
            m_zeroOn = false;
        } else {
            // reading() takes m_mutex itself, so it runs before this lock is taken; std::mutex is
            // not recursive.
            const Vec3 now = reading(seconds);
            std::lock_guard lock(m_mutex);
            m_zeroOffset = now;
            m_zeroOn = true;
        }
        send("OK\r");
    } else if (command == "*99c") {
        m_streaming = true;
        m_nextRecordAt = static_cast<std::int64_t>(seconds * 1000.0);
    } else if (command == "*99f") {
        send(firmwareReply());
    }
}

void Simulator::takeInput(double seconds)
{
    char buffer[256];
    std::size_t got = 0;
    while (m_line.read(buffer, sizeof buffer, got) && got > 0) {
        // Counted once acted on, so a peer that sees its bytes counted sees their effect too.
        if (lineSpeedMatches())
            hear(buffer, got, seconds);
        m_bytesReceived += got;
    }
}

void Simulator::hear(const char* buffer, std::size_t got, double seconds)
{
    for (std::size_t i = 0; i < got; ++i) {
        const char c = buffer[i];
        if (c == '\x1b') {
            {
                std::lock_guard lock(m_mutex);
                m_commands.push_back("<ESC>");
            }
            m_streaming = false;
            m_pendingCommand.clear();
        } else if (m_streaming) {
            continue;  // busy sending; only ESC is heard
        } else if (c == '\r' || c == '\n') {
            // CR and LF both end a command, and empty commands are skipped, so CR LF yields one
            // command.
            if (!m_pendingCommand.empty())
                handle(m_pendingCommand, seconds);
            m_pendingCommand.clear();
        } else if (m_pendingCommand.size() < 32) {
            m_pendingCommand += c;
        }
    }
}

void Simulator::run()
{
    using namespace std::chrono;
    const auto step = static_cast<std::int64_t>(1000.0 / m_config.rateHz);
    while (!m_thread.stopRequested()) {
        std::int64_t now = nowMs();
        // Wakes at least every 100 ms, or sooner when a record is due; a due time already past
        // gives a zero wait.
        std::int64_t due = now + 100;
        if (m_streaming)
            due = std::min(due, m_nextRecordAt);
        const platform::WaitResult w = m_line.wait(milliseconds(std::max<std::int64_t>(0, due - now)), &m_thread.wakeEvent());
        if (m_thread.stopRequested())
            break;
        now = nowMs();
        if (w.readable)
            takeInput(now / 1000.0);
        if (m_streaming && now >= m_nextRecordAt) {
            const Vec3 r = reading(now / 1000.0);
            std::string record = formatRecord(std::lround(r[0]), std::lround(r[1]), std::lround(r[2]));
            // Records 3, 7, 11 and so on are damaged, and the count of fours picks the kind:
            // record 3 gets kind 0, record 7 gets kind 1.
            if (m_config.fault == Fault::BadRecords && m_recordsSent % 4 == 3)
                record = DamageRecord(record, static_cast<int>(m_recordsSent / 4));
            send(record);
            ++m_recordsSent;
            // 28 characters take 29 ms at 9600 baud: a slow line limits the rate.
            const auto lineMs = static_cast<std::int64_t>(1000.0 * 10.0 * 28.0 / m_config.baud);
            // At 9600 baud and 10 Hz, lineMs = 280000 / 9600 = 29 and step = 100, so the next
            // record is due 100 ms after the last due time.
            const std::int64_t next = m_nextRecordAt + std::max(step, lineMs);
            // When the loop has fallen behind, the schedule restarts from now instead of sending a
            // burst of catch-up records.
            m_nextRecordAt = next > now ? next : now + std::max(step, lineMs);
        }
    }
}

}  // namespace mirrak_sim
