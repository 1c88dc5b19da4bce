// The options window's rules without its widgets: the checks of OK and
// Apply in their order, what saving writes, and the calibration settings.

#include <gtest/gtest.h>

#include "core/capture/capture_specs.h"
#include "core/config/config_file.h"
#include "core/windows/capture_options/options_model.h"
#include "platform/registry.h"
#include "test_home.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using Kind = OptionsInput::Kind;
using platform::Hive;

class OptionsModelTest : public ::testing::Test {
protected:
    OptionsModelTest()
    {
        // The rows follow this order: 1 is HDG, 2 HDT, 3 HPR, 5 XDR, 6 Ascii. The registry key
        // holds only MagCalVectors, so load reads 600 readings and fills in defaults for the rest.
        m_specs.setDefaults(m_dir, {"CCD", "HDG", "HDT", "HPR", "RCD", "XDR", "Ascii"});
        m_registry.createKey(Hive::LocalMachine, kCalibrationKey);
        m_registry.writeDword(Hive::LocalMachine, kCalibrationKey, "MagCalVectors", 600);
    }
    std::uint32_t registryValue(const char* name)
    {
        std::uint32_t v = 0;
        m_registry.readDword(Hive::LocalMachine, kCalibrationKey, name, v);
        return v;
    }

    // Members are built in declaration order: the test home first, the paths, config and registry
    // from it, and the model last because it refers to all three. Each test calls load itself,
    // after setDefaults has run.
    testkit::ScopedTestHome m_home;
    fs::path m_dir = m_home.dataDir() / "CapturedData";
    CaptureSpecs m_specs;
    ConfigFile m_config{m_home.configDir() / "Vantor32.INI"};
    platform::Registry m_registry{m_home.configDir() / "registry.ini"};
    OptionsModel m_model{m_specs, m_config, m_registry};
};

TEST_F(OptionsModelTest, LoadsEntriesAndCalibrationSettings)
{
    ASSERT_TRUE(m_model.load());
    EXPECT_EQ(m_model.stored().rows[1].file, (m_dir / "HDG.txt").string());
    EXPECT_EQ(m_model.stored().rows[1].series, "5");
    // 600 comes from the registry, not from the default of 800.
    EXPECT_EQ(m_model.stored().readings, "600");
    // Missing values were written back with their defaults.
    EXPECT_EQ(m_model.stored().noise, "100");
    EXPECT_EQ(registryValue("CalSampleNum"), 50u);
    EXPECT_FALSE(m_model.anyDiffers());

    // Changing one shown input makes only that input differ; restore copies back its stored value
    // alone.
    m_model.shown.rows[2].append = true;
    EXPECT_TRUE(m_model.differs({Kind::Append, 2}));
    EXPECT_FALSE(m_model.differs({Kind::Append, 1}));
    m_model.restore({Kind::Append, 2});
    EXPECT_FALSE(m_model.anyDiffers());
}

// One refused edit: the edit made to the freshly loaded shown values, and the message, input and
// restore flag that apply must report.
struct Refusal {
    const char* what;
    void (*edit)(OptionsValues&);
    TextId text;
    OptionsInput input;
    bool restore;
};

TEST_F(OptionsModelTest, RefusesInTheirOrder)
{
    // The order of the cases encodes precedence. A blank name is found before duplicate names, and
    // the later of two equal names is reported. Every file name is checked before any series
    // length, even one in an earlier row. Series and calibration refusals restore the input; file
    // name refusals keep its text.
    const Refusal cases[] = {
        {"blank file name", [](OptionsValues& v) { v.rows[3].file = "  "; }, TextId::SpecifyFileName, {Kind::File, 3}, false},
        {"names equal up to case and blanks, the later one is named",
         [](OptionsValues& v) {
             v.rows[2].file = "/data/Same.txt";
             v.rows[5].file = "  /DATA/same.TXT ";
         },
         TextId::UniqueFileNames, {Kind::File, 5}, false},
        {"a file name before a series length",
         [](OptionsValues& v) {
             v.rows[0].series = "0";
             v.rows[4].file = "";
         },
         TextId::SpecifyFileName, {Kind::File, 4}, false},
        {"series of 100", [](OptionsValues& v) { v.rows[1].series = "100"; }, TextId::SeriesLengthInvalid, {Kind::Series, 1}, true},
        {"series of 0", [](OptionsValues& v) { v.rows[1].series = "0"; }, TextId::SeriesLengthInvalid, {Kind::Series, 1}, true},
        {"series not a number", [](OptionsValues& v) { v.rows[6].series = "x"; }, TextId::SeriesLengthInvalid, {Kind::Series, 6}, true},
        {"readings above 1550", [](OptionsValues& v) { v.readings = "1551"; }, TextId::CalReadingsInvalid, {Kind::Readings, 0}, true},
        {"blank noise", [](OptionsValues& v) { v.noise = ""; }, TextId::CalNoiseInvalid, {Kind::Noise, 0}, true},
        {"samples of 0", [](OptionsValues& v) { v.samples = "0"; }, TextId::CalSamplesInvalid, {Kind::Samples, 0}, true},
        {"samples above 1000", [](OptionsValues& v) { v.samples = "1000.6"; }, TextId::CalSamplesInvalid, {Kind::Samples, 0}, true},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading again resets both shown and stored, so one case's edit never carries into the
        // next.
        ASSERT_TRUE(m_model.load());
        c.edit(m_model.shown);
        const auto failure = m_model.apply(false, false);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->text, c.text);
        EXPECT_EQ(failure->input, c.input);
        EXPECT_EQ(failure->restore, c.restore);
        EXPECT_EQ(m_config.read("Capture", "HDG"), "") << "nothing saved";
    }
}

TEST_F(OptionsModelTest, WhatIsNotCheckedNow)
{
    ASSERT_TRUE(m_model.load());
    // A series box that is off (appending) is not checked.
    m_model.shown.rows[1].append = true;
    m_model.shown.rows[1].series = "100";
    EXPECT_FALSE(m_model.validate(false, false));
    // While capturing, the capture inputs are left alone; while calibrating, the calibration ones.
    m_model.shown.rows[2].file = "";
    m_model.shown.readings = "0";
    // The first argument is capturing and the second calibrating. Each one skips its own group of
    // checks, so with both set, nothing is checked.
    EXPECT_EQ(m_model.validate(false, true)->text, TextId::SpecifyFileName);
    EXPECT_EQ(m_model.validate(true, false)->text, TextId::CalReadingsInvalid);
    EXPECT_FALSE(m_model.validate(true, true));
}

TEST_F(OptionsModelTest, SavesTheEntriesAndTheirCaptureLines)
{
    m_specs.entries()[1].seriesIndex = 4;
    m_specs.entries()[2].seriesIndex = 3;
    ASSERT_TRUE(m_model.load());
    // Index 4 fits within 99, so it is kept and the current file is named HDG-4.txt.
    m_model.shown.rows[1].series = "99";           // accepted; index 4 stays
    // Index 3 exceeds the new length of 2, so it returns to 1.
    m_model.shown.rows[2].series = "2";            // index 3 is beyond: back to 1
    m_model.shown.rows[3].append = true;           // appending writes the base file
    m_model.shown.rows[5].file = "  /data/x.txt ";  // trimmed
    ASSERT_FALSE(m_model.apply(false, false));
    const auto& e = m_specs.entries();
    EXPECT_EQ(e[1].seriesLength, 99);
    EXPECT_EQ(e[1].seriesIndex, 4);
    EXPECT_EQ(e[1].currentFile, m_dir / "HDG-4.txt");
    EXPECT_EQ(e[2].seriesIndex, 1);
    EXPECT_EQ(e[2].currentFile, m_dir / "HDT-1.txt");
    EXPECT_TRUE(e[3].append);
    EXPECT_EQ(e[3].currentFile, m_dir / "HPR.txt");
    EXPECT_EQ(e[5].baseFile, "/data/x.txt");
    EXPECT_EQ(e[5].currentFile, "/data/x-1.txt");
    EXPECT_EQ(m_config.read("Capture", "HDG"), "0,0,0,99,4," + (m_dir / "HDG.txt").string());
    // XDR keeps the default length of 5 and index 1, with the trimmed name.
    EXPECT_EQ(m_config.read("Capture", "XDR"), "0,0,0,5,1,/data/x.txt");
    // What was saved is remembered: nothing differs any more.
    EXPECT_FALSE(m_model.anyDiffers());
    EXPECT_EQ(m_model.stored().rows[5].file, "/data/x.txt");
}

TEST_F(OptionsModelTest, SavesCalibrationSettingsRounded)
{
    ASSERT_TRUE(m_model.load());
    // 1550 is the inclusive upper bound for readings, so it is accepted.
    m_model.shown.readings = "1550";
    // Noise is rounded before storing: 250.6 becomes 251, both in the registry and in stored().
    m_model.shown.noise = "250.6";
    m_model.shown.rotation = 4;
    ASSERT_FALSE(m_model.apply(false, false));
    EXPECT_EQ(registryValue("MagCalVectors"), 1550u);
    EXPECT_EQ(registryValue("CalMaxNoise"), 251u);
    EXPECT_EQ(registryValue("CalRotateTime"), 4u);
    EXPECT_EQ(m_model.stored().noise, "251");

    // While calibrating they are neither checked nor stored.
    m_model.shown.readings = "700";
    ASSERT_FALSE(m_model.apply(false, true));
    EXPECT_EQ(registryValue("MagCalVectors"), 1550u);
}

TEST_F(OptionsModelTest, MissingRegistryKeyLeavesTheCalibrationSettingsAlone)
{
    m_registry.deleteKey(Hive::LocalMachine, kCalibrationKey);
    EXPECT_FALSE(m_model.load());
    EXPECT_FALSE(m_model.registryKeyPresent());
    // Without the key, readings fall back to 800. Apply then neither refuses 0 nor creates the
    // key.
    EXPECT_EQ(m_model.stored().readings, "800");
    m_model.shown.readings = "0";
    EXPECT_FALSE(m_model.apply(false, false));
    EXPECT_FALSE(m_registry.keyExists(Hive::LocalMachine, kCalibrationKey)) << "not created by saving";
}

TEST_F(OptionsModelTest, EntriesChangedElsewhere)
{
    ASSERT_TRUE(m_model.load());
    // Row 1's file is edited here while another part of the program changes the same entry.
    m_model.shown.rows[1].file = "/mine/hdg.txt";  // being edited here
    m_specs.entries()[1].baseFile = "/theirs/hdg.txt";
    m_specs.entries()[1].seriesLength = 7;
    // The edited file box keeps its text while its stored value follows the entry, so it still
    // differs. The untouched series input takes 7 in both shown and stored.
    m_model.entriesChanged();
    EXPECT_EQ(m_model.shown.rows[1].file, "/mine/hdg.txt");
    EXPECT_EQ(m_model.shown.rows[1].series, "7");
    EXPECT_EQ(m_model.stored().rows[1].file, "/theirs/hdg.txt");
    EXPECT_TRUE(m_model.differs({Kind::File, 1}));
    EXPECT_FALSE(m_model.differs({Kind::Series, 1}));
}

TEST(OptionsModel, ReformatsNumbers)
{
    // A number is rounded to a whole one and its blanks are trimmed; other text, even empty, comes
    // back unchanged.
    EXPECT_EQ(OptionsModel::reformatNumber("12.6"), "13");
    EXPECT_EQ(OptionsModel::reformatNumber(" 7 "), "7");
    EXPECT_EQ(OptionsModel::reformatNumber("abc"), "abc");
    EXPECT_EQ(OptionsModel::reformatNumber(""), "");
}

}  // namespace
}  // namespace vantor
