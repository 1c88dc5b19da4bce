#pragma once
// The settings catalogue: every setting the four tabs of the tune window
// show, with the compass parameter behind it, how its raw value is shown and
// an entry is sent, the range of the value sent, the texts that name it and
// report its failures, and who may see it.
//
//   tab        rows
//   General    deviation, variation, LED, strobe averaging time, L factor,
//              S factor, reset level, degrees/mils, operating mode
//   Tilt       pitch and roll offsets, separate mag TC, TC1, alarm, warn,
//              scale adjust
//   Magnetic   X, Y, Z offsets, gain (text or list by firmware), Zref, the
//              four mag limits, mag TC, units, always set/reset
//   Serial     baud, the seven output rates, the six XDR contents
//
// The rows of a tab stand in the order in which its Apply visits them.
//
// The baud selector ID_cBaudIndex holds the rate's position in BaudTable:
// 0 = 1200, 1 = 2400, 2 = 4800, 3 = 9600, 4 = 19200 — the parameter's own
// description, the [Application] BaudIndex setting and the extended-settings
// window use the same coding, so the value read selects the list entry of
// that position and the chosen position is what is written.

#include <array>
#include <optional>
#include <span>

#include "core/link/sentence_types.h"
#include "core/texts/text_ids.h"

namespace vantor {

enum class TuneTab { General = 0, Tilt = 1, Magnetic = 2, Serial = 3 };
inline constexpr int kTuneTabCount = 4;

enum class Setting {
    // General
    Deviation,
    Variation,
    Led,
    StrobeAvgTime,
    LFactor,
    SFactor,
    ResetLevel,
    AngleUnits,
    OperatingMode,
    // Tilt
    PitchOffset,
    RollOffset,
    SeparateMagTc,
    TiltTc,
    TiltAlarm,
    TiltWarn,
    ScaleAdjust,
    // Magnetic
    MagX,
    MagY,
    MagZ,
    GainPot,   // firmware 700 and later: a number
    GainList,  // older firmware: a position in GainTable
    ZRef,
    MagHighAlarm,
    MagHighWarn,
    MagLowWarn,
    MagLowAlarm,
    MagTc,
    MagUnits,
    AlwaysSetReset,
    // Serial Output
    Baud,
    RateCcd,
    RateHdg,
    RateHdt,
    RateHpr,
    RateAscii,
    RateRcd,
    RateXdr,
    XdrPitch,
    XdrRoll,
    XdrMagX,
    XdrMagY,
    XdrMagZ,
    XdrMagT,
};
inline constexpr int kSettingCount = static_cast<int>(Setting::XdrMagT) + 1;

// The kind of control that shows a setting.
enum class Control {
    Text,      // a text box: the converted number
    Check,     // "1" checked, "0" not
    Options,   // a pair of option buttons: "1" the first (Degrees, Run), "0" the second
    GainList,  // a position in GainTable; the position is the gain setting
    BaudList,  // a position in BaudTable; the position is the baud selector
    RateList,  // a position in RateTable; the rate itself is read and written
};

// How an entry becomes the raw value (text boxes).
enum class Conversion {
    Integer,   // the number, rounded
    Angle,     // tenths of a degree under the tenth-degree rule, else the number
    Scale,     // × 16384, shown with three decimals
    Fraction,  // × 65536, shown with four decimals (the raw word taken unsigned)
};

// Who sees a setting: AccessLevel bit 1 shows the L1 rows, bit 2 the L3 rows.
enum class Access { All, Level1, Level3, WhileSeparateMagTc };

enum class Slider { None, Integer, Fraction, Scale };

struct SettingRow {
    Setting setting;
    TuneTab tab;
    TextId label;  // also names the setting in the tune log
    Control control;
    int parameter = -1;                  // eKvxID; -1 for the rates
    std::optional<NmeaType> rateType{};  // the rates
    TextId readError = TextId::None;
    TextId writeError = TextId::None;
    Conversion conversion = Conversion::Integer;
    long min = 0, max = 0;            // range of the value sent (mils for angles)
    long minDegrees = 0, maxDegrees = 0;  // angles in degrees
    Access access = Access::All;
    Slider slider = Slider::None;
};

// Every row, in Setting order (each tab's rows in their Apply order).
std::span<const SettingRow> settingRows();
const SettingRow& settingRow(Setting s);
// The rows of one tab, in Apply order.
std::span<const SettingRow> tabRows(TuneTab tab);

// The write message of the degrees/mils choice depends on the choice.
TextId angleUnitsWriteError(bool degrees);

// Visible at an access level (the mag TC row also needs the separate-TC flag).
bool visibleAt(const SettingRow& row, int accessLevel, bool separateMagTc);
// The gain row that a firmware shows.
Setting gainSetting(bool newFirmware);
// Whether a row belongs to what this compass shows (the other gain row does not).
bool inUse(const SettingRow& row, bool newFirmware);

}  // namespace vantor
