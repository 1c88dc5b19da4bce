#pragma once
// The Mirrak three-axis magnetometer on a virtual serial line.
//
// Protocol (commands end with CR, an LF after it is ignored):
//   *99we   write enable for the next setting command; answers "OK"
//   *99d    back to the defaults (needs write enable); answers "OK"
//   *99zn   zero: toggles subtracting the field present now (needs write
//           enable); answers "OK"
//   *99c    continuous records until ESC
//   ESC     (one byte, no CR) stops continuous output
//   *99f    one line: "Mirrak MR3 S/N <serial> F/W: <version>"
// Setting commands without write enable answer "ERR". Replies and records
// end with CR. A record holds X, Y, Z in counts (15000 to the gauss) in
// groups of nine characters: sign (" " or "-"), two digits of thousands,
// ",", three digits, two blanks. While records stream, only ESC is heard.
// A line speed other than the magnetometer's own garbles both directions.
//
// Threading: the simulator runs its own thread between start() and stop();
// the queries may be called from any thread.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/virtual_port.h"
#include "sim_common/sim_thread.h"

namespace mirrak_sim {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

struct Motion {
    double startHeading = 20.0;   // degrees, clockwise from magnetic north
    double turnRate = 5.0;        // degrees per second
    double pitchAmplitude = 6.0;  // degrees, nose up
    double rollAmplitude = 9.0;   // degrees, right side down
    double pitchPeriod = 13.0;    // seconds
    double rollPeriod = 8.0;
};

struct FieldModel {
    double horizontal = 3000.0;  // counts: 0.2 gauss
    double vertical = 6750.0;    // counts: 0.45 gauss, down
    Vec3 hardIron{450.0, -300.0, 150.0};
    Mat3 softIron{{{1.03, 0.02, 0.0}, {0.02, 0.97, 0.01}, {0.0, 0.01, 1.0}}};
    double noise = 2.0;  // counts, standard deviation per axis
};

struct Attitude {
    double heading = 0, pitch = 0, roll = 0;  // degrees
};

Attitude scriptedAttitude(const Motion& motion, double seconds);
// The earth's field in the sensor's axes (x forward, y right, z down).
Vec3 bodyField(const Attitude& attitude, double horizontal, double vertical);
// One record, 27 characters and CR; values beyond the ±2 gauss range saturate.
std::string formatRecord(long x, long y, long z);

enum class Fault {
    None,
    Silent,   // takes commands in, never answers
    Garbage,  // everything it sends is noise
    NoColon,     // the firmware reply has no ":"
    BadRecords,  // one record in four damaged as line noise would: a digit
                 // garbled, the record cut short, or its thousands out of range
};

// A record (CR included) damaged the `kind`-th way (0 to 2): a units digit of
// X garbled, cut after twelve characters, or X's thousands made "99".
std::string DamageRecord(const std::string& record, int kind);

struct Config {
    int baud = 9600;
    double rateHz = 10.0;  // records per second
    std::string firmware = "1.14";
    std::string serial = "0412";
    Motion motion;
    FieldModel field;
    Fault fault = Fault::None;
    long stallAfter = -1;  // records, then the magnetometer goes quiet; -1: never
    unsigned seed = 1;
};

class Simulator {
public:
    explicit Simulator(Config config = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    platform::Status start(int portNumber);
    void stop();
    std::string devicePath() const;
    const Config& config() const { return m_config; }

    std::uint64_t bytesReceived() const { return m_bytesReceived.load(); }
    std::vector<std::string> commands() const;  // ESC shows as "<ESC>"
    bool streaming() const { return m_streaming.load(); }
    bool zeroOn() const { return m_zeroOn.load(); }
    long recordsSent() const { return m_recordsSent.load(); }

    // The field the sensor reads at `seconds` after start, counts, zero applied.
    Vec3 reading(double seconds);
    std::string firmwareReply() const;

private:
    void run();
    void takeInput(double seconds);
    void hear(const char* buffer, std::size_t got, double seconds);
    void handle(const std::string& command, double seconds);
    void send(const std::string& text);
    bool lineSpeedMatches() const;
    std::int64_t nowMs() const;

    Config m_config;
    platform::VirtualPort m_line;
    sim_common::SimThread m_thread;
    std::chrono::steady_clock::time_point m_start;

    mutable std::mutex m_mutex;  // guards the state below
    std::vector<std::string> m_commands;
    std::mt19937 m_random;
    Vec3 m_zeroOffset{};

    std::string m_pendingCommand;
    bool m_writeEnabled = false;
    std::int64_t m_nextRecordAt = 0;
    std::atomic<bool> m_streaming{false};
    std::atomic<bool> m_zeroOn{false};
    std::atomic<std::uint64_t> m_bytesReceived{0};
    std::atomic<long> m_recordsSent{0};
};

const char* faultName(Fault fault);

}  // namespace mirrak_sim
