// The settings catalogue and model without a screen: conversions, the
// tenth-degree rule, loading a tab (with failed and timed-out reads),
// clearing, restoring, the dirty and paint rules, and the access levels.

#include <gtest/gtest.h>

#include <set>

#include "core/testing/link_fixture.h"
#include "tuning/settings/setting_values.h"
#include "tuning/settings/settings_model.h"

namespace vantor {
namespace {

using namespace tarsel;
using test::FakeControl;

// ---- conversions ------------------------------------------------------------------

TEST(SettingValues, EntriesConvertExactlyWithHalvesToEven)
{
    // One entry: the text typed, the scale factor, and the raw value expected or nothing when the
    // text is not a number.
    struct Case {
        const char* text;
        long factor;
        std::optional<long long> raw;
    };
    // Halves round to the even neighbour: "12.5" gives 12, "13.5" gives 14, "-2.5" gives -2.
    // Surrounding spaces, a leading point and exponents are accepted, while trailing letters, a
    // lone sign or point and two points are not. "0.0001" × 65536 is 6.5536, which rounds to 7.
    const Case cases[] = {
        {"2.5", 10, 25},          {"2.45", 10, 24},  // 24.5 exactly: even neighbour
        {"2.55", 10, 26},         {"12.5", 1, 12},    {"13.5", 1, 14},     {"-2.5", 1, -2},
        {"-180.1", 10, -1801},    {" 7 ", 1, 7},      {"1e3", 1, 1000},    {".5", 10, 5},
        {"0.99998", 65536, 65535}, {"1.0000", 65536, 65536}, {"0.0001", 65536, 7}, {"1.08", 16384, 17695},
        {"0.92", 16384, 15073},   {"0", 10, 0},       {"-0", 1, 0},
        {"", 1, std::nullopt},    {"-", 1, std::nullopt}, {"abc", 1, std::nullopt}, {"12abc", 1, std::nullopt},
        {".", 1, std::nullopt},   {"1.2.3", 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaledRaw(c.text, c.factor), c.raw) << '"' << c.text << "\" × " << c.factor;
    // Too large a number saturates at kHugeRaw, so it fails every range check instead of wrapping
    // into range.
    EXPECT_EQ(scaledRaw("1e40", 1), kHugeRaw) << "beyond every range, not wrapped around";
    EXPECT_EQ(scaledRaw("-99999999999999999999999999999999999", 10), -kHugeRaw);
}

TEST(SettingValues, RawValuesShowAsTheWindowShowsThem)
{
    // Tenths always show one decimal, and the sign is kept below 1 ("-0.5").
    EXPECT_EQ(formatTenths(25), "2.5");
    EXPECT_EQ(formatTenths(-5), "-0.5");
    EXPECT_EQ(formatTenths(0), "0.0");
    EXPECT_EQ(formatTenths(-1800), "-180.0");
    // The S factor takes the word unsigned: 65535 and -1 are the same bits.
    EXPECT_EQ(formatFraction(65535), "1.0000");
    EXPECT_EQ(formatFraction(-1), "1.0000");
    // -32768 taken unsigned is 32768, which is half of 65536.
    EXPECT_EQ(formatFraction(-32768), "0.5000");
    EXPECT_EQ(formatFraction(0), "0.0000");
    // 16384 is 1.000 and 17695 shows as 1.080, the ScaleAdjust row's maximum.
    EXPECT_EQ(formatScale(16384), "1.000");
    EXPECT_EQ(formatScale(17695), "1.080");
}

TEST(SettingValues, SlidersFollowTheirText)
{
    // The fraction slider works in ten-thousandths: "0.5" gives position 5000, and position 5000
    // gives "0.5000".
    EXPECT_EQ(fractionSliderValue("0.5"), 5000);
    EXPECT_EQ(fractionSliderText(5000), "0.5000");
    EXPECT_EQ(fractionSliderText(9999), "0.99998") << "the top of the slider writes 65535";
    EXPECT_EQ(fractionSliderValue("1.0000"), 9999);
    // The scale slider works in hundredths: "1.04" gives 104, and 92 gives "0.920".
    EXPECT_EQ(scaleSliderValue("1.04"), 104);
    EXPECT_EQ(scaleSliderText(92), "0.920");
    // The integer slider is clamped at 255, while values below that pass unchanged.
    EXPECT_EQ(integerSliderValue("300"), 255);
    EXPECT_EQ(integerSliderValue("17"), 17);
}

// ---- the catalogue -----------------------------------------------------------------

TEST(SettingsCatalogue, EveryRowHasItsTextsAndATab)
{
    // Collects parameter ids to catch two rows driving the same compass parameter.
    std::set<int> parameters;
    for (const SettingRow& row : settingRows()) {
        EXPECT_NE(row.label, TextId::None);
        EXPECT_NE(row.readError, TextId::None) << number(row.label);
        EXPECT_NE(row.writeError, TextId::None) << number(row.label);
        // A row has either a rate type or a parameter id, never both and never neither.
        EXPECT_TRUE(row.rateType.has_value() != (row.parameter >= 0)) << number(row.label);
        if (row.parameter >= 0) {
            EXPECT_TRUE(parameters.insert(row.parameter).second) << "parameter " << row.parameter << " twice";
        }
        // Only the raw range is checked; the degree limits are not.
        EXPECT_LE(row.min, row.max);
    }
    // 9 + 7 + 13 + 14 = 43 rows, which means every Setting is counted in exactly one tab.
    EXPECT_EQ(tabRows(TuneTab::General).size(), 9u);
    EXPECT_EQ(tabRows(TuneTab::Tilt).size(), 7u);
    EXPECT_EQ(tabRows(TuneTab::Magnetic).size(), 13u);
    EXPECT_EQ(tabRows(TuneTab::Serial).size(), 14u);
    EXPECT_EQ(tabRows(TuneTab::General).front().setting, Setting::Deviation);
    EXPECT_EQ(tabRows(TuneTab::Serial).back().setting, Setting::XdrMagT);
    EXPECT_EQ(settingRow(Setting::Baud).parameter, ID_cBaudIndex);
    // The row itself stores the degrees message; the mils message comes only from this function.
    EXPECT_EQ(angleUnitsWriteError(false), TextId::WriteMilsFailed);
}

// ---- the model on a scripted compass ---------------------------------------------------

class SettingsModelTest : public ::testing::Test, public test::LinkFixture {
protected:
    SettingsModelTest()
    {
        // Starts from the factory compass and overrides the values the tests expect to see.
        m_fakes.prepare = [](FakeControl& c) {
            test::factoryCompass(c);
            c.parameters[ID_iDeviation] = 25;
            c.parameters[ID_iVariation] = -123;
            c.parameters[ID_fLEDEnable] = 1;
            c.parameters[ID_wSLKnee] = 12;
            c.parameters[ID_wSLDiffGain] = 65535;
            c.parameters[ID_wSLResetLevel] = 200;
            c.parameters[ID_iPitchOffset] = -7;
            c.parameters[ID_wTiltScaleFactor] = 16384;
            c.parameters[ID_wMagHighAlarmLevel] = 500;
            c.parameters[ID_cBaudIndex] = 3;
            c.parameters[ID_cMagGainSetting] = 9;
            c.parameters[ID_fXDRhasRoll] = 1;
            c.rates[NMEA_HPR] = 300;
            c.rates[NMEA_CCD] = 77;  // no list entry has it
        };
        EXPECT_TRUE(connect());
        // Clears the boxes shown while connecting, so each test counts only its own.
        m_boxes.clear();
    }
    // Unit 0. Access level 3 sets both bits, so every Level1 and Level3 row can show.
    SettingsModel model(int level = 3) { return SettingsModel(m_link, m_messages, 0, level); }
    // Counts "Get <id>" entries in the fake compass's call log, so a test can tell how often a
    // parameter was read.
    int readsOf(int id)
    {
        int n = 0;
        for (const std::string& c : fake().calls)
            n += c == "Get " + std::to_string(id);
        return n;
    }
};

TEST_F(SettingsModelTest, GeneralTabShowsTheCompassValues)
{
    SettingsModel m = model();
    ASSERT_TRUE(m.load(TuneTab::General));
    // "2.5" from raw 25 shows that the factory compass meets the tenth-degree rule; -123 gives
    // "-12.3".
    EXPECT_EQ(m.value(Setting::Deviation), "2.5");
    EXPECT_EQ(m.value(Setting::Variation), "-12.3");
    EXPECT_EQ(m.value(Setting::Led), "1");
    // 10 is the factory compass's own value, since the fixture does not override it.
    EXPECT_EQ(m.value(Setting::StrobeAvgTime), "10");
    EXPECT_EQ(m.value(Setting::LFactor), "12");
    // 65535 is the top of the S factor's range and shows as "1.0000".
    EXPECT_EQ(m.value(Setting::SFactor), "1.0000");
    EXPECT_EQ(m.value(Setting::ResetLevel), "200");
    EXPECT_EQ(m.value(Setting::AngleUnits), "1") << "degrees";
    EXPECT_EQ(m.value(Setting::OperatingMode), "1") << "run";
    for (const SettingRow& row : tabRows(TuneTab::General)) {
        EXPECT_EQ(m.state(row.setting).loaded, m.value(row.setting)) << "the tag holds what was loaded";
        EXPECT_EQ(m.state(row.setting).paint, Paint::Normal);
        EXPECT_TRUE(m.state(row.setting).visible);
    }
    EXPECT_FALSE(m.dirtyTab(TuneTab::General));
    EXPECT_EQ(m.unitsText(), "Degrees");
    EXPECT_EQ(m_boxes.count(), 0u);
}

TEST_F(SettingsModelTest, TenthDegreeRuleNeedsDecimalDegreesAndTenths)
{
    SettingsModel m = model();
    struct Case {
        int radix, units;
        bool tenths;
        const char* shown;
        long long min, max;
    };
    // Only the first case has decimal radix, degrees and tenths together. The others show the raw
    // number with unscaled limits, and mils uses the ±3200 range.
    const Case cases[] = {
        {1, kAngleDegrees, true, "2.5", -1800, 1800},
        {0, kAngleDegrees, true, "25", -180, 180},
        {1, kAngleMils, true, "25", -3200, 3200},
        {1, kAngleDegrees, false, "25", -180, 180},
    };
    for (const Case& c : cases) {
        unit().radix = c.radix;
        unit().angleUnits = c.units;
        unit().anglesX10 = c.tenths;
        EXPECT_EQ(m.shown(Setting::Deviation, 25), c.shown);
        const EntryRange r = m.range(Setting::Deviation);
        EXPECT_EQ(r.min, c.min);
        EXPECT_EQ(r.max, c.max);
        EXPECT_EQ(r.maxText, c.units == kAngleMils ? "3200" : "180") << "the message names the limits before ×10";
    }
    unit().radix = 1;
    unit().angleUnits = kAngleDegrees;
    unit().anglesX10 = true;
    EXPECT_EQ(m.toRaw(Setting::Deviation, "2.5"), 25);
    // toRaw converts without checking; 1801 lies outside -1800..1800 and is refused later by
    // range.
    EXPECT_EQ(m.toRaw(Setting::Deviation, "180.1"), 1801) << "beyond 1800: refused by the range";
}

TEST_F(SettingsModelTest, FailedReadPaintsTheRowAndTheRestStillLoads)
{
    // An error reply, not a time-out: the load must go on and return true.
    fake().parameterResults[ID_iVariation] = {TUNE_ADR_BAD};
    SettingsModel m = model();
    m.state(Setting::Variation).value = "7";
    m.state(Setting::Variation).loaded = "7";
    EXPECT_TRUE(m.load(TuneTab::General)) << "an error reply is no silence";
    EXPECT_EQ(m.state(Setting::Variation).paint, Paint::ReadFailed);
    EXPECT_EQ(m.value(Setting::Variation), "7") << "keeps what it showed";
    EXPECT_EQ(m.value(Setting::Led), "1") << "the rows after it load";
    EXPECT_EQ(m.value(Setting::OperatingMode), "1");
    ASSERT_EQ(m_boxes.count(), 1u);
    // The box joins the row's read message with the reply's result text.
    EXPECT_EQ(m_boxes.last().text, "Error reading Variation angle\nError:  Bad Address");
}

TEST_F(SettingsModelTest, TimeOutEndsTheTabWithoutAskingTheRest)
{
    // Two time-outs answer both of the wrapper's attempts, which makes the LED read a silence.
    fake().parameterResults[ID_fLEDEnable] = {TUNE_TIMEOUT, TUNE_TIMEOUT};
    SettingsModel m = model();
    EXPECT_FALSE(m.load(TuneTab::General));
    EXPECT_EQ(readsOf(ID_fLEDEnable), 2) << "the wrapper asks twice";
    // ID_cSampleModeCount is the next row after the LED. Its single read comes from connecting,
    // which shows the load did not ask for it.
    EXPECT_EQ(readsOf(ID_cSampleModeCount), 1) << "asked once by the identity, not again";
    EXPECT_EQ(m.value(Setting::Deviation), "2.5");
    for (Setting s : {Setting::Led, Setting::StrobeAvgTime, Setting::SFactor, Setting::OperatingMode})
        EXPECT_EQ(m.state(s).paint, Paint::ReadFailed);
    EXPECT_EQ(m_boxes.count(), 1u) << "one time-out, one box";
}

TEST_F(SettingsModelTest, ListsSelectTheMatchingEntryOrKeepTheirSelection)
{
    SettingsModel m = model();
    // A selection preset before loading, which CCD's unmatched rate must leave untouched.
    m.state(Setting::RateCcd).value = "4";
    ASSERT_TRUE(m.load(TuneTab::Serial));
    EXPECT_EQ(m.value(Setting::Baud), "3") << "selector 3 is 9600, position 3";
    // 300 per minute is position 11 in the rate table, and HDG's "8" comes from the factory
    // compass's rate.
    EXPECT_EQ(m.value(Setting::RateHpr), "11") << "300 per minute";
    EXPECT_EQ(m.value(Setting::RateHdg), "8");
    EXPECT_EQ(m.value(Setting::RateCcd), "4") << "77 per minute has no entry: the selection stays";
    EXPECT_EQ(m.state(Setting::RateCcd).loaded, "4") << "the tag takes that selection";
    EXPECT_EQ(unit().rate(NmeaType::CCD), 77) << "the rate read is kept all the same";
    EXPECT_EQ(unit().rate(NmeaType::HPR), 300);
    EXPECT_EQ(m.value(Setting::XdrRoll), "1");
    EXPECT_EQ(m.value(Setting::XdrPitch), "0");
}

TEST_F(SettingsModelTest, MagneticTabFollowsFirmwareAndTheSeparateTcFlag)
{
    SettingsModel m = model();
    ASSERT_TRUE(m.load(TuneTab::Magnetic));
    // The fixture's unit starts on old firmware, so the list row shows the gain setting as
    // position "9".
    EXPECT_EQ(m.value(Setting::GainList), "9");
    EXPECT_TRUE(m.state(Setting::GainList).visible);
    EXPECT_FALSE(m.state(Setting::GainPot).visible);
    EXPECT_FALSE(m.state(Setting::MagTc).visible) << "separate TC reads 0";
    // The unused gain row is neither shown nor read.
    EXPECT_EQ(readsOf(ID_cMagGainPot), 0) << "old firmware has no gain pot row";

    // Switches the fake to new firmware with separate TC on. Both the gain row and the mag TC row
    // must swap on the reload.
    fake().parameters[ID_fUseTimeConstantM] = 1;
    fake().parameters[ID_cMagGainPot] = 140;
    unit().newFirmware = true;
    ASSERT_TRUE(m.load(TuneTab::Magnetic));
    EXPECT_TRUE(m.state(Setting::MagTc).visible);
    EXPECT_EQ(m.value(Setting::GainPot), "140");
    EXPECT_TRUE(m.state(Setting::GainPot).visible);
    EXPECT_FALSE(m.state(Setting::GainList).visible);
}

TEST_F(SettingsModelTest, AccessLevelsShowTheirRows)
{
    const std::set<Setting> level0Hidden{
        Setting::StrobeAvgTime, Setting::ScaleAdjust, Setting::MagX,     Setting::MagY,     Setting::MagZ,
        Setting::GainList,      Setting::Baud,        Setting::Led,      Setting::AngleUnits, Setting::ResetLevel,
        Setting::SeparateMagTc, Setting::ZRef,        Setting::MagUnits, Setting::AlwaysSetReset, Setting::XdrPitch,
        Setting::XdrRoll,       Setting::XdrMagX,     Setting::XdrMagY,  Setting::XdrMagZ,  Setting::XdrMagT,
        Setting::MagTc,         Setting::GainPot};
    const std::set<Setting> level3Only{Setting::Led,      Setting::AngleUnits, Setting::ResetLevel, Setting::SeparateMagTc,
                                       Setting::ZRef,     Setting::AlwaysSetReset, Setting::XdrPitch, Setting::XdrRoll,
                                       Setting::XdrMagX,  Setting::XdrMagY,    Setting::XdrMagZ,   Setting::XdrMagT};
    // Each level builds a fresh model and clears every tab, which applies visibility without
    // reading anything.
    for (int level : {0, 1, 3}) {
        SettingsModel m = model(level);
        for (int t = 0; t < kTuneTabCount; ++t)
            m.clear(static_cast<TuneTab>(t));
        for (const SettingRow& row : settingRows()) {
            // Level 0 shows only the All rows.
            bool expected = !level0Hidden.count(row.setting);
            // Level 1 adds every hidden row that is not Level3-only. MagTc stays hidden because
            // the separate-TC flag is off, and GainPot because the firmware is old.
            if (level == 1)
                expected = expected || (!level3Only.count(row.setting) && row.setting != Setting::MagTc &&
                                        row.setting != Setting::GainPot);
            if (level == 3)
                expected = row.setting != Setting::MagTc && row.setting != Setting::GainPot;
            EXPECT_EQ(m.state(row.setting).visible, expected)
                << "level " << level << ", row " << number(row.label) << " " << static_cast<int>(row.setting);
        }
    }
}

TEST_F(SettingsModelTest, ClearRestoreAndTheDirtyRules)
{
    SettingsModel m = model();
    ASSERT_TRUE(m.load(TuneTab::General));

    // The same number written differently: painted normal by the numeric comparison, yet dirty by
    // the text comparison.
    m.edit(Setting::LFactor, "12.0");
    EXPECT_EQ(m.state(Setting::LFactor).paint, Paint::Normal) << "the same number: normal colour";
    EXPECT_TRUE(m.dirtyTab(TuneTab::General)) << "but the text differs: Apply is offered";
    // An L factor of 0 both paints the row as changed and greys the two rows that depend on it.
    m.edit(Setting::LFactor, "0");
    EXPECT_EQ(m.state(Setting::LFactor).paint, Paint::Changed);
    EXPECT_TRUE(m.greyed(Setting::SFactor));
    EXPECT_TRUE(m.greyed(Setting::ResetLevel));
    m.edit(Setting::OperatingMode, "0");
    EXPECT_EQ(m.state(Setting::OperatingMode).paint, Paint::Changed);

    // Restore puts every tag back, which clears both the dirty state and the greying.
    m.restore(TuneTab::General);
    EXPECT_EQ(m.value(Setting::LFactor), "12");
    EXPECT_EQ(m.value(Setting::OperatingMode), "1");
    EXPECT_FALSE(m.dirtyTab(TuneTab::General));
    EXPECT_FALSE(m.greyed(Setting::SFactor));

    // Clear empties both the value and the tag of each row.
    m.clear(TuneTab::General);
    for (const SettingRow& row : tabRows(TuneTab::General)) {
        EXPECT_EQ(m.value(row.setting), "");
        EXPECT_EQ(m.state(row.setting).loaded, "");
    }
    // "0" against an empty tag counts as unchanged for a check box, while "1" does not.
    m.edit(Setting::Led, "0");
    EXPECT_FALSE(m.dirtyTab(TuneTab::General)) << "an empty check counts as off";
    m.edit(Setting::Led, "1");
    EXPECT_TRUE(m.dirtyTab(TuneTab::General));
}

TEST_F(SettingsModelTest, InvalidTabIsReported)
{
    SettingsModel m = model();
    // 4 is one past the last tab, so it gives false and one warning box.
    EXPECT_FALSE(m.showTabNumber(4, ShowMode::Load));
    ASSERT_EQ(m_boxes.count(), 1u);
    EXPECT_EQ(m_boxes.last().text, "Invalid Property tab\nTabIndex = 4");
}

}  // namespace
}  // namespace vantor
