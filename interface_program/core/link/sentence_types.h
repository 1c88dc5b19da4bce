#pragma once
// The compass's sentence types under their three numberings: the control's
// own type numbers (eNmeaType), the bits the program keeps sets of types in,
// and the order of the per-type rate table of UnitState.

#include <array>
#include <optional>

namespace vantor {

// The control's numbering (HDG 0 … RCD 6).
enum class NmeaType { HDG = 0, HDT = 1, XDR = 2, HPR = 3, CCD = 4, ASCII = 5, RCD = 6 };

// One bit per type, for sets of types.
enum TypeBit : int { kBitCCD = 1, kBitHDG = 2, kBitHDT = 4, kBitHPR = 8, kBitAscii = 16, kBitRCD = 32, kBitXDR = 64 };
inline constexpr int kAllTypeBits = 127;

// The order of UnitState::rates and of every loop over types "in the order
// CCD, HDG, HDT, HPR, Ascii, RCD, XDR".
inline constexpr std::array<NmeaType, 7> kRateOrder{NmeaType::CCD,   NmeaType::HDG, NmeaType::HDT, NmeaType::HPR,
                                                    NmeaType::ASCII, NmeaType::RCD, NmeaType::XDR};

constexpr int typeBit(NmeaType type)
{
    switch (type) {
    case NmeaType::HDG: return kBitHDG;
    case NmeaType::HDT: return kBitHDT;
    case NmeaType::XDR: return kBitXDR;
    case NmeaType::HPR: return kBitHPR;
    case NmeaType::CCD: return kBitCCD;
    case NmeaType::ASCII: return kBitAscii;
    case NmeaType::RCD: return kBitRCD;
    }
    return 0;
}

constexpr std::optional<NmeaType> typeForBit(int bit)
{
    for (NmeaType t : kRateOrder)
        if (typeBit(t) == bit)
            return t;
    return std::nullopt;
}

// Position of a type in UnitState::rates.
constexpr int rateSlot(NmeaType type)
{
    for (int i = 0; i < static_cast<int>(kRateOrder.size()); ++i)
        if (kRateOrder[static_cast<std::size_t>(i)] == type)
            return i;
    return -1;
}

}  // namespace vantor
