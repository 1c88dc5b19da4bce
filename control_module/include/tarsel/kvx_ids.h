/*
 * Describes each compass parameter in one constexpr table row: its ID, name, type letter, 16-bit
 * compass memory address and help text. kvxIdInfo finds a row by ID by indexing the table
 * directly, and kvxIdByName finds one by scanning names. isFlagRow and isAngleRow classify a row
 * by its type letter, and widenParamValue uses the letter to turn a raw 16-bit value into what a
 * host sees. Direct indexing is only correct because every row sits at the index equal to its ID,
 * which the static_assert at the end checks at compile time.
 */
#pragma once
// The compass parameters of eKvxID as hosts may describe them: each ID's
// name, the type letter of its row (how its value travels and widens), its
// compass memory address and the type library's help string. The control
// uses the same table.

#include <array>
#include <cstdint>
#include <string_view>

#include "tarsel/enums.h"

namespace tarsel {

// A row of kKvxIds. It is a plain aggregate so that the whole table can be built and searched in
// constant expressions.
struct KvxIdInfo {
    // Equals the row's index in kKvxIds. kvxIdInfo relies on this, and the static_assert below
    // enforces it.
    int id;
    // kvxIdByName compares against this text exactly, so a lookup must match its case and its
    // "ID_" prefix.
    const char* name;  // "ID_fRunStop"
    // A digit names a bit within the byte at `address`. For example, ID_fLEDEnable ('7', 0x0A0) is
    // the top bit of the same byte that ID_cConfigFlags ('B', 0x0A0) reads whole.
    char type;         // '0'…'7' flag bit, 'B' byte, 'W' unsigned word, 'I' signed word, 'S' signed angle, 'U' unsigned angle
    // Needs 16 bits because some addresses pass 0xFF (ID_iMagYZgain is 0x3FE). Several rows share
    // one address: the flag bits and the byte that holds them.
    std::uint16_t address;
    // Text for people only; no code in this header reads it.
    const char* help;
};

// clang-format off
inline constexpr std::array<KvxIdInfo, kKvxIdCount> kKvxIds{{
    {ID_fRunStop, "ID_fRunStop", '3', 0x0A0, "1 = RUN mode, 0 = SAMPLE mode"},
    {ID_fDecimalHex, "ID_fDecimalHex", '5', 0x0A0, "(P) 1 = decimal radix, 0 = hexadecimal"},
    {ID_fForceSetReset, "ID_fForceSetReset", '6', 0x0A0, "(P) 1 = force set-reset flipping each measurement cycle, 0 = timed basis"},
    {ID_fLEDEnable, "ID_fLEDEnable", '7', 0x0A0, "1 = LED flickers, 0 = LED off after startup"},
    {ID_fXDRhasPitch, "ID_fXDRhasPitch", '0', 0x0A1, "1 = include pitch, 0 = exclude pitch"},
    {ID_fXDRhasRoll, "ID_fXDRhasRoll", '1', 0x0A1, "1 = include roll, 0 = exclude roll"},
    {ID_fXDRhasMagX, "ID_fXDRhasMagX", '2', 0x0A1, "1 = include mag X, 0 = exclude mag X"},
    {ID_fXDRhasMagY, "ID_fXDRhasMagY", '3', 0x0A1, "1 = include mag Y, 0 = exclude mag Y"},
    {ID_fXDRhasMagZ, "ID_fXDRhasMagZ", '4', 0x0A1, "1 = include mag Z, 0 = exclude mag Z"},
    {ID_fXDRhasMagT, "ID_fXDRhasMagT", '5', 0x0A1, "1 = include mag T, 0 = exclude mag T"},
    {ID_fNoFreezePR, "ID_fNoFreezePR", '1', 0x242, "1 = don't freeze pitch and roll outputs when tilt for heading is frozen (ID_fFreezeTilt = 1)"},
    {ID_fUseTimeConstantM, "ID_fUseTimeConstantM", '2', 0x242, "(P) 1 = use separate tilt and magnetic time constants, 0 = use tilt time constant for magnetic signals"},
    {ID_fAnglesInDegrees, "ID_fAnglesInDegrees", '4', 0x0A0, "1 = angle units are tenth degrees, 0 = angle units mils"},
    {ID_cConfigFlags, "ID_cConfigFlags", 'B', 0x0A0, "Bits specify user configuration options"},
    {ID_cTiltTC, "ID_cTiltTC", 'B', 0x0A2, "Normalized time constant for tilt low-pass filters (0 = no filtering, 1 = 73 msec, 255 = 18.5 sec max)"},
    {ID_cMagTC, "ID_cMagTC", 'B', 0x0A3, "Normalized time constant for mag low-pass filters (0 = no filtering, 1 = 73 msec, 255 = 18.5 sec max)"},
    {ID_cBaudIndex, "ID_cBaudIndex", 'B', 0x0A4, "Compass baud rate selector:  1 = 2400, 2 = 4800, 3 = 9600, 4 = 19200"},
    {ID_cHDGrateIndex, "ID_cHDGrateIndex", 'B', 0x0AA, "HDG sentence automatic output rate selector: 0 = disable"},
    {ID_cHDTrateIndex, "ID_cHDTrateIndex", 'B', 0x0AB, "HDT sentence automatic output rate selector: 0 = disable"},
    {ID_cXDRrateIndex, "ID_cXDRrateIndex", 'B', 0x0AC, "XDR sentence automatic output rate selector: 0 = disable"},
    {ID_cHPRrateIndex, "ID_cHPRrateIndex", 'B', 0x0AD, "HPR sentence automatic output rate selector: 0 = disable"},
    {ID_cRCDrateIndex, "ID_cRCDrateIndex", 'B', 0x0AE, "RCD sentence automatic output rate selector: 0 = disable"},
    {ID_cCCDrateIndex, "ID_cCCDrateIndex", 'B', 0x0AF, "CCD sentence automatic output rate selector: 0 = disable"},
    {ID_cASCIIrateIndex, "ID_cASCIIrateIndex", 'B', 0x0B0, "ASCII sentence automatic output rate selector: 0 = disable"},
    {ID_cSampleModeCount, "ID_cSampleModeCount", 'B', 0x0A7, "Number of samples to average in SAMPLE mode at 13.75 samples per second, 0 not allowed"},
    {ID_cSampleIgnoreCount, "ID_cSampleIgnoreCount", 'B', 0x039, "Number of initial samples to discard in SAMPLE mode at 13.75 samples per second"},
    {ID_cSetResetCyclesToAvg, "ID_cSetResetCyclesToAvg", 'B', 0x03A, "Only used when ID_fForceSetReset = 0"},
    {ID_cSecBetweenSRCal, "ID_cSecBetweenSRCal", 'B', 0x0A9, "Only used when ID_fForceSetReset = 0"},
    {ID_wSLResetLevel, "ID_wSLResetLevel", 'B', 0x243, "When input difference to heading filter is greater than this angle (mils), reset tilt and mag low-pass filters"},
    {ID_cMagSample, "ID_cMagSample", 'B', 0x0A6, "Only used when ID_fForceSetReset = 0"},
    {ID_cMagGainSetting, "ID_cMagGainSetting", 'B', 0x0A8, "Index value for selected gain"},
    {ID_fUseROMdefaults, "ID_fUseROMdefaults", '1', 0x0A0, "(P) 1 = use default settings from ROM (same for all compasses), 0 = use EEPROM"},
    {ID_fInternalPitchRoll, "ID_fInternalPitchRoll", '6', 0x0A1, "(P) 1 = use tilt measurements from tilt sensor, 0 = use pitch and roll input angles"},
    {ID_fFreezeTilt, "ID_fFreezeTilt", '7', 0x2FE, "1 = freeze tilt measurements used for heading calculation at current values, 0 = use measured tilt values"},
    {ID_fResetTiltFilter, "ID_fResetTiltFilter", '2', 0x033, "1 = force tilt low-pass filters to initialize with next measurements - resets to 0 automatically"},
    {ID_fResetMagFilter, "ID_fResetMagFilter", '2', 0x033, "1 = force mag low-pass filters to initialize with next measurements - resets to 0 automatically"},
    {ID_fCalibrateMode, "ID_fCalibrateMode", '4', 0x033, "(P) 1 = operate in calibration mode (RUN mode, CCD data sent), 0 = operate in normal mode"},
    {ID_fSendTiltRef, "ID_fSendTiltRef", '7', 0x035, "1 = send extended tilt data in RCD sentence, 0 = send raw magnetic data in RCD sentence"},
    {ID_fForceReset, "ID_fForceReset", '6', 0x033, "1 = force microcontroller to reset - resets to 0 automatically"},
    {ID_iPitchInput, "ID_iPitchInput", 'S', 0x28C, "Pitch angle input (ignored when ID_fInternalPitchRoll = 1)"},
    {ID_iRollInput, "ID_iRollInput", 'S', 0x28E, "Roll angle input (ignored when ID_fInternalPitchRoll = 1)"},
    {ID_iDeviation, "ID_iDeviation", 'S', 0x0E2, "Signed deviation (+ = W) in selected angle units used when ID_fSingleDeviation = 1"},
    {ID_iVariation, "ID_iVariation", 'S', 0x0E4, "Signed variation (+ = W) in selected angle units"},
    {ID_wTiltAlarmMax, "ID_wTiltAlarmMax", 'U', 0x0E6, "Threshold in selected angle units above which pitch or roll measurement is blanked along with heading"},
    {ID_wTiltAlarmHigh, "ID_wTiltAlarmHigh", 'U', 0x0E8, "Threshold in selected angle units above which pitch or roll measurement is too high"},
    {ID_iPitchOffset, "ID_iPitchOffset", 'S', 0x24A, "Value (in mils) adjusts pitch output angle without affecting heading calculation"},
    {ID_iRollOffset, "ID_iRollOffset", 'S', 0x24C, "Value (in mils) adjusts roll output angle without affecting heading calculation"},
    {ID_wSLKnee, "ID_wSLKnee", 'B', 0x0B1, "Angle (in mils) specifies transition knee of non-linear heading filter.  0 = disable heading filter"},
    {ID_wSLDiffGain, "ID_wSLDiffGain", 'W', 0x0B2, "Specifies extent of smoothing in the heading filter:  0 = disable filter, 65535 = no smoothing"},
    {ID_wMagUnits, "ID_wMagUnits", 'W', 0x0B4, "Conversion factor used to adjust units on mag values in XDR:  set 16384*factor (8192 = 0.5)"},
    {ID_iMagXoffset, "ID_iMagXoffset", 'I', 0x0C4, "Hard iron offset along lengthwise axis of compass card"},
    {ID_iMagYoffset, "ID_iMagYoffset", 'I', 0x0C6, "Hard iron offset along lateral axis of compass card"},
    {ID_iMagZoffset, "ID_iMagZoffset", 'I', 0x0C8, "Hard iron offset along axis perpendicular to plane of compass card"},
    {ID_iMagVreference, "ID_iMagVreference", 'I', 0x3DA, "Saved vertical reference magnetic field strength"},
    {ID_wTiltScaleFactor, "ID_wTiltScaleFactor", 'I', 0x240, "Tilt gain used to compensate for scale factor change, set 16384*gain (8192 = 0.5)"},
    {ID_wTiltAoffset, "ID_wTiltAoffset", 'I', 0x0D2, "(P) Tilt sensor offset along lengthwise axis of compass card"},
    {ID_wTiltBoffset, "ID_wTiltBoffset", 'I', 0x0D4, "(P) Tilt sensor offset along lateral axis of compass card"},
    {ID_wBridgeReference, "ID_wBridgeReference", 'I', 0x0D0, "(P) Magnetometer bridge voltage measured during factory tilt calibration"},
    {ID_wBridgeMultiplier, "ID_wBridgeMultiplier", 'I', 0x23C, "(P) Gain for temperature compensation of tilt sensor"},
    {ID_wMagOffsetMax, "ID_wMagOffsetMax", 'I', 0x0BE, "(P) 8 cycle offset calibration sequence triggered if set-reset offset is above this threshold"},
    {ID_iMagXYgain, "ID_iMagXYgain", 'I', 0x0CC, "(P) Magnetometer alignment matrix element (row 1, col 2)"},
    {ID_iMagXZgain, "ID_iMagXZgain", 'I', 0x0CA, "(P) Magnetometer alignment matrix element (row 1, col 3)"},
    {ID_iMagYXgain, "ID_iMagYXgain", 'I', 0x0CE, "(P) Magnetometer alignment matrix element (row 2, col 1)"},
    {ID_iMagYgain, "ID_iMagYgain", 'I', 0x0C0, "(P) Magnetometer alignment matrix element (row 2, col 2)"},
    {ID_iMagYZgain, "ID_iMagYZgain", 'I', 0x3FE, "(P) Magnetometer alignment matrix element (row 2, col 3)"},
    {ID_iMagZXgain, "ID_iMagZXgain", 'I', 0x0D6, "(P) Magnetometer alignment matrix element (row 3, col 1)"},
    {ID_iMagZYgain, "ID_iMagZYgain", 'I', 0x0D8, "(P) Magnetometer alignment matrix element (row 3, col 2)"},
    {ID_iMagZgain, "ID_iMagZgain", 'I', 0x0C2, "(P) Magnetometer alignment matrix element (row 3, col 3)"},
    {ID_wUnitSerialNum, "ID_wUnitSerialNum", 'W', 0x23A, "(P) Serial number"},
    {ID_cTiltTableEntries, "ID_cTiltTableEntries", 'B', 0x323, "(P) Twice number of points in calibration table for tilt sensor"},
    {ID_cXDRcontentFlags, "ID_cXDRcontentFlags", 'B', 0x0A1, "Bits specify contents of XDR sentence"},
    {ID_iUserZoffset, "ID_iUserZoffset", 'I', 0x248, "Cumulative user Z offset records difference from factory offset"},
    {ID_wMagHighAlarmLevel, "ID_wMagHighAlarmLevel", 'W', 0x0B6, "Total magnetic field signal high alarm level"},
    {ID_wMagHighWarnLevel, "ID_wMagHighWarnLevel", 'W', 0x0B8, "Total magnetic field signal high warn level"},
    {ID_wMagLowWarnLevel, "ID_wMagLowWarnLevel", 'W', 0x0BA, "Total magnetic field signal low warn level"},
    {ID_wMagLowAlarmLevel, "ID_wMagLowAlarmLevel", 'W', 0x0BC, "Total magnetic field signal low alarm level"},
    {ID_cMagGainPot, "ID_cMagGainPot", 'B', 0x244, "Magnetometer gain for low mag units"},
    {ID_cMagDrivePot, "ID_cMagDrivePot", 'B', 0x220, "(P) Bridge drive for low mag units"},
    {ID_cMagTempMaxTC, "ID_cMagTempMaxTC", 'B', 0x245, "(P) Bridge smoothing for low mag units"},
    {ID_fReloadAnalog, "ID_fReloadAnalog", '7', 0x034, "(P) Required for factory setup"},
    {ID_cDacH, "ID_cDacH", 'B', 0x23E, "(P) Required for factory setup"},
}};
// clang-format on

// The row of an ID, or nullptr for an ID outside 0…80.
inline constexpr const KvxIdInfo* kvxIdInfo(long id)
{
    // Checks the range before indexing and casts to size_t only once the ID is known to be
    // non-negative. An ID of −1 or of kKvxIdCount gives nullptr instead of reading past either
    // end. The parameter is long so a host's 32-bit ID is checked without narrowing first.
    return id >= 0 && id < kKvxIdCount ? &kKvxIds[static_cast<std::size_t>(id)] : nullptr;
}

// The row of a name ("ID_cHDGrateIndex", compared exactly), or nullptr.
inline constexpr const KvxIdInfo* kvxIdByName(std::string_view name)
{
    // Scans rows linearly in table order and returns the first exact match. Because it is
    // constexpr, a name can also be resolved at compile time. Comparing a string_view with
    // row.name builds a view of the row's text, so the comparison is case-sensitive: "id_fRunStop"
    // finds nothing.
    for (const KvxIdInfo& row : kKvxIds)
        if (name == row.name)
            return &row;
    // Reached for any name no row carries, including an empty one.
    return nullptr;
}

// Digits sort below capital letters in ASCII, so the letter types 'B', 'W', 'I', 'S' and 'U' all
// fall outside '0'…'7' and report false.
inline constexpr bool isFlagRow(const KvxIdInfo& row) { return row.type >= '0' && row.type <= '7'; }
// 'S' and 'U' rows carry angles: tenths of a degree, or mils.
inline constexpr bool isAngleRow(const KvxIdInfo& row) { return row.type == 'S' || row.type == 'U'; }

// The value a host sees for a row's 16-bit value: zero-extended for 'W'
// rows, sign-extended for every other row.
inline constexpr std::int32_t widenParamValue(const KvxIdInfo& row, std::int16_t value)
{
    // For a 'W' row, the value is first reinterpreted as uint16_t and then widened: raw bits
    // 0xFFFF give 65535. Every other type widens the signed value as it is: the same bits give −1
    // for an 'I' or 'S' row, and 0x8000 gives −32768. For 'B' and 'U' rows the value also goes
    // through the signed path.
    return row.type == 'W' ? static_cast<std::int32_t>(static_cast<std::uint16_t>(value)) : static_cast<std::int32_t>(value);
}

namespace detail {
// Runs only at compile time through the static_assert below. It returns false as soon as any row's
// ID differs from its position.
inline constexpr bool kvxRowsInIdOrder()
{
    // Visits indices 0 to kKvxIdCount − 1, the same range that kvxIdInfo accepts.
    for (int i = 0; i < kKvxIdCount; ++i)
        if (kKvxIds[static_cast<std::size_t>(i)].id != i)
            return false;
    // Every row matched its index, so kvxIdInfo's direct indexing returns the right row for every
    // ID in range.
    return true;
}
}  // namespace detail
// Inserting, removing or reordering a row without keeping IDs and positions aligned stops the
// build here. Without this check, kvxIdInfo would silently return a neighbouring parameter's name,
// type or address.
static_assert(detail::kvxRowsInIdOrder(), "each row sits at the index of its ID");

}  // namespace tarsel
