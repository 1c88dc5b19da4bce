#pragma once
// The Wendry and Corvane compasses on a virtual serial line.
//
// Protocol (commands end with CR, LF or both; exact lower case):
//   *h  heading output: "heading,pitch,roll" (Wendry) or "heading" (Corvane)
//   *m  magnetometer output: raw counts "x,y,z" (Wendry) or "x,y" (Corvane)
//   *t  tilt output (Wendry only): "tilt,pitch,roll", tilt being the angle
//       between the compass's vertical and the true vertical
//   *w  keeps the current output format over the next restart
//   *r  restarts: output stops, and after the boot time the identification
//       text comes (first line "Kessom <model> … (<firmware>)"), then
//       continuous output starts in the kept format
//   *s  toggles continuous output
//   *l  *u  level / upright orientation (Corvane only): kept, then a restart
//   *p  *o  zero pitch / roll (Wendry only): the present reading becomes 0
// Output lines end with CR LF, numbers with one decimal (counts as integers).
// Commands that arrive while the compass boots are lost. A line speed other
// than the compass's own garbles both directions, as on a real wire.
//
// Threading: the simulator runs its own thread between start() and stop();
// the queries may be called from any thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/virtual_port.h"
#include "sim_common/sim_thread.h"
#include "wendry_sim/physics.h"

namespace wendry_sim {

enum class Model { Wendry, Corvane };
enum class OutputFormat { Heading, Magnetometer, Tilt };

enum class Fault {
    None,
    Silent,       // takes commands in, never answers
    Garbage,      // everything it sends is noise
    NoModelName,  // the identification names no model
    BadLines,     // one data line in four damaged as line noise would: a
                  // character garbled, the line cut short, or its CR LF lost
};

// A data line (CR LF included) damaged the `kind`-th way (0 to 2): its first
// digit garbled, cut before its first comma (a one-field line loses its
// field), or its CR LF lost so that it runs into the next line.
std::string DamageLine(const std::string& line, int kind);

struct Config {
    Model model = Model::Wendry;
    std::string firmware;        // empty: the model's own ("2.13" or "1.07")
    int baud = 19200;
    double rateHz = 0;           // lines per second; 0: the model's own (10 or 5)
    int bootMs = 1200;           // from "*r" to the identification text
    Motion motion;
    FieldModel field;
    Mounting mounting = Mounting::Level;
    double pitchBias = 0.8;      // degrees of tilt-sensor error until zeroed
    double rollBias = -0.5;
    Fault fault = Fault::None;
    std::string idText;          // replaces the identification's first line when set
    long stallAfter = -1;        // data lines, then the compass goes quiet; -1: never
    unsigned seed = 1;
};

struct ReceivedCommand {
    std::string text;
    std::int64_t atMs = 0;  // since start()
    bool operator==(const ReceivedCommand&) const = default;
};

class Simulator {
public:
    explicit Simulator(Config config = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Creates the virtual line, registered as `portNumber` (0: unregistered),
    // and starts the compass, powered up and not sending.
    platform::Status start(int portNumber);
    void stop();

    std::string devicePath() const;
    const Config& config() const { return m_config; }

    // What it has been sent, every byte counted even when not understood.
    std::uint64_t bytesReceived() const { return m_bytesReceived.load(); }
    std::vector<ReceivedCommand> commands() const;
    // A restart is under way (between "*r", "*l" or "*u" and the identification).
    bool booting() const { return m_booting.load(); }
    bool outputOn() const { return m_outputOn.load(); }
    long linesSent() const { return m_linesSent.load(); }
    long restarts() const { return m_restarts.load(); }
    OutputFormat format() const;
    Mounting orientationSetting() const;
    double pitchZero() const;
    double rollZero() const;

    // The identification text a restart sends, CR LF after each line.
    std::string identification() const;
    // One data line in the current format at `seconds` after start, CR LF included.
    std::string dataLine(double seconds);

private:
    void run();
    void takeInput(std::int64_t nowMs);
    void handle(const std::string& command, std::int64_t nowMs);
    void beginRestart(std::int64_t nowMs);
    void send(const std::string& text);
    bool lineSpeedMatches() const;
    double period() const;
    std::int64_t nowMs() const;

    Config m_config;
    platform::VirtualPort m_line;
    sim_common::SimThread m_thread;
    std::chrono::steady_clock::time_point m_start;

    mutable std::mutex m_mutex;  // guards the state below
    OutputFormat m_format = OutputFormat::Heading;
    OutputFormat m_keptFormat = OutputFormat::Heading;
    CompassState m_state;
    std::vector<ReceivedCommand> m_commands;
    std::mt19937 m_random;

    std::string m_pendingCommand;
    std::int64_t m_bootDoneAt = 0;
    std::int64_t m_nextLineAt = 0;
    std::atomic<bool> m_booting{false};
    std::atomic<bool> m_outputOn{false};
    std::atomic<std::uint64_t> m_bytesReceived{0};
    std::atomic<long> m_linesSent{0};
    std::atomic<long> m_restarts{0};
};

const char* modelName(Model model);
const char* faultName(Fault fault);

}  // namespace wendry_sim
