/*
 * Holds the compass's parameter table and the rules read from it: each row gives an id, name, type
 * character, memory address, a factory flag and a default value. Lookups index the table directly
 * by id, factoryRows turns the factory flags into a row set, and acceptedRange, ratePerMinute and
 * baudForIndex tell callers which values a row takes and what a rate or baud index stands for.
 * Rows must stay in id order with no gaps, since both findParam and factoryRows use a row's id as
 * its position.
 */
#include "tarsel_sim/parameters.h"

#include <array>

namespace tarsel_sim {

namespace {

// Defaults: decimal radix, tenths of a degree, RUN mode, HDG once a second
// and XDR (pitch, roll, X, Y, Z) every two seconds, no filtering, 19200 baud,
// no vertical reference. Angles in mils: 889 mils = 50.0°, 711 mils = 40.0°.
constexpr std::array<ParamRow, kParamCount> kRows {{
    {0, "ID_fRunStop", '3', 0x0A0, false, 1},
    {1, "ID_fDecimalHex", '5', 0x0A0, true, 1},
    {2, "ID_fForceSetReset", '6', 0x0A0, true, 0},
    {3, "ID_fLEDEnable", '7', 0x0A0, false, 1},
    {4, "ID_fXDRhasPitch", '0', 0x0A1, false, 1},
    {5, "ID_fXDRhasRoll", '1', 0x0A1, false, 1},
    {6, "ID_fXDRhasMagX", '2', 0x0A1, false, 1},
    {7, "ID_fXDRhasMagY", '3', 0x0A1, false, 1},
    {8, "ID_fXDRhasMagZ", '4', 0x0A1, false, 1},
    {9, "ID_fXDRhasMagT", '5', 0x0A1, false, 0},
    {10, "ID_fNoFreezePR", '1', 0x242, false, 0},
    {11, "ID_fUseTimeConstantM", '2', 0x242, true, 1},
    {12, "ID_fAnglesInDegrees", '4', 0x0A0, false, 1},
    {13, "ID_cConfigFlags", 'B', 0x0A0, false, 0xB8},
    {14, "ID_cTiltTC", 'B', 0x0A2, false, 0},
    {15, "ID_cMagTC", 'B', 0x0A3, false, 0},
    {16, "ID_cBaudIndex", 'B', 0x0A4, false, 4},
    {17, "ID_cHDGrateIndex", 'B', 0x0AA, false, 8},
    {18, "ID_cHDTrateIndex", 'B', 0x0AB, false, 0},
    {19, "ID_cXDRrateIndex", 'B', 0x0AC, false, 7},
    {20, "ID_cHPRrateIndex", 'B', 0x0AD, false, 0},
    {21, "ID_cRCDrateIndex", 'B', 0x0AE, false, 0},
    {22, "ID_cCCDrateIndex", 'B', 0x0AF, false, 0},
    {23, "ID_cASCIIrateIndex", 'B', 0x0B0, false, 0},
    {24, "ID_cSampleModeCount", 'B', 0x0A7, false, 10},
    {25, "ID_cSampleIgnoreCount", 'B', 0x039, false, 2},
    {26, "ID_cSetResetCyclesToAvg", 'B', 0x03A, false, 8},
    {27, "ID_cSecBetweenSRCal", 'B', 0x0A9, false, 30},
    {28, "ID_wSLResetLevel", 'B', 0x243, false, 0},
    {29, "ID_cMagSample", 'B', 0x0A6, false, 4},
    {30, "ID_cMagGainSetting", 'B', 0x0A8, false, 2},
    {31, "ID_fUseROMdefaults", '1', 0x0A0, true, 0},
    {32, "ID_fInternalPitchRoll", '6', 0x0A1, true, 1},
    {33, "ID_fFreezeTilt", '7', 0x2FE, false, 0},
    {34, "ID_fResetTiltFilter", '2', 0x033, false, 0},
    {35, "ID_fResetMagFilter", '2', 0x033, false, 0},
    {36, "ID_fCalibrateMode", '4', 0x033, true, 0},
    {37, "ID_fSendTiltRef", '7', 0x035, false, 0},
    {38, "ID_fForceReset", '6', 0x033, false, 0},
    {39, "ID_iPitchInput", 'S', 0x28C, false, 0},
    {40, "ID_iRollInput", 'S', 0x28E, false, 0},
    {41, "ID_iDeviation", 'S', 0x0E2, false, 0},
    {42, "ID_iVariation", 'S', 0x0E4, false, 0},
    {43, "ID_wTiltAlarmMax", 'U', 0x0E6, false, 889},
    {44, "ID_wTiltAlarmHigh", 'U', 0x0E8, false, 711},
    {45, "ID_iPitchOffset", 'S', 0x24A, false, 0},
    {46, "ID_iRollOffset", 'S', 0x24C, false, 0},
    {47, "ID_wSLKnee", 'B', 0x0B1, false, 0},
    {48, "ID_wSLDiffGain", 'W', 0x0B2, false, 65535},
    {49, "ID_wMagUnits", 'W', 0x0B4, false, 16384},
    {50, "ID_iMagXoffset", 'I', 0x0C4, false, 0},
    {51, "ID_iMagYoffset", 'I', 0x0C6, false, 0},
    {52, "ID_iMagZoffset", 'I', 0x0C8, false, 0},
    {53, "ID_iMagVreference", 'I', 0x3DA, false, kVreferenceNotSet},
    {54, "ID_wTiltScaleFactor", 'I', 0x240, false, 16384},
    {55, "ID_wTiltAoffset", 'I', 0x0D2, true, 0},
    {56, "ID_wTiltBoffset", 'I', 0x0D4, true, 0},
    {57, "ID_wBridgeReference", 'I', 0x0D0, true, 2500},
    {58, "ID_wBridgeMultiplier", 'I', 0x23C, true, 0},
    {59, "ID_wMagOffsetMax", 'I', 0x0BE, true, 400},
    {60, "ID_iMagXYgain", 'I', 0x0CC, true, 0},
    {61, "ID_iMagXZgain", 'I', 0x0CA, true, 0},
    {62, "ID_iMagYXgain", 'I', 0x0CE, true, 0},
    {63, "ID_iMagYgain", 'I', 0x0C0, true, 16384},
    {64, "ID_iMagYZgain", 'I', 0x3FE, true, 0},
    {65, "ID_iMagZXgain", 'I', 0x0D6, true, 0},
    {66, "ID_iMagZYgain", 'I', 0x0D8, true, 0},
    {67, "ID_iMagZgain", 'I', 0x0C2, true, 16384},
    {68, "ID_wUnitSerialNum", 'W', 0x23A, true, 1001},
    {69, "ID_cTiltTableEntries", 'B', 0x323, true, 18},
    {70, "ID_cXDRcontentFlags", 'B', 0x0A1, false, 0x5F},
    {71, "ID_iUserZoffset", 'I', 0x248, false, 0},
    {72, "ID_wMagHighAlarmLevel", 'W', 0x0B6, false, 20000},
    {73, "ID_wMagHighWarnLevel", 'W', 0x0B8, false, 15000},
    {74, "ID_wMagLowWarnLevel", 'W', 0x0BA, false, 6000},
    {75, "ID_wMagLowAlarmLevel", 'W', 0x0BC, false, 3000},
    {76, "ID_cMagGainPot", 'B', 0x244, false, 128},
    {77, "ID_cMagDrivePot", 'B', 0x220, true, 128},
    {78, "ID_cMagTempMaxTC", 'B', 0x245, true, 10},
    {79, "ID_fReloadAnalog", '7', 0x034, true, 0},
    {80, "ID_cDacH", 'B', 0x23E, true, 128},
}};

// Messages per minute for each rate index; index 0 gives 0, which intervalMs turns into a timer
// that never fires. The HDG default index 8 gives 60 per minute, once a second, and the XDR
// default 7 gives 30, every two seconds. After 1200 the values fall again, so a larger index is
// not always a faster rate.
constexpr std::array<int, kRateIndexCount> kRates {0,   1,   2,    3,   6,   12, 20, 30, 60, 120, 180, 300, 413,
                                                   600, 825, 1200, 206, 118, 59, 31, 15, 8,  4,   2,   1};

}  // namespace

std::span<const ParamRow> paramRows() { return kRows; }

ProtectedRows factoryRows()
{
    ProtectedRows rows;
    // Marks each row whose factory field is true, addressed by id: ID_cDacH (id 80) is set,
    // ID_cBaudIndex (id 16) is not.
    for (const ParamRow& row : kRows)
        rows.set(static_cast<std::size_t>(row.id), row.factory);
    return rows;
}

const ParamRow* findParam(int id)
{
    // Any id outside 0 to kParamCount−1 yields nullptr, so callers must check before
    // dereferencing; inside that range the row at position id has that id.
    if (id < 0 || id >= kParamCount)
        return nullptr;
    return &kRows[static_cast<std::size_t>(id)];
}

ValueRange acceptedRange(const ParamRow& row)
{
    // Rows with their own limits are checked first and only the rest fall back to limits by type,
    // so ID_cSampleModeCount gets 1-255 rather than the byte range 0-255.
    switch (row.id) {
    case ID_cHDGrateIndex:
    case ID_cHDTrateIndex:
    case ID_cXDRrateIndex:
    case ID_cHPRrateIndex:
    case ID_cRCDrateIndex:
    case ID_cCCDrateIndex:
    case ID_cASCIIrateIndex:
        // Any index with an entry in kRates, from 0 (off) to kRateIndexCount−1.
        return {0, kRateIndexCount - 1};
    case ID_cBaudIndex:
        // Exactly the indices baudForIndex maps, 2400 to 19200 baud; index 0, for which
        // baudForIndex returns 0, is refused.
        return {1, 4};
    case ID_cSampleModeCount:
        return {1, 255};
    case ID_iPitchInput:
    case ID_iRollInput:
        // In mils at 6400 to the turn, ±1600 is ±90°.
        return {-1600, 1600};
    default:
        break;
    }
    if (row.isFlag())
        return {0, 1};
    if (row.isByte())
        return {0, 255};
    // 'S' angles span ±3200 mils, half a turn either way; 'U' angles run 0-1600 mils, up to 90°,
    // which holds the default tilt levels 889 and 711.
    if (row.type == 'S')
        return {-3200, 3200};
    if (row.type == 'U')
        return {0, 1600};
    if (row.type == 'W')
        return {0, 65535};
    // Every other type is taken as a signed 16-bit word.
    return {-32768, 32767};
}

std::optional<int> ratePerMinute(int rateIndex)
{
    // An index outside the table gives nullopt; index 0 gives 0, not nullopt.
    if (rateIndex < 0 || rateIndex >= kRateIndexCount)
        return std::nullopt;
    return kRates[static_cast<std::size_t>(rateIndex)];
}

int baudForIndex(int baudIndex)
{
    // Any index other than 1-4 yields 0, meaning no baud rate.
    switch (baudIndex) {
    case 1:
        return 2400;
    case 2:
        return 4800;
    case 3:
        return 9600;
    case 4:
        return 19200;
    default:
        return 0;
    }
}

}  // namespace tarsel_sim
