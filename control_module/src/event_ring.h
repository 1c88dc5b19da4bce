#pragma once
// The values of each unsolicited sentence, captured when its notification is
// posted, for the host's thread to deliver in order.
//
// A burst (two sentences of one type in one read: a USB adapter delivering
// in batches, a stalled reader) posts two notifications; by the time the
// host handles them, the latest values are the newer sentence's. So each
// posted sentence's values go into this ring as well, and the host takes
// them out oldest first: every sentence arrives once, in order. The ring is
// allocated with its owner and never grows: no allocation per sentence.
// When the host falls more than its capacity behind, the oldest values go
// (and are counted).
//
// Threading: none of its own; the owner's lock guards it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarsel {

template <typename T, std::size_t N>
class EventRing {
public:
    void push(const T& value)
    {
        if (m_count == N) {
            m_head = (m_head + 1) % N;
            --m_count;
            ++m_overwritten;
        }
        m_items[(m_head + m_count) % N] = value;
        ++m_count;
    }
    bool pop(T& out)
    {
        if (m_count == 0)
            return false;
        out = m_items[m_head];
        m_head = (m_head + 1) % N;
        --m_count;
        return true;
    }
    std::size_t size() const { return m_count; }
    std::uint32_t overwritten() const { return m_overwritten; }

private:
    std::array<T, N> m_items{};
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    std::uint32_t m_overwritten = 0;
};

}  // namespace tarsel
