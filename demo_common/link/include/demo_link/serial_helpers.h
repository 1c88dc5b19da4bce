#pragma once
// The demos' serial helpers: the wait routine, commands, reading everything,
// reading one line, and taking a line apart.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "demo_link/comm_port.h"
#include "demo_link/link_ui.h"
#include "platform/clock.h"
#include "platform/status.h"

namespace demo_link {

// Polls per line, and how long an empty poll waits for a character. A line
// that never comes is given up after about kLineLimit × kPollWait = 5 s
// (a little more, by the scheduler's wake-up slack).
inline constexpr int kLineLimit = 20000;
inline constexpr std::chrono::microseconds kPollWait{250};

inline constexpr char CR = '\r';
inline constexpr char LF = '\n';

// Lets `ms` milliseconds pass on `clock`, handing pending window events to the
// event loop at every step and sleeping briefly between steps.
void Delay(int ms, LinkUi& ui, const platform::Clock& clock = platform::Clock::system());

// How a sequence lets time pass. The real one is Delay on the system clock;
// tests put in one that need not wait for real.
class Waiter {
public:
    virtual ~Waiter() = default;
    virtual void delay(int ms) = 0;
};

class DelayWaiter final : public Waiter {
public:
    explicit DelayWaiter(LinkUi& ui, const platform::Clock& clock = platform::Clock::system())
        : m_ui(ui), m_clock(clock)
    {
    }
    void delay(int ms) override { Delay(ms, m_ui, m_clock); }

private:
    LinkUi& m_ui;
    const platform::Clock& m_clock;
};

// Writes the command text followed by CR LF.
platform::Status SendCommand(CommPort& port, std::string_view command);

// Everything received so far (read length 0 must be set); possibly empty.
platform::Status ReadAll(CommPort& port, std::string& out);

struct LineRead {
    std::string line;           // terminator included when it came
    bool limitRanOut = false;   // the poll limit passed before the terminator
    int polls = 0;
    platform::Status status;    // a port failure ends the read at once
    bool complete() const { return status.isOk() && !limitRanOut; }
};

// Reads one character per poll (read length 1 must be set) until the
// terminator or `limit` polls. A poll that finds nothing waits up to
// `pollWait` for a character to arrive.
LineRead ReadLine(CommPort& port, char terminator, int limit = kLineLimit,
                  std::chrono::microseconds pollWait = kPollWait);
// The same, keeping nothing of the line.
LineRead SkipLine(CommPort& port, char terminator, int limit = kLineLimit,
                  std::chrono::microseconds pollWait = kPollWait);

// Whether a reply counts as the compass answering.
bool IdentifyReply(std::string_view reply);

// A line less its last two characters (its CR LF); empty for shorter lines.
std::string_view DataPart(std::string_view line);

// The three comma-separated fields of a line's data part. A field whose
// comma is missing runs to the end of the data part, and the fields after it
// are empty; `count` tells how many fields the line really had (1 to 3), so
// a reader can drop lines with fewer than its format has.
struct Fields {
    std::array<std::string, 3> field;
    int count = 0;
    bool operator==(const Fields&) const = default;
};
Fields SplitFields(std::string_view line);

// Lenient number: blanks are skipped, a sign, digits, a decimal point and an
// exponent are read up to the first other character; nothing numeric gives 0.
double LenientNumber(std::string_view text);
// Strict number: the whole text (blanks around it allowed) must be a decimal number.
std::optional<double> StrictNumber(std::string_view text);

// The characters between the first "(" and the first ")" after it; nothing
// when either is missing.
std::optional<std::string> TextInParentheses(std::string_view line);

}  // namespace demo_link
