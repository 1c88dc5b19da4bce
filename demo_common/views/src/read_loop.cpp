/*
 * Splits received characters into lines at the terminator. It walks the prefix steps once and then
 * the cycle steps over and over, keeping or dropping each ended line as the awaited step says.
 */
#include "demo_views/read_loop.h"

namespace demo_views {

ReadLoop::ReadLoop(char terminator, std::vector<ReadStep> prefix, std::vector<ReadStep> cycle)
    : m_terminator(terminator), m_prefix(std::move(prefix)), m_cycle(std::move(cycle))
{
    // An empty cycle becomes one kept TextData step, so awaited() never takes a remainder by zero.
    if (m_cycle.empty())
        m_cycle.push_back({ReadPlace::TextData, true});
}

ReadLoop ReadLoop::gauges(char terminator)
{
    return {terminator,
            {{ReadPlace::GaugeFirstSkip, false}, {ReadPlace::GaugeSecondSkip, false}},
            {{ReadPlace::GaugeData, true}}};
}

ReadLoop ReadLoop::compass(char terminator)
{
    return {terminator, {{ReadPlace::GaugeFirstSkip, false}}, {{ReadPlace::GaugeData, true}}};
}

ReadLoop ReadLoop::graph(char terminator)
{
    return {terminator, {}, {{ReadPlace::GraphSkip, false}, {ReadPlace::GraphData, true}}};
}

ReadLoop ReadLoop::text(char terminator) { return {terminator, {}, {{ReadPlace::TextData, true}}}; }

void ReadLoop::restart()
{
    m_step = 0;
    m_line.clear();
    m_ended = 0;
    m_overlong = 0;
}

ReadStep ReadLoop::awaited() const
{
    return m_step < m_prefix.size() ? m_prefix[m_step] : m_cycle[(m_step - m_prefix.size()) % m_cycle.size()];
}

void ReadLoop::advance()
{
    // The gauges loop counts 0, 1, 2, 2, …, while the graph loop alternates 0, 1, 0, 1.
    ++m_step;
    // Stay inside the cycle so the count never runs away.
    if (m_step >= m_prefix.size() + m_cycle.size())
        m_step = m_prefix.size();
}

std::vector<std::string> ReadLoop::feed(std::string_view received)
{
    std::vector<std::string> kept;
    while (!received.empty()) {
        const auto end = received.find(m_terminator);
        const std::string_view piece = received.substr(0, end == std::string_view::npos ? received.size() : end + 1);
        received.remove_prefix(piece.size());
        const bool keep = awaited().keep;
        // A dropped step's characters are never stored, so only kept lines can grow past kMaxLine.
        if (keep)
            m_line.append(piece);
        // A piece without a terminator is held for the next feed: feeding "ab\ncd" to a text loop
        // returns "ab\n" and holds "cd".
        if (end == std::string_view::npos) {
            if (m_line.size() > kMaxLine) {
                m_overlong += static_cast<long>(m_line.size());
                m_line.clear();
            }
            break;
        }
        if (keep)
            kept.push_back(std::move(m_line));
        // Clearing after the move puts the moved-from string in a known empty state.
        m_line.clear();
        ++m_ended;
        advance();
    }
    return kept;
}

}  // namespace demo_views
