#pragma once
// The window's list of decoded lines: the last 50 messages shown, oldest
// first. A line added to a full list overwrites the oldest.

#include <array>
#include <cstddef>

#include "orbisk/message_text.h"

namespace orbisk {

class MessageList {
public:
    static constexpr std::size_t kCapacity = 50;

    void add(DisplayLine line);
    void clear();

    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    // Line `i` counted from the oldest kept (0) to the newest (size() - 1).
    const DisplayLine& at(std::size_t i) const;
    const DisplayLine& newest() const { return at(m_count - 1); }

private:
    std::array<DisplayLine, kCapacity> m_lines;
    std::size_t m_oldest = 0;
    std::size_t m_count = 0;
};

}  // namespace orbisk
