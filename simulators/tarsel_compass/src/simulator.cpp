/*
 * Runs a CompassDevice behind a virtual serial port on its own thread. Impl::run polls the device
 * under the mutex, writes its output, then sleeps on the port until the next device event,
 * incoming bytes or a wake from a setter; received lines go first to an optional observer, then to
 * a bounded log that waitForLine watches. Public accessors and setters go through locked or
 * change, so the device, the log, the path and the observer are touched under the one mutex, and
 * setters also wake the thread so it re-plans its sleep.
 */
#include "tarsel_sim/compass_simulator.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>

#include "line.h"
#include "platform/clock.h"
#include "platform/virtual_port.h"
#include "sim_common/sim_thread.h"

namespace tarsel_sim {

struct CompassSimulator::Impl {
    // The device runs on the system clock, the same clock run reads to work out how long to sleep.
    explicit Impl(SimulatorOptions o) : options(std::move(o)), device(platform::Clock::system(), options.device) {}

    // Everything the thread does between two sleeps.
    void run()
    {
        constexpr std::int64_t kMaxSleepMs = 1000;
        std::vector<char> buffer(4096);
        while (!thread.stopRequested()) {
            std::string out;
            std::int64_t next;
            int compassBaud;
            {
                std::lock_guard lock(mutex);
                // Output, next event and baud are taken together under the lock; the port write
                // happens after the lock is released.
                out = device.poll();
                next = device.nextEventMs();
                compassBaud = device.lineBaud();
            }
            if (!out.empty())
                send(out, compassBaud);
            // Checked after sending, so output the device already produced goes out before the
            // line drops.
            if (hangUpRequested) {
                port.hangUp();
                return;
            }
            std::int64_t sleep = kMaxSleepMs;
            // No scheduled event (int64 max) means sleeping the full second; otherwise until the
            // event, clamped to 0-1000 ms so an overdue event is polled at once.
            if (next != std::numeric_limits<std::int64_t>::max())
                sleep = std::clamp<std::int64_t>(next - platform::Clock::system().nowMs(), 0, kMaxSleepMs);
            // The wake event lets change() and hangUp() cut the sleep short.
            const platform::WaitResult r = port.wait(std::chrono::milliseconds(sleep), &thread.wakeEvent());
            if (r.readable)
                receiveAll(buffer, compassBaud);
            else if (r.hangUp) {
                // The line itself failed; waiting on it again would only spin.
                return;
            }
        }
    }

    bool hostBaudDiffers(int compassBaud, int& hostBaud) const
    {
        platform::LineSettings host;
        // Without checkBaud, or when the peer's settings cannot be read, the bauds count as equal.
        if (!options.checkBaud || !port.peerSettings(host))
            return false;
        hostBaud = host.baud;
        return host.baud != compassBaud;
    }

    void send(const std::string& out, int compassBaud)
    {
        int hostBaud = 0;
        // A host at another baud gets the garbled form of the output instead of the text itself.
        if (hostBaudDiffers(compassBaud, hostBaud))
            port.write(garble(out, compassBaud, hostBaud));
        else
            port.write(out);
    }

    void receiveAll(std::vector<char>& buffer, int compassBaud)
    {
        std::string bytes;
        // Drains the port until a read fails or returns nothing, so one wake handles every waiting
        // byte.
        for (;;) {
            std::size_t got = 0;
            if (!port.read(buffer.data(), buffer.size(), got) || got == 0)
                break;
            bytes.append(buffer.data(), got);
        }
        if (bytes.empty())
            return;
        std::vector<std::string> lines;
        std::function<void(const std::string&)> observe;
        {
            std::lock_guard lock(mutex);
            int hostBaud = 0;
            // At a mismatched baud the bytes never reach the device; it only records a framing
            // error.
            if (hostBaudDiffers(compassBaud, hostBaud)) {
                device.noteFramingError();
                return;
            }
            device.receive(bytes);
            lines = device.takeReceivedLines();
            // The observer is copied under the lock and called after releasing it, so it can call
            // back into the simulator without deadlocking on the mutex.
            observe = observer;
        }
        if (lines.empty())
            return;
        // The observer hears a line before any waiter can see it in the log.
        if (observe)
            for (const std::string& line : lines)
                observe(line);
        {
            std::lock_guard lock(mutex);
            for (const std::string& line : lines)
                received.push_back(line);
            // The log keeps the newest receivedLogLimit lines, dropping the oldest first.
            while (received.size() > options.receivedLogLimit)
                received.pop_front();
        }
        // Wakes waitForLine callers so they re-check the log.
        receivedChanged.notify_all();
    }

    template <typename F>
    auto locked(F f) const
    {
        std::lock_guard lock(mutex);
        return f();
    }

    // A setter: done under the lock, then the thread re-plans.
    template <typename F>
    void change(F f)
    {
        {
            std::lock_guard lock(mutex);
            f();
        }
        // The wake comes after the lock is released, so the woken thread can take it straight
        // away.
        thread.wake();
    }

    SimulatorOptions options;
    mutable std::mutex mutex;
    mutable std::condition_variable receivedChanged;
    CompassDevice device;
    std::deque<std::string> received;
    std::function<void(const std::string&)> observer;

    platform::VirtualPort port;
    // Set by hangUp and read by the thread outside the mutex.
    std::atomic<bool> hangUpRequested {false};
    sim_common::SimThread thread;
    // Guarded by the mutex; empty while stopped.
    std::string path;
    int number = 0;
};

CompassSimulator::CompassSimulator(SimulatorOptions options) : m(std::make_unique<Impl>(std::move(options))) {}

CompassSimulator::~CompassSimulator() { stop(); }

platform::Status CompassSimulator::start(int portNumber)
{
    // Refused while running; negative port numbers are refused before any port is made.
    if (m->thread.running())
        return platform::Status(platform::ErrorCode::InvalidArgument, "the simulator is already running");
    if (portNumber < 0)
        return platform::Status(platform::ErrorCode::InvalidArgument, "port numbers start at 1");
    // If the port cannot be created its status is returned and the simulator stays stopped.
    if (platform::Status s = m->port.create(portNumber); !s)
        return s;
    m->number = portNumber;
    m->locked([&] {
        m->path = m->port.devicePath();
        // The device powers on and the log clears before the thread starts, so no lines from an
        // earlier run remain.
        m->device.powerOn();
        m->received.clear();
        return 0;
    });
    // Cleared before the thread starts, so an earlier hangUp does not end the new run.
    m->hangUpRequested = false;
    m->thread.start([this] { m->run(); });
    return platform::Status::ok();
}

void CompassSimulator::stop()
{
    m->thread.stop();
    m->port.destroy();
    m->locked([&] {
        m->path.clear();
        return 0;
    });
    m->number = 0;
}

bool CompassSimulator::isRunning() const { return m->thread.running(); }
std::string CompassSimulator::devicePath() const { return m->locked([&] { return m->path; }); }
int CompassSimulator::portNumber() const { return m->number; }

// A fixed attitude is a motion script that stays still.
void CompassSimulator::setAttitude(const Attitude& attitude) { setMotion(MotionScript::still(attitude)); }
void CompassSimulator::setMotion(const MotionScript& motion) { m->change([&] { m->device.setMotion(motion); }); }
Attitude CompassSimulator::attitude() const { return m->locked([&] { return m->device.attitudeNow(); }); }
void CompassSimulator::setEarthField(const EarthField& field) { m->change([&] { m->device.setEarthField(field); }); }

void CompassSimulator::setHardIron(const Vec3& counts)
{
    // Read, change and write back happen in one locked step, so a concurrent setSoftIron is not
    // lost.
    m->change([&] {
        UnitMagnetics unit = m->device.unitMagnetics();
        unit.hardIron = counts;
        m->device.setUnitMagnetics(unit);
    });
}

void CompassSimulator::setSoftIron(const Mat3& matrix)
{
    m->change([&] {
        UnitMagnetics unit = m->device.unitMagnetics();
        unit.softIron = matrix;
        m->device.setUnitMagnetics(unit);
    });
}

void CompassSimulator::setNoise(const NoiseLevels& noise) { m->change([&] { m->device.setNoise(noise); }); }
void CompassSimulator::setSeed(std::uint32_t seed) { m->change([&] { m->device.setSeed(seed); }); }
void CompassSimulator::setIdentity(const Identity& identity) { m->change([&] { m->device.setIdentity(identity); }); }
void CompassSimulator::setFaults(const Faults& faults) { m->change([&] { m->device.setFaults(faults); }); }
Faults CompassSimulator::faults() const { return m->locked([&] { return m->device.faults(); }); }
void CompassSimulator::raiseAlert(std::uint8_t bits) { m->change([&] { m->device.raiseAlert(bits); }); }
void CompassSimulator::restart(ResetCause cause) { m->change([&] { m->device.restart(cause); }); }

void CompassSimulator::hangUp()
{
    // Does nothing when not running. The thread itself hangs up the port after its current send
    // and returns; join waits for that.
    if (!m->thread.running())
        return;
    m->hangUpRequested = true;
    m->thread.wake();
    m->thread.join();
}

int CompassSimulator::parameter(int id) const { return m->locked([&] { return m->device.parameter(id); }); }
void CompassSimulator::setParameter(int id, int value) { m->change([&] { m->device.setParameter(id, value); }); }
CompassMemory CompassSimulator::memory() const { return m->locked([&] { return m->device.memory(); }); }
CompassMemory CompassSimulator::storedMemory() const { return m->locked([&] { return m->device.storedMemory(); }); }
void CompassSimulator::setProtectedRows(const ProtectedRows& rows) { m->change([&] { m->device.setProtectedRows(rows); }); }
// On protects the rows whose factory field is set in the parameter table; off clears all
// protection.
void CompassSimulator::protectFactoryRows(bool on) { setProtectedRows(on ? factoryRows() : ProtectedRows {}); }
std::uint8_t CompassSimulator::pendingStatus() const { return m->locked([&] { return m->device.pendingStatus(); }); }
int CompassSimulator::lineBaud() const { return m->locked([&] { return m->device.lineBaud(); }); }
Reading CompassSimulator::lastReading() const { return m->locked([&] { return m->device.lastReading(); }); }

std::uint64_t CompassSimulator::sentCount(SentenceType type) const
{
    return m->locked([&] { return m->device.sentCount(type); });
}

std::vector<std::string> CompassSimulator::receivedLines() const
{
    // Returns a copy, so callers read it without holding the lock.
    return m->locked([&] { return std::vector<std::string>(m->received.begin(), m->received.end()); });
}

void CompassSimulator::clearReceivedLines()
{
    m->locked([&] {
        m->received.clear();
        return 0;
    });
}

bool CompassSimulator::waitForLine(const std::function<bool(const std::string&)>& match,
                                   std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m->mutex);
    // Lines already in the log count, so call clearReceivedLines first to wait for new ones only;
    // match runs under the mutex over every logged line on each notification, and the result is
    // false on timeout.
    return m->receivedChanged.wait_for(lock, timeout,
                                       [&] { return std::any_of(m->received.begin(), m->received.end(), match); });
}

void CompassSimulator::setLineObserver(std::function<void(const std::string&)> observer)
{
    m->locked([&] {
        // Takes effect from the next batch of received lines; a batch whose observer was already
        // copied still goes to the old one.
        m->observer = std::move(observer);
        return 0;
    });
}

}  // namespace tarsel_sim
