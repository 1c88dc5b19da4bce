#pragma once
// What the program knows about the compass it serves. One UnitSlot per unit
// (the tables are sized by [Calibrate] MaxUnitCount); only unit 0 is served.

#include <array>
#include <string>
#include <vector>

#include "core/config/fixed_tables.h"
#include "core/link/sentence_types.h"

namespace vantor {

inline constexpr int kAngleDegrees = 0;
inline constexpr int kAngleMils = 2;
inline constexpr int kModeStop = 0;  // strobe (sample) mode
inline constexpr int kModeRun = 1;   // continuous output
inline constexpr long kZReferenceCleared = 32767;

struct UnitState {
    std::string serialNumber;  // ID_wUnitSerialNum as decimal text
    bool connected = false;    // set by a successful identity query
    std::string idString;      // the firmware identity
    long firmwareRev = 0;
    bool newFirmware = false;  // firmwareRev >= 700
    bool anglesX10 = false;
    int operatingMode = 0;     // kModeRun / kModeStop
    int radix = 0;             // 1 decimal, 0 hexadecimal
    int angleUnits = 0;        // kAngleDegrees / kAngleMils
    long strobeAvgTime = 0;
    long strobeIgnoreCount = 0;
    std::array<long, 7> rates{};  // per type, in kRateOrder
    long zReference = kZReferenceCleared;

    long rate(NmeaType type) const { return rates[static_cast<std::size_t>(rateSlot(type))]; }
    void setRate(NmeaType type, long perMinute) { rates[static_cast<std::size_t>(rateSlot(type))] = perMinute; }
};

struct UnitSlot {
    int port = 0;
    int baudIndex = kDefaultBaudIndex;
    UnitState state;

    int baud() const { return baudForIndex(baudIndex).value_or(kBaudTable[kDefaultBaudIndex]); }
};

// The identity text shown for a compass: the version text without its first
// two characters, cut before its first "!". The control's "Rev 2.05
// SC11/20/01" shows as "v 2.05 SC11/20/01", as the program always showed it.
std::string identityFromVersion(const std::string& version);

}  // namespace vantor
