/*
 * Runs a simulated navigation module behind a platform serial port, driven by its own thread.
 * Public setters and queries take m_mutex and act on the NavModule, which appends its output to
 * m_outbox; setters then wake the thread so the output goes out at once. The thread repeats three
 * steps: exchange reads host bytes, feeds them to the module and advances it; flush writes the
 * outbox outside the lock, garbled when the host's rate differs from the configured one; then it
 * waits on the port until the module's next due time. start rebuilds the module each time and
 * hands the loaded magnetic model to it again.
 */
#include "nav_sim/simulator.h"

#include <algorithm>
#include <chrono>

#include "platform/clock.h"

namespace nav_sim {

namespace {
// Bytes sent at one rate and read at another come out as junk; with the top
// bit set they can never pass for a frame or a sentence.
std::uint8_t garble(std::uint8_t b) { return static_cast<std::uint8_t>(0x80 | ((b * 37 + 11) & 0x7F)); }

// Longest sleep while nothing is due, so a changed line rate is noticed.
constexpr std::int64_t kIdleWaitMs = 250;
}  // namespace

Simulator::Simulator(const ModuleConfig& config)
    : m_config(config), m_module(std::make_unique<NavModule>(config, platform::Clock::system()))
{
}

Simulator::~Simulator() { stop(); }

// The file is read before the lock is taken, so the running thread is not held up by the load. On
// failure m_model becomes null, so the old model is dropped rather than kept.
bool Simulator::loadMagneticModel(std::string& error)
{
    // An empty configured path falls back to the model library's default coefficient file.
    const std::filesystem::path file =
        m_config.magneticModelFile.empty() ? wmm::defaultCoefficientFile() : m_config.magneticModelFile;
    auto model = std::make_shared<MagneticModel>();
    const bool ok = model->load(file, error);
    std::lock_guard lock(m_mutex);
    m_model = ok ? model : nullptr;
    m_module->setMagneticModel(m_model);
    return ok;
}

platform::Status Simulator::start(int portNumber)
{
    // Stopping first means a second start never leaves an earlier thread or port running alongside
    // the new one.
    stop();
    if (platform::Status s = m_port.create(portNumber); !s)
        return s;
    {
        std::lock_guard lock(m_mutex);
        // A fresh power-up each time the module is plugged in.
        m_module = std::make_unique<NavModule>(m_config, platform::Clock::system());
        // m_model outlives restarts, so the new module must be given it again here.
        m_module->setMagneticModel(m_model);
        // Pending output and line counters are cleared so nothing from the previous session
        // reaches or is counted against the new host.
        m_outbox.clear();
        m_line = {};
    }
    // The thread starts only after the module is replaced and the state is reset, so run never
    // sees the old module.
    m_thread.start([this] { run(); });
    return platform::Status::ok();
}

void Simulator::stop()
{
    m_thread.stop();
    m_port.destroy();
}

void Simulator::hangUp()
{
    // As in stop, the thread is stopped before the port is touched, so run never reads or writes
    // during the change.
    m_thread.stop();
    m_port.hangUp();
}

std::string Simulator::devicePath() const { return m_port.devicePath(); }
int Simulator::portNumber() const { return m_port.portNumber(); }

// The module appends the frame to m_outbox under the lock, and wake ends the thread's wait so it
// is flushed now. The return value says whether the module knew the ID.
bool Simulator::emit(std::uint16_t id)
{
    bool known;
    {
        std::lock_guard lock(m_mutex);
        known = m_module->emit(id, m_outbox);
    }
    m_thread.wake();
    return known;
}

void Simulator::burst(int count)
{
    {
        std::lock_guard lock(m_mutex);
        m_module->burst(count, m_outbox);
    }
    m_thread.wake();
}

void Simulator::setFaults(const Faults& faults)
{
    {
        std::lock_guard lock(m_mutex);
        // Also stored in m_config because start builds the new module from m_config, so the faults
        // survive a restart.
        m_config.faults = faults;
        m_module->setFaults(faults);
    }
    m_thread.wake();
}

Faults Simulator::faults() const
{
    std::lock_guard lock(m_mutex);
    return m_module->faults();
}

void Simulator::setVehicle(const VehicleScript& script)
{
    {
        std::lock_guard lock(m_mutex);
        // Kept in m_config for the same reason as the faults: the next start rebuilds the module
        // from it.
        m_config.vehicle = script;
        m_module->setVehicle(script);
    }
    m_thread.wake();
}

void Simulator::setCompensation(const CompensationScript& script)
{
    {
        std::lock_guard lock(m_mutex);
        // The running module keeps its own storedQuality and ignores the script's value. Example:
        // module stored 95, script says 0, module still holds 95. m_config still takes the
        // script's value, which applies from the next start.
        const int stored = m_module->compensationScript().storedQuality;
        m_config.compensation = script;
        m_module->compensationScript() = script;
        m_module->compensationScript().storedQuality = stored;
    }
    m_thread.wake();
}

ModuleState Simulator::state() const
{
    std::lock_guard lock(m_mutex);
    return m_module->state();
}

Attitude Simulator::reportedAttitude() const
{
    std::lock_guard lock(m_mutex);
    return m_module->reportedAttitudeNow();
}

LineState Simulator::line() const
{
    std::lock_guard lock(m_mutex);
    return m_line;
}

// Reads what the host sent and lets the module answer and move on.
void Simulator::exchange()
{
    // The host's settings are read before the lock is taken. If they can't be read, hostBaud is 0
    // and the line counts as matching.
    platform::LineSettings host;
    const bool known = m_port.peerSettings(host).isOk();
    std::uint8_t buffer[512];
    std::lock_guard lock(m_mutex);
    m_line.hostBaud = known ? host.baud : 0;
    // A configured baud of 0 accepts any rate. Example: config 9600, host 19200 gives baudMatches
    // false, so incoming bytes are only counted as lost and never reach the module.
    m_line.baudMatches = m_config.baud == 0 || !known || host.baud == m_config.baud;
    m_module->setLineBaud(m_line.hostBaud);
    // Drains the port in 512-byte reads until a read fails or returns nothing, all under one lock.
    for (;;) {
        std::size_t got = 0;
        if (!m_port.read(buffer, sizeof buffer, got) || got == 0)
            break;
        if (m_line.baudMatches) {
            m_line.bytesIn += got;
            m_module->receive(buffer, got, m_outbox);
        } else {
            m_line.bytesLost += got;
        }
    }
    // advance runs even when nothing arrived, so timed output such as streams and restart silence
    // still moves on.
    m_module->advance(m_outbox);
}

void Simulator::flush()
{
    Bytes out;
    bool matches;
    {
        std::lock_guard lock(m_mutex);
        // Swapping takes the whole outbox in constant time, so the port write runs without holding
        // m_mutex.
        out.swap(m_outbox);
        matches = m_line.baudMatches;
    }
    if (out.empty())
        return;
    if (!matches)
        std::transform(out.begin(), out.end(), out.begin(), garble);
    // The port's dropped-byte counter is sampled around the write. The difference is what this
    // write lost, and bytesOut counts only the rest. Example: 100 bytes, counter 7 then 10, gives
    // 3 dropped and 97 out.
    const std::size_t droppedBefore = m_port.droppedBytes();
    m_port.write(out.data(), out.size());
    std::lock_guard lock(m_mutex);
    m_line.bytesDroppedOut += m_port.droppedBytes() - droppedBefore;
    m_line.bytesOut += out.size() - (m_port.droppedBytes() - droppedBefore);
}

void Simulator::run()
{
    const platform::Clock& clock = platform::Clock::system();
    while (!m_thread.stopRequested()) {
        exchange();
        flush();
        std::int64_t due;
        {
            std::lock_guard lock(m_mutex);
            due = m_module->nextDueMs();
        }
        // Example: next due 40 ms from now gives a wait of 40; already overdue gives 0; 10 s away
        // is cut to 250.
        const std::int64_t wait = std::clamp<std::int64_t>(due - clock.nowMs(), 0, kIdleWaitMs);
        // Passing the wake event lets emit, burst and the setters cut this wait short.
        m_port.wait(std::chrono::milliseconds(wait), &m_thread.wakeEvent());
    }
}

}  // namespace nav_sim
