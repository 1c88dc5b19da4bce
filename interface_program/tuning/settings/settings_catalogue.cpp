/*
 * Builds a constexpr table with one SettingRow for each Setting, using four small builders for the
 * common row shapes, and serves lookups over that table. A compile-time check proves two things:
 * each row sits at its Setting's index, and the tabs' rows form consecutive blocks. settingRow can
 * therefore index directly, and tabRows can cut one contiguous slice. The helpers at the end hold
 * the small rules the model applies to rows: the degrees/mils write message, visibility by access
 * bits, and which of the two gain rows a firmware uses.
 */
#include "tuning/settings/settings_catalogue.h"

#include <algorithm>
#include <array>

#include "tarsel/enums.h"

namespace vantor {

namespace {

using namespace tarsel;
using S = Setting;
using T = TuneTab;
using C = Control;
using V = Conversion;
using A = Access;

// A text-box row with the caller's conversion and raw range. The degree limits stay 0 because only
// angle rows read them, and the slider defaults to none.
constexpr SettingRow text(S s, T tab, TextId label, int parameter, TextId readError, TextId writeError, V conversion,
                          long min, long max, A access, Slider slider = Slider::None)
{
    return {s, tab, label, C::Text, parameter, {}, readError, writeError, conversion, min, max, 0, 0, access, slider};
}

constexpr SettingRow angle(S s, T tab, TextId label, int parameter, TextId readError, TextId writeError, long mils,
                           long degrees, long minMils = 0, long minDegrees = 0, bool signedRange = true)
{
    return {s,    tab,  label, C::Text, parameter, {}, readError, writeError, V::Angle, signedRange ? -mils : minMils,
            mils, signedRange ? -degrees : minDegrees, degrees, A::All, Slider::None};
}

// An on/off row whose raw range is 0..1. The caller picks Check or Options, which decides how the
// model shows the value.
constexpr SettingRow flag(S s, T tab, TextId label, C control, int parameter, TextId readError, TextId writeError,
                          A access)
{
    return {s, tab, label, control, parameter, {}, readError, writeError, V::Integer, 0, 1, 0, 0, access, Slider::None};
}

constexpr SettingRow rate(S s, TextId label, NmeaType type, TextId readError, TextId writeError)
{
    // Rate rows carry parameter -1 and a rateType. The model's loadRow branches on rateType to
    // call readRate instead of readParameter, and the catalogue test requires exactly one of the
    // two to be set.
    return {s, T::Serial, label, C::RateList, -1, type, readError, writeError, V::Integer, 0, 1200, 0, 0, A::All,
            Slider::None};
}

// clang-format off
constexpr std::array<SettingRow, kSettingCount> kRows{{
    // ---- General
    angle(S::Deviation, T::General, TextId::DeviationLabel, ID_iDeviation, TextId::ReadDeviationFailed, TextId::WriteDeviationFailed, 3200, 180),
    angle(S::Variation, T::General, TextId::VariationLabel, ID_iVariation, TextId::ReadVariationFailed, TextId::WriteVariationFailed, 3200, 180),
    flag(S::Led, T::General, TextId::LedLabel, C::Check, ID_fLEDEnable, TextId::ReadLedFailed, TextId::WriteLedFailed, A::Level3),
    text(S::StrobeAvgTime, T::General, TextId::StrobeTimeLabel, ID_cSampleModeCount, TextId::ReadAvgTimeFailed, TextId::WriteAvgTimeFailed, V::Integer, 0, 255, A::Level1, Slider::Integer),
    text(S::LFactor, T::General, TextId::LFactorLabel, ID_wSLKnee, TextId::ReadLFactorFailed, TextId::WriteLFactorFailed, V::Integer, 0, 255, A::All),
    text(S::SFactor, T::General, TextId::SFactorLabel, ID_wSLDiffGain, TextId::ReadSFactorFailed, TextId::WriteSFactorFailed, V::Fraction, 7, 65535, A::All, Slider::Fraction),
    text(S::ResetLevel, T::General, TextId::ResetLevelLabel, ID_wSLResetLevel, TextId::ReadResetLevelFailed, TextId::WriteResetLevelFailed, V::Integer, 0, 65535, A::Level3),
    flag(S::AngleUnits, T::General, TextId::AngleUnitsLabel, C::Options, ID_fAnglesInDegrees, TextId::ReadAngleUnitsFailed, TextId::WriteDegreesFailed, A::Level3),
    flag(S::OperatingMode, T::General, TextId::OutputMode, C::Options, ID_fRunStop, TextId::ReadModeFailed, TextId::WriteModeFailed, A::All),
    // ---- Tilt
    angle(S::PitchOffset, T::Tilt, TextId::PitchOffsetLabel, ID_iPitchOffset, TextId::ReadPitchOffsetFailed, TextId::WritePitchOffsetFailed, 533, 30),
    angle(S::RollOffset, T::Tilt, TextId::RollOffsetLabel, ID_iRollOffset, TextId::ReadRollOffsetFailed, TextId::WriteRollOffsetFailed, 533, 30),
    flag(S::SeparateMagTc, T::Tilt, TextId::SeparateMagTcLabel, C::Check, ID_fUseTimeConstantM, TextId::ReadSeparateTcFailed, TextId::WriteSeparateTcFailed, A::Level3),
    text(S::TiltTc, T::Tilt, TextId::TiltTcLabel, ID_cTiltTC, TextId::ReadTiltTcFailed, TextId::WriteTiltTcFailed, V::Integer, 0, 255, A::All, Slider::Integer),
    angle(S::TiltAlarm, T::Tilt, TextId::TiltAlarmLabel, ID_wTiltAlarmMax, TextId::ReadTiltAlarmFailed, TextId::WriteTiltAlarmFailed, 800, 45, 0, 0, false),
    angle(S::TiltWarn, T::Tilt, TextId::TiltWarnLabel, ID_wTiltAlarmHigh, TextId::ReadTiltWarnFailed, TextId::WriteTiltWarnFailed, 800, 45, 0, 0, false),
    text(S::ScaleAdjust, T::Tilt, TextId::ScaleAdjustLabel, ID_wTiltScaleFactor, TextId::ReadScaleFailed, TextId::WriteScaleFailed, V::Scale, 15073, 17695, A::Level1, Slider::Scale),
    // ---- Magnetic
    text(S::MagX, T::Magnetic, TextId::MagXLabel, ID_iMagXoffset, TextId::ReadXOffsetFailed, TextId::WriteXOffsetFailed, V::Integer, -5000, 5000, A::Level1),
    text(S::MagY, T::Magnetic, TextId::MagYLabel, ID_iMagYoffset, TextId::ReadYOffsetFailed, TextId::WriteYOffsetFailed, V::Integer, -5000, 5000, A::Level1),
    text(S::MagZ, T::Magnetic, TextId::MagZLabel, ID_iMagZoffset, TextId::ReadZOffsetFailed, TextId::WriteZOffsetFailed, V::Integer, -5000, 5000, A::Level1),
    text(S::GainPot, T::Magnetic, TextId::GainLabel, ID_cMagGainPot, TextId::ReadGainFailed, TextId::WriteGainFailed, V::Integer, 0, 255, A::Level1),
    {S::GainList, T::Magnetic, TextId::GainLabel, C::GainList, ID_cMagGainSetting, {}, TextId::ReadGainFailed, TextId::WriteGainFailed, V::Integer, 0, 25, 0, 0, A::Level1, Slider::None},
    text(S::ZRef, T::Magnetic, TextId::ZRefLabel, ID_iMagVreference, TextId::ReadZReferenceFailed, TextId::WriteZReferenceFailed, V::Integer, -10000, 32767, A::Level3),
    text(S::MagHighAlarm, T::Magnetic, TextId::MagHighAlarmLabel, ID_wMagHighAlarmLevel, TextId::ReadMagHighAlarmFailed, TextId::WriteMagHighAlarmFailed, V::Integer, 0, 32767, A::All),
    text(S::MagHighWarn, T::Magnetic, TextId::MagHighWarnLabel, ID_wMagHighWarnLevel, TextId::ReadMagHighWarnFailed, TextId::WriteMagHighWarnFailed, V::Integer, 0, 32767, A::All),
    text(S::MagLowWarn, T::Magnetic, TextId::MagLowWarnLabel, ID_wMagLowWarnLevel, TextId::ReadMagLowWarnFailed, TextId::WriteMagLowWarnFailed, V::Integer, 0, 32767, A::All),
    text(S::MagLowAlarm, T::Magnetic, TextId::MagLowAlarmLabel, ID_wMagLowAlarmLevel, TextId::ReadMagLowAlarmFailed, TextId::WriteMagLowAlarmFailed, V::Integer, 0, 32767, A::All),
    text(S::MagTc, T::Magnetic, TextId::MagTcLabel, ID_cMagTC, TextId::ReadMagTcFailed, TextId::WriteMagTcFailed, V::Integer, 0, 255, A::WhileSeparateMagTc, Slider::Integer),
    text(S::MagUnits, T::Magnetic, TextId::MagUnitsLabel, ID_wMagUnits, TextId::ReadMagUnitsFailed, TextId::WriteMagUnitsFailed, V::Integer, 0, 32767, A::Level1),
    flag(S::AlwaysSetReset, T::Magnetic, TextId::AlwaysSetResetLabel, C::Check, ID_fForceSetReset, TextId::ReadSetResetFailed, TextId::WriteSetResetFailed, A::Level3),
    // ---- Serial Output
    {S::Baud, T::Serial, TextId::BaudLabel, C::BaudList, ID_cBaudIndex, {}, TextId::ReadBaudFailed, TextId::WriteBaudFailed, V::Integer, 0, 4, 0, 0, A::Level1, Slider::None},
    rate(S::RateCcd, TextId::RateCcdLabel, NmeaType::CCD, TextId::ReadCcdRateFailed, TextId::WriteCcdRateFailed),
    rate(S::RateHdg, TextId::RateHdgLabel, NmeaType::HDG, TextId::ReadHdgRateFailed, TextId::WriteHdgRateFailed),
    rate(S::RateHdt, TextId::RateHdtLabel, NmeaType::HDT, TextId::ReadHdtRateFailed, TextId::WriteHdtRateFailed),
    rate(S::RateHpr, TextId::RateHprLabel, NmeaType::HPR, TextId::ReadHprRateFailed, TextId::WriteHprRateFailed),
    rate(S::RateAscii, TextId::RateAsciiLabel, NmeaType::ASCII, TextId::ReadAsciiRateFailed, TextId::WriteAsciiRateFailed),
    rate(S::RateRcd, TextId::RateRcdLabel, NmeaType::RCD, TextId::ReadRcdRateFailed, TextId::WriteRcdRateFailed),
    rate(S::RateXdr, TextId::RateXdrLabel, NmeaType::XDR, TextId::ReadXdrRateFailed, TextId::WriteXdrRateFailed),
    flag(S::XdrPitch, T::Serial, TextId::XdrPitchLabel, C::Check, ID_fXDRhasPitch, TextId::ReadXdrPitchFailed, TextId::WriteXdrPitchFailed, A::Level3),
    flag(S::XdrRoll, T::Serial, TextId::XdrRollLabel, C::Check, ID_fXDRhasRoll, TextId::ReadXdrRollFailed, TextId::WriteXdrRollFailed, A::Level3),
    flag(S::XdrMagX, T::Serial, TextId::XdrMagXLabel, C::Check, ID_fXDRhasMagX, TextId::ReadXdrMagXFailed, TextId::WriteXdrMagXFailed, A::Level3),
    flag(S::XdrMagY, T::Serial, TextId::XdrMagYLabel, C::Check, ID_fXDRhasMagY, TextId::ReadXdrMagYFailed, TextId::WriteXdrMagYFailed, A::Level3),
    flag(S::XdrMagZ, T::Serial, TextId::XdrMagZLabel, C::Check, ID_fXDRhasMagZ, TextId::ReadXdrMagZFailed, TextId::WriteXdrMagZFailed, A::Level3),
    flag(S::XdrMagT, T::Serial, TextId::XdrMagTLabel, C::Check, ID_fXDRhasMagT, TextId::ReadXdrMagTFailed, TextId::WriteXdrMagTFailed, A::Level3),
}};
// clang-format on

constexpr bool rowsInSettingOrder()
{
    // First rule: row i must hold Setting i, so a Setting cast to an index reaches its own row.
    for (int i = 0; i < kSettingCount; ++i)
        if (static_cast<int>(kRows[static_cast<std::size_t>(i)].setting) != i)
            return false;
    // Second rule: the tab never goes down from one row to the next, so each tab's rows are one
    // unbroken run.
    for (int i = 1; i < kSettingCount; ++i)
        if (kRows[static_cast<std::size_t>(i)].tab < kRows[static_cast<std::size_t>(i - 1)].tab)
            return false;
    return true;
}
// Reordering the Setting enum or the table without the other, or splitting a tab, fails the build
// here rather than at run time.
static_assert(rowsInSettingOrder(), "each row at its Setting, the tabs one after the other");

}  // namespace

std::span<const SettingRow> settingRows()
{
    // The whole array in Setting order, which is also each tab's Apply order.
    return kRows;
}

const SettingRow& settingRow(Setting s)
{
    // Direct index with no bounds check. It is correct only because of the static_assert above and
    // only for a value inside the Setting enum.
    return kRows[static_cast<std::size_t>(s)];
}

std::span<const SettingRow> tabRows(TuneTab tab)
{
    // The first row of the tab. If no row has this tab, first is end and the span below is empty.
    const auto first = std::find_if(kRows.begin(), kRows.end(), [tab](const SettingRow& r) { return r.tab == tab; });
    // The search for the end starts at first. Since a tab's rows are contiguous, the first row of
    // another tab ends the slice.
    const auto last = std::find_if(first, kRows.end(), [tab](const SettingRow& r) { return r.tab != tab; });
    return {first, last};
}

TextId angleUnitsWriteError(bool degrees)
{
    // Only the degrees/mils row has two write messages. The catalogue row stores the degrees one,
    // and this chooses by the value being written.
    return degrees ? TextId::WriteDegreesFailed : TextId::WriteMilsFailed;
}

bool visibleAt(const SettingRow& row, int accessLevel, bool separateMagTc)
{
    // accessLevel is a bit mask. Level1 rows need value 1 and Level3 rows need value 2. For
    // example, level 3 shows both, level 1 only the Level1 rows, and level 0 neither. All rows
    // always show, and the mag TC row follows the separate-TC flag whatever the level.
    switch (row.access) {
    case Access::All: return true;
    case Access::Level1: return (accessLevel & 1) != 0;
    case Access::Level3: return (accessLevel & 2) != 0;
    case Access::WhileSeparateMagTc: return separateMagTc;
    }
    // Reached only by a value outside the Access enum, which is then hidden.
    return false;
}

Setting gainSetting(bool newFirmware)
{
    // Newer firmware takes the gain as a plain number (GainPot); older firmware takes a list
    // position (GainList).
    return newFirmware ? Setting::GainPot : Setting::GainList;
}

bool inUse(const SettingRow& row, bool newFirmware)
{
    // Only the two gain rows are filtered. Exactly one of them is in use for a given firmware
    // flag, and every other row always is.
    if (row.setting == Setting::GainPot || row.setting == Setting::GainList)
        return row.setting == gainSetting(newFirmware);
    return true;
}

}  // namespace vantor
