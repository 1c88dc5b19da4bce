#pragma once
// The compass parameter table: each eKvxID bound to a type letter and a
// compass memory address. The rows are constant; the values read from and
// written to the compass live with the I/O object (ParamValues).

#include <array>
#include <atomic>
#include <cstdint>

#include "tarsel/enums.h"
#include "tarsel/kvx_ids.h"

namespace tarsel {

// The rows themselves are the public table of tarsel/kvx_ids.h.
using ParamInfo = KvxIdInfo;

// Row of an ID, or nullptr for an ID outside 0…80.
const ParamInfo* paramInfo(int id);
// Row of a name ("ID_cHDGrateIndex"), or nullptr.
const ParamInfo* paramByName(const char* name);
const std::array<ParamInfo, kKvxIdCount>& paramTable();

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
