#pragma once
// The compass parameter table: each eKvxID bound to a type letter and a
// compass memory address. The rows are constant; the values read from and
// written to the compass live with the I/O object (ParamValues).

#include <array>
#include <atomic>
#include <cstdint>

#include "tarsel/enums.h"

namespace tarsel {

struct ParamInfo {
    int id;
    const char* name;  // "ID_fRunStop"
    char type;         // '0'…'7' flag bit, 'B' byte, 'W' unsigned word, 'I' signed word, 'S' signed angle, 'U' unsigned angle
    std::uint16_t address;
    const char* help;
};

// Row of an ID, or nullptr for an ID outside 0…80.
const ParamInfo* paramInfo(int id);
// Row of a name ("ID_cHDGrateIndex"), or nullptr.
const ParamInfo* paramByName(const char* name);
const std::array<ParamInfo, kKvxIdCount>& paramTable();

inline bool isFlagRow(const ParamInfo& row) { return row.type >= '0' && row.type <= '7'; }
// 'S' and 'U' rows carry angles, written with a decimal point in tenths mode.
inline bool isAngleRow(const ParamInfo& row) { return row.type == 'S' || row.type == 'U'; }

// The long a host sees for a row's 16-bit value: zero-extended for 'W' rows,
// sign-extended for every other row.
inline long widenParamValue(const ParamInfo& row, std::int16_t value)
{
    return row.type == 'W' ? static_cast<long>(static_cast<std::uint16_t>(value)) : static_cast<long>(value);
}

// Per I/O object: the value last read from the compass (only a successful
// query reply sets it) and the value a write request sends. Written by one
// thread at a time through the request handshake; atomics keep a late reply
// from racing with the next request.
class ParamValues {
public:
    std::int16_t current(int id) const { return m_current[index(id)].load(std::memory_order_relaxed); }
    void setCurrent(int id, std::int16_t v) { m_current[index(id)].store(v, std::memory_order_relaxed); }
    std::int16_t toWrite(int id) const { return m_toWrite[index(id)].load(std::memory_order_relaxed); }
    void setToWrite(int id, std::int16_t v) { m_toWrite[index(id)].store(v, std::memory_order_relaxed); }

private:
    static std::size_t index(int id) { return id >= 0 && id < kKvxIdCount ? static_cast<std::size_t>(id) : 0; }
    std::array<std::atomic<std::int16_t>, kKvxIdCount> m_current{};
    std::array<std::atomic<std::int16_t>, kKvxIdCount> m_toWrite{};
};

}  // namespace tarsel
