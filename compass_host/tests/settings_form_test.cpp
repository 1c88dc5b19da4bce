// The number parser, the rate/interval conversion and the editing rules of
// the fields that "Initializations" and "Start-Up Defaults" share.

#include "model/settings_form.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/number_entry.h"
#include "orbisk/module_message.h"

using namespace orbisk;

// Leading whitespace, an empty field and a lone "-" are accepted, the last two as 0. A "-" may be
// followed by "+", but not the other way round. Trailing spaces, exponents, commas and hex are
// refused. Digits past the eighth decimal are dropped: "1.123456789" must read within 1e-9 of
// 1.12345678.
TEST(NumberParser, AcceptsWhatTheFieldsTakeAndRefusesTheRest)
{
    const std::pair<const char*, double> good[] = {
        {"", 0},        {"0", 0},      {"12", 12},         {"-3.5", -3.5},     {"  7", 7},
        {"+4", 4},      {"-+4", -4},   {".25", 0.25},      {"5.", 5},          {"-", 0},
        {"\t-1.5", -1.5}, {"1.123456789", 1.12345678}, {"179.99", 179.99},
    };
    for (const auto& [text, value] : good) {
        const auto parsed = parseNumber(text);
        ASSERT_TRUE(parsed) << '"' << text << '"';
        EXPECT_NEAR(*parsed, value, 1e-9) << '"' << text << '"';
        // "-" and "" must give plain zero, not a negative zero.
        EXPECT_FALSE(std::signbit(*parsed) && *parsed == 0) << '"' << text << "\" gives -0";
    }
    for (const char* bad : {"abc", "1e3", "1,5", "3-", "+-4", "1.2.3", "12 ", "--1", "0x10"})
        EXPECT_FALSE(parseNumber(bad)) << '"' << bad << '"';
}

// The interval is 1000 divided by the rate, in 5 ms steps: 7 Hz is 142.9 ms and becomes 145, 3 Hz
// is 333.3 ms and becomes 335. Rates above 50 Hz hold at 20 ms, rates down to 0.003 Hz hold at
// 20000 ms, while 0.002 Hz and 0 give 0, which is off.
TEST(RateConversion, TypedRatesBecomeIntervalsInStepsOfFiveMs)
{
    const std::pair<double, int> cases[] = {
        {7, 145}, {50, 20}, {100, 20}, {0.002, 0}, {0, 0}, {0.003, 20000}, {0.05, 20000}, {1, 1000}, {10, 100},
        {3, 335},
    };
    for (const auto& [hz, ms] : cases)
        EXPECT_EQ(rateToInterval(hz), ms) << hz;
    // Rates are shown with two decimals: 145 ms gives 1000/145 = 6.897, shown "6.90", and 0 ms
    // shows "0.00".
    EXPECT_EQ(rateTextForTypedInterval(145), "6.90");
    EXPECT_EQ(rateTextForTypedInterval(0), "0.00");
    EXPECT_EQ(rateTextForModuleInterval(100), "10.00");
    // A module interval of 2 shows as off, yet 10 shows 50.00 and 143 shows the same text as 145.
    EXPECT_EQ(rateTextForModuleInterval(2), "0.00");
    EXPECT_EQ(rateTextForModuleInterval(0), "0.00");
    EXPECT_EQ(rateTextForModuleInterval(10), "50.00");  // below 20 ms counts as 20
    EXPECT_EQ(rateTextForModuleInterval(143), "6.90");
}

// boxes is declared before form so that it is built first; form is given boxes when it is built
// and records every message box it raises there.
class Form : public ::testing::Test {
protected:
    // Declination 3.5, azimuth 10, roll -2, pitch 1.5 and a 100 ms interval, which is 10 Hz.
    void SetUp() override { form.fill({3.5, 10, -2, 1.5, 100}); }
    ScriptedMessages boxes;
    SettingsForm form{boxes};
};

TEST_F(Form, FillShowsTheValuesWithoutLoading)
{
    EXPECT_EQ(form.text(Field::Declination), "3.5");
    EXPECT_EQ(form.eastWest(), SettingsForm::East::East);
    EXPECT_EQ(form.text(Field::Azimuth), "10.0");
    EXPECT_EQ(form.text(Field::Roll), "-2.0");
    EXPECT_EQ(form.text(Field::Pitch), "1.5");
    EXPECT_EQ(form.text(Field::Rate), "10.00");
    // Filling only shows values; no field's "Load" box is set by it.
    for (Field f : kAllFields)
        EXPECT_FALSE(form.load(f));
    // The declination shows its size with one decimal and its sign as East or West, so -7.25 shows
    // "7.2" with West.
    form.fill({-7.25, 0, 0, 0, 0});
    EXPECT_EQ(form.text(Field::Declination), "7.2");
    EXPECT_EQ(form.eastWest(), SettingsForm::East::West);
    EXPECT_EQ(form.text(Field::Rate), "0.00");
}

// -3.5 typed shows 3.5 with "W" and is sent as -637 counts.
TEST_F(Form, ADeclinationTypedNegativeTurnsWest)
{
    // Accepted text returns true and sets that field's "Load" box; the text shown is tidied only
    // when the field is left.
    ASSERT_TRUE(form.edited(Field::Declination, "-3.5"));
    EXPECT_TRUE(form.load(Field::Declination));
    form.focusLeft(Field::Declination);
    EXPECT_EQ(form.text(Field::Declination), "3.5");
    EXPECT_EQ(form.eastWest(), SettingsForm::East::West);
    EXPECT_DOUBLE_EQ(form.values().declination, -3.5);
    EXPECT_EQ(degreesToSignedCounts(form.values().declination), -637);

    // Typed without a sign while "W" is chosen, it stays west.
    ASSERT_TRUE(form.edited(Field::Declination, "4"));
    form.focusLeft(Field::Declination);
    EXPECT_DOUBLE_EQ(form.values().declination, -4);
    // A leading '+' chooses east.
    ASSERT_TRUE(form.edited(Field::Declination, "+4"));
    form.focusLeft(Field::Declination);
    EXPECT_EQ(form.eastWest(), SettingsForm::East::East);
    EXPECT_DOUBLE_EQ(form.values().declination, 4);
}

// Choosing West while East was shown makes the stored declination negative and sets "Load", with
// the text still showing the size only.
TEST_F(Form, EastAndWestFlipTheSignAndLoad)
{
    form.westClicked();
    EXPECT_EQ(form.eastWest(), SettingsForm::East::West);
    EXPECT_DOUBLE_EQ(form.values().declination, -3.5);
    EXPECT_TRUE(form.load(Field::Declination));
    EXPECT_EQ(form.text(Field::Declination), "3.5");
    form.westClicked();  // already west: stays negative
    EXPECT_DOUBLE_EQ(form.values().declination, -3.5);
    form.eastClicked();
    EXPECT_DOUBLE_EQ(form.values().declination, 3.5);
    // Unchecking "Load" restores the value the dialog opened with.
    form.westClicked();
    form.loadClicked(Field::Declination, false);
    EXPECT_FALSE(form.load(Field::Declination));
    EXPECT_DOUBLE_EQ(form.values().declination, 3.5);
    EXPECT_EQ(form.eastWest(), SettingsForm::East::East);
}

TEST_F(Form, BadTextRefusesAndKeepsTheLoadBoxAsItWas)
{
    // Refused text returns false, raises one error box and leaves "Load" as it was, here still
    // clear.
    EXPECT_FALSE(form.edited(Field::Pitch, "1x"));
    EXPECT_FALSE(form.load(Field::Pitch));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, "Tsk, Tsk!");
    EXPECT_EQ(boxes.last().text, "Numbers only, please.");
    EXPECT_EQ(boxes.last().icon, MessageIcon::Error);

    EXPECT_TRUE(form.edited(Field::Pitch, "12.5"));
    EXPECT_TRUE(form.load(Field::Pitch));
    EXPECT_DOUBLE_EQ(form.values().pitchOffset, 12.5);
    // Unchecking "Load" puts back both the text and the value that fill gave.
    form.loadClicked(Field::Pitch, false);
    EXPECT_EQ(form.text(Field::Pitch), "1.5");
    EXPECT_DOUBLE_EQ(form.values().pitchOffset, 1.5);
}

TEST_F(Form, RateIsConvertedWhenLeftAndNegativeRatesAreRefused)
{
    // A negative rate gets its own box and does not set "Load".
    EXPECT_FALSE(form.edited(Field::Rate, "-2"));
    EXPECT_EQ(boxes.last().title, "Huh!?");
    EXPECT_EQ(boxes.last().text, "Negative frequency?");
    EXPECT_FALSE(form.load(Field::Rate));

    ASSERT_TRUE(form.edited(Field::Rate, "7"));
    EXPECT_TRUE(form.load(Field::Rate));
    // 7 Hz becomes 145 ms when the field is left, and the text is rewritten from 145 ms as "6.90".
    form.focusLeft(Field::Rate);
    EXPECT_EQ(form.values().intervalMs, 145);
    EXPECT_EQ(form.text(Field::Rate), "6.90");

    // Text the parser refused is forgotten when the field is left.
    EXPECT_FALSE(form.edited(Field::Rate, "fast"));
    form.focusLeft(Field::Rate);
    EXPECT_EQ(form.text(Field::Rate), "6.90");
    EXPECT_EQ(form.values().intervalMs, 145);

    // A rate of 0 sets the interval to 0, which shows "0.00".
    ASSERT_TRUE(form.edited(Field::Rate, "0"));
    form.focusLeft(Field::Rate);
    EXPECT_EQ(form.values().intervalMs, 0);
    EXPECT_EQ(form.text(Field::Rate), "0.00");
}

TEST_F(Form, OkChecksTheLoadedAnglesAndWaitsForTheDeclinationToBeLeft)
{
    // checkForOk writes the field that must take the focus back into this variable.
    Field focus = Field::Rate;
    ASSERT_TRUE(form.edited(Field::Roll, "180"));
    // Roll 180 is out of range and refused, and the focus moves to Roll; -179.9 then passes.
    EXPECT_EQ(form.checkForOk(std::nullopt, focus), SettingsForm::OkCheck::Refused);
    EXPECT_EQ(focus, Field::Roll);
    EXPECT_EQ(boxes.last().title, "Please Do Better");
    EXPECT_EQ(boxes.last().text, "Should be +/-180, please.");
    ASSERT_TRUE(form.edited(Field::Roll, "-179.9"));
    EXPECT_EQ(form.checkForOk(std::nullopt, focus), SettingsForm::OkCheck::Proceed);

    // An angle out of range whose "Load" box is clear does not count.
    form.fill({500, 0, 0, 0, 0});
    EXPECT_EQ(form.checkForOk(std::nullopt, focus), SettingsForm::OkCheck::Proceed);

    ASSERT_TRUE(form.edited(Field::Declination, "-3.5"));
    // While the declination field is being edited, Ok is ignored until it is left and its sign is
    // settled; after focusLeft the same check proceeds.
    EXPECT_EQ(form.checkForOk(Field::Declination, focus), SettingsForm::OkCheck::Ignore);
    form.focusLeft(Field::Declination);
    EXPECT_EQ(form.checkForOk(Field::Pitch, focus), SettingsForm::OkCheck::Proceed);

    // Enter in the rate field takes the rate just typed.
    ASSERT_TRUE(form.edited(Field::Rate, "50"));
    // Ok from the rate field converts the pending text first, so 50 Hz is already 20 ms when
    // values() is read.
    EXPECT_EQ(form.checkForOk(Field::Rate, focus), SettingsForm::OkCheck::Proceed);
    EXPECT_EQ(form.values().intervalMs, 20);
}
