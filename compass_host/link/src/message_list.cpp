/*
 * Holds display lines in a fixed 50-slot ring starting at m_oldest; a full ring overwrites its
 * oldest line.
 */
#include "orbisk/message_list.h"

#include <utility>

namespace orbisk {

void MessageList::add(DisplayLine line)
{
    if (m_count < kCapacity) {
        m_lines[(m_oldest + m_count) % kCapacity] = std::move(line);
        ++m_count;
        return;
    }
    // When full, replacing slot m_oldest and then advancing it keeps the oldest-first order.
    m_lines[m_oldest] = std::move(line);
    m_oldest = (m_oldest + 1) % kCapacity;
}

void MessageList::clear()
{
    m_oldest = 0;
    m_count = 0;
}

const DisplayLine& MessageList::at(std::size_t i) const { return m_lines[(m_oldest + i) % kCapacity]; }

}  // namespace orbisk
