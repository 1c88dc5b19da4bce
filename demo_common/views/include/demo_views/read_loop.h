#pragma once
// What a view's read loop does with each line the sensor sends: which lines
// it drops, which it keeps, and which message it shows when the line it
// awaits does not come.
//
//   gauges:  drop, drop, then keep every line
//   graph:   drop one, keep one, and so on (every second line is plotted)
//   text:    keep every line
//
// The loop is fed whatever characters arrived and hands back the kept
// lines, terminator included. It keeps no more than kMaxLine characters of
// a line that never ends (noise at a wrong line speed).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "demo_link/read_places.h"

namespace demo_views {

using demo_link::ReadPlace;

struct ReadStep {
    ReadPlace place;
    bool keep = true;
};

class ReadLoop {
public:
    static constexpr std::size_t kMaxLine = 4096;

    ReadLoop(char terminator, std::vector<ReadStep> prefix, std::vector<ReadStep> cycle);

    static ReadLoop gauges(char terminator);       // two lines dropped first
    static ReadLoop compass(char terminator);      // one line dropped first
    static ReadLoop graph(char terminator);        // every second line
    static ReadLoop text(char terminator);         // every line

    // Back to the first step, with nothing of a line held.
    void restart();
    std::vector<std::string> feed(std::string_view received);

    // The step whose line is awaited now.
    ReadStep awaited() const;
    demo_link::Message timeoutMessage() const { return demo_link::TimeoutMessage(awaited().place); }
    char terminator() const { return m_terminator; }
    // Lines ended since the last restart, dropped or kept.
    long linesEnded() const { return m_ended; }
    // Characters thrown away because a line grew past kMaxLine.
    long overlongDropped() const { return m_overlong; }

private:
    void advance();

    char m_terminator;
    std::vector<ReadStep> m_prefix;
    std::vector<ReadStep> m_cycle;
    std::size_t m_step = 0;  // into prefix, then prefix.size() + cycle index
    std::string m_line;
    long m_ended = 0;
    long m_overlong = 0;
};

}  // namespace demo_views
