// What the compass demo's views make of the Wendry's and the Corvane's lines.

#include <gtest/gtest.h>

#include "wendry/wendry_views.h"

using namespace wendry;

// A Wendry line splits on commas into three text readouts and their numbers, with roll negated for
// the indicator; a Corvane line carries the heading alone.
TEST(GaugesModel, ReadoutsShowTheReceivedText)
{
    GaugesModel wendry(Model::Wendry);
    const auto r = wendry.takeLine("64.50,-1.9,2.0\r\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data, "64.50,-1.9,2.0");
    EXPECT_EQ(r->heading, "64.50");
    EXPECT_EQ(r->pitch, "-1.9");
    EXPECT_EQ(r->roll, "2.0");
    EXPECT_EQ(r->headingDeg, 64.5);
    EXPECT_EQ(r->pitchDeg, -1.9);
    EXPECT_EQ(r->rollDeg, -2.0);  // the indicator counts roll the other way

    GaugesModel corvane(Model::Corvane);
    const auto c = corvane.takeLine("359.9\r\n");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->heading, "359.9");
    EXPECT_EQ(c->headingDeg, 359.9);
}

// Each case is refused and counted once: a wrong field count, no line end or no CR, an empty or
// garbled field, or two lines run together after a lost CR LF.
TEST(GaugesModel, LinesItCannotUseAreSkippedAndCounted)
{
    const struct {
        Model model;
        const char* line;
    } cases[] = {
        {Model::Wendry, "64.5,-1.9\r\n"},        // too few commas
        {Model::Wendry, "64.5\r\n"},
        {Model::Wendry, "\r\n"},                 // too short
        {Model::Wendry, "\n"},
        {Model::Wendry, "6?.5,-1.9,2.0\r\n"},    // garbled digit
        {Model::Wendry, "64.5,,2.0\r\n"},        // empty field
        {Model::Wendry, "64.5,-1.9,2.064.6,-1.8,1.9\r\n"},  // a lost CR LF
        {Model::Wendry, "64.5,-1.9,2.0\n"},      // no CR
        {Model::Corvane, "12.3,4\r\n"},          // a magnetometer line on the gauges
        {Model::Corvane, "\r\n"},
        {Model::Corvane, "35x.1\r\n"},
        {Model::Corvane, "64.564.6\r\n"},
    };
    for (const auto& c : cases) {
        // A fresh model for each case keeps the skip count at exactly one.
        GaugesModel model(c.model);
        EXPECT_FALSE(model.takeLine(c.line)) << c.line;
        EXPECT_EQ(model.skipped(), 1) << c.line;
    }
}

TEST(WendryCaptions, FollowTheModel)
{
    EXPECT_EQ(CaptionsFor(Model::Wendry).gauges, "Wendry Demonstration");
    EXPECT_EQ(CaptionsFor(Model::Corvane).text, "Corvane Text Output");
    EXPECT_EQ(CaptionsFor(Model::Corvane).graph, "Corvane Magnetometer Output");
    EXPECT_EQ(CaptionsFor(Model::Wendry).aboutFrame, "Kessom's Wendry Compass Demo");
    // Text format captions and confirmations depend on both the model and the option index.
    EXPECT_EQ(TextFormatCaption(Model::Wendry, 0), "HPR -  Heading, Pitch and Roll Data");
    EXPECT_EQ(TextFormatCaption(Model::Corvane, 1), "MAG - Magnetometer Data (X,Y)");
    EXPECT_EQ(FormatChangedText(Model::Corvane, 0), "Output changed to.. HEADING format.");
    EXPECT_EQ(FormatChangedText(Model::Wendry, 1), "Output changed to.. MAGNETOMETER format.");
}

// Each mode plots the fields its table says, from the lines of its format.
TEST(WendryChartModes, PlotTheirFields)
{
    // fed marks the channels that get a point, visible the channels shown, boxes the value box
    // texts. Worked values: the Corvane heading 7.26 shows as 7.3; the fourth magnetometer box is
    // the field's magnitude, sqrt(300² + 400² + 1200²) = 1300 for the Wendry and sqrt(300² + 400²)
    // = 500 for the Corvane, which has no third channel to show. In pitch-roll the first field is
    // not used and 5.55 shows as 5.5.
    const struct {
        GraphMode mode;
        Model model;
        const char* line;
        std::array<bool, 4> fed;
        std::array<bool, 4> visible;
        std::array<std::string, 4> boxes;
    } cases[] = {
        {GraphMode::Heading, Model::Wendry, "123.4,5.6,-7.8\r\n", {true, false, false, false},
         {true, false, false, false}, {"123.4", "", "", ""}},
        {GraphMode::Heading, Model::Corvane, "7.26\r\n", {true, false, false, false}, {true, false, false, false},
         {"7.3", "", "", ""}},
        {GraphMode::Magnetometer, Model::Wendry, "300,-400,1200\r\n", {true, true, true, true},
         {true, true, true, true}, {"300", "-400", "1200", "1300"}},
        {GraphMode::Magnetometer, Model::Corvane, "300,-400\r\n", {true, true, true, true},
         {true, true, false, true}, {"300", "-400", "", "500"}},
        {GraphMode::PitchRoll, Model::Wendry, "12.0,5.55,-7.8\r\n", {false, true, true, false},
         {false, true, true, false}, {"", "5.5", "-7.8", ""}},
    };
    for (const auto& c : cases) {
        demo_views::ChartModel model(ChartModeFor(c.mode, c.model));
        const auto pass = model.takeLine(c.line, 0);
        ASSERT_TRUE(pass) << c.line;
        EXPECT_EQ(pass->fed, c.fed) << c.line;
        EXPECT_EQ(pass->visible, c.visible) << c.line;
        EXPECT_EQ(pass->boxes, c.boxes) << c.line;
    }
}

// A mode refuses a line whose field count fits another mode or model, a field that is not a
// number, or a line with no line end.
TEST(WendryChartModes, RefuseLinesOfAnotherShape)
{
    const struct {
        GraphMode mode;
        Model model;
        const char* line;
    } cases[] = {
        {GraphMode::Heading, Model::Wendry, "123.4\r\n"},
        {GraphMode::Heading, Model::Corvane, "300,-400\r\n"},
        {GraphMode::Magnetometer, Model::Wendry, "300,-400\r\n"},
        {GraphMode::Magnetometer, Model::Corvane, "300,-400,1\r\n"},
        {GraphMode::Magnetometer, Model::Corvane, "300\r\n"},
        {GraphMode::PitchRoll, Model::Wendry, "12.0,x,1\r\n"},
        {GraphMode::Magnetometer, Model::Wendry, "300,-400,1200"},  // no line end
    };
    for (const auto& c : cases) {
        demo_views::ChartModel model(ChartModeFor(c.mode, c.model));
        EXPECT_FALSE(model.takeLine(c.line, 0)) << c.line;
        EXPECT_EQ(model.skipped(), 1) << c.line;
    }
}

// The chart setups differ by mode: heading is 0 to 360 in degrees with the zero control off and
// menu slot 9 blank; the Corvane magnetometer is ±5000 counts with no third channel or label;
// pitch-roll starts at -45, shows 60 in slot 9 and enables zero.
TEST(WendryChartModes, SetUps)
{
    const auto heading = ChartModeFor(GraphMode::Heading, Model::Wendry);
    EXPECT_EQ(heading.units, "Degrees");
    EXPECT_EQ(heading.upperMenu.captions[std::size_t(heading.upperMenu.checked)], "360");
    EXPECT_EQ(heading.lowerMenu.captions[std::size_t(heading.lowerMenu.checked)], "0");
    EXPECT_EQ(heading.upperMenu.captions[9], "");  // blank, hidden
    EXPECT_FALSE(heading.zeroEnabled);

    const auto field = ChartModeFor(GraphMode::Magnetometer, Model::Corvane);
    EXPECT_EQ(field.units, "Counts");
    EXPECT_EQ(field.lower, -5000);
    EXPECT_EQ(field.upper, 5000);
    EXPECT_EQ(field.upperMenu.captions[std::size_t(field.upperMenu.checked)], "5000");
    EXPECT_EQ(field.lowerMenu.captions[std::size_t(field.lowerMenu.checked)], "-5000");
    EXPECT_FALSE(field.view[2].available);
    EXPECT_EQ(field.labels[2], "");

    const auto tilt = ChartModeFor(GraphMode::PitchRoll, Model::Wendry);
    EXPECT_EQ(tilt.lower, -45);
    EXPECT_EQ(tilt.upperMenu.captions[9], "60");
    EXPECT_TRUE(tilt.zeroEnabled);
    // Pitch-roll sends "*t" when the view is entered but "*h" from its button, which matches the
    // program test: the Tilt format on re-entry, Heading after the mode is chosen inside the view.
    EXPECT_EQ(EnterCommand(GraphMode::PitchRoll), "*t");
    EXPECT_EQ(ButtonCommand(GraphMode::PitchRoll), "*h");
}
