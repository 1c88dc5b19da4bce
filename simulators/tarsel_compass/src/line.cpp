/*
 * Cuts host input into lines with a small state machine whose partial line, in-line flag and
 * overrun flag persist across feed calls, so a line may arrive in pieces over several calls; clear
 * drops that state. garble is separate and stateless: it turns outgoing bytes into high-bit noise
 * whose length follows the baud ratio.
 */
#include "line.h"

#include <cmath>

namespace tarsel_sim {

bool LineAssembler::feed(std::string_view bytes, std::vector<std::string>& lines)
{
    bool overrun = false;
    for (char c : bytes) {
        if (c == '$' || c == '#') {
            m_line.assign(1, c);
            m_inLine = true;
            m_overrun = false;
        } else if (c == '\r' || c == '\n') {
            // A terminator outside a line or after an overrun emits nothing, so in a CR LF pair
            // the LF adds no empty line.
            if (m_inLine && !m_overrun)
                lines.push_back(m_line);
            m_line.clear();
            m_inLine = false;
            m_overrun = false;
        } else if (m_inLine && !m_overrun) {
            // The 97th byte sets the overrun, and the line stays dropped until the next '$', '#'
            // or terminator; the return value only says an overrun happened somewhere in this
            // call.
            if (m_line.size() >= kMaxLine) {
                m_overrun = true;
                overrun = true;
                m_line.clear();
            } else {
                m_line.push_back(c);
            }
        }
    }
    return overrun;
}

void LineAssembler::clear()
{
    m_line.clear();
    m_inLine = false;
    m_overrun = false;
}

std::string garble(std::string_view bytes, int senderBaud, int receiverBaud)
{
    if (senderBaud <= 0 || receiverBaud <= 0)
        return {};
    const double ratio = static_cast<double>(receiverBaud) / senderBaud;
    std::string out;
    if (ratio >= 1.0) {
        // Example: sender 4800 and receiver 9600 give ratio 2, so each input byte becomes two
        // garbage bytes.
        const auto each = static_cast<std::size_t>(std::lround(ratio));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            for (std::size_t k = 0; k < each; ++k)
                out.push_back(static_cast<char>(0x80 | ((static_cast<unsigned char>(bytes[i]) * 37 + k * 11) & 0x7F)));
    } else {
        // Example: sender 19200 and receiver 4800 give ratio 0.25, so only every 4th input byte
        // yields one garbage byte.
        const auto every = static_cast<std::size_t>(std::lround(1.0 / ratio));
        for (std::size_t i = 0; i < bytes.size(); i += every)
            out.push_back(static_cast<char>(0x80 | ((static_cast<unsigned char>(bytes[i]) * 53 + 7) & 0x7F)));
    }
    return out;
}

}  // namespace tarsel_sim
