// The configuration file and what start-up reads from it: location, plain
// settings, the extended catalogue, and window placement lines.

#include <gtest/gtest.h>

#include <cctype>

#include "core/config/calibration_settings.h"
#include "core/config/config_file.h"
#include "core/config/extended_catalogue.h"
#include "core/config/startup_settings.h"
#include "core/config/window_placement.h"
#include "core/testing/test_files.h"
#include "platform/registry.h"
#include "test_home.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

// Each config() call rewrites Vantor32.INI and replaces m_config, so a reference returned by an
// earlier call must not be used after the next one.
class ConfigTest : public ::testing::Test {
protected:
    ConfigFile& config(const std::string& text)
    {
        writeFile(m_dir / "Vantor32.INI", text);
        m_config = std::make_unique<ConfigFile>(m_dir / "Vantor32.INI");
        return *m_config;
    }
    // Declared before m_dir, whose initialiser uses m_home; members are initialised in declaration
    // order.
    testkit::ScopedTestHome m_home;
    fs::path m_dir = m_home.root() / "prog";
    std::unique_ptr<ConfigFile> m_config;
};

TEST_F(ConfigTest, UserDirectoryComesBeforeProgramDirectory)
{
    const fs::path user = m_home.configDir(), prog = m_home.root() / "prog";
    // Neither directory holds the file yet, so locate gives nothing.
    EXPECT_FALSE(ConfigFile::locate(user, prog, "Vantor32"));
    writeFile(prog / "Vantor32.INI", "[Application]\nPort=2\n");
    EXPECT_EQ(ConfigFile::locate(user, prog, "Vantor32"), prog / "Vantor32.INI");
    writeFile(user / "Vantor32.INI", "[Application]\nPort=3\n");
    // ASSERT rather than EXPECT, because the next step dereferences locate's result.
    ASSERT_EQ(ConfigFile::locate(user, prog, "Vantor32"), user / "Vantor32.INI");

    // The one found is the one written; the other stays as it was.
    ConfigFile found(*ConfigFile::locate(user, prog, "Vantor32"));
    EXPECT_TRUE(found.write("Application", "Port", "4"));
    // The write went to the user copy, where Port was 3 and is now 4.
    EXPECT_EQ(ConfigFile(user / "Vantor32.INI").read("Application", "Port"), "4");
    EXPECT_EQ(ConfigFile(prog / "Vantor32.INI").read("Application", "Port"), "2");
}

TEST_F(ConfigTest, MissingKeysAndMissingFileReadEmpty)
{
    ConfigFile& c = config("[Application]\nRetries = 3 \n");
    EXPECT_EQ(c.read("Application", "Retries"), "3");
    // Section and key names match in any letter case, and the stored " 3 " comes back trimmed.
    EXPECT_EQ(c.read("application", "RETRIES"), "3");
    EXPECT_EQ(c.read("Application", "Port"), "");
    // An absent key gives the caller's fallback.
    EXPECT_EQ(c.readNumber("Application", "Port", 7), 7);
    ConfigFile absent(m_dir / "none.INI");
    EXPECT_EQ(absent.read("Application", "Retries"), "");
}

// Checks that only "1" gives level 1 and only a key matching the salted digest gives level 3.
TEST(AccessLevel, TuneKeyAgainstTheAccessWordsDigest)
{
    // SHA-256 of "salt" followed by "OPENSESAME", from sha256sum.
    const std::string digest = "bd247d2e81bbe9e4f89805586d69a25877110357884c90b24ee89fe83305fa67";
    const std::string stored = "sha256:salt:" + digest;
    // An upper-case digest in the stored text must still match, since the expected hex is lowered
    // before the comparison.
    std::string upperDigest = digest;
    for (char& ch : upperDigest)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    struct Case {
        std::string tuneKey;
        std::string stored;
        int level;
    };
    // The failing cases cover an inner space, a wrong salt, no colon after the salt, another
    // scheme and a digest one character short.
    const Case cases[] = {
        {"1", "", 1},
        {" 1 ", stored, 1},
        {"2", stored, 0},
        {"opensesame", stored, 3},
        {" OpenSesame ", stored, 3},
        {"opensesame", " sha256:salt:" + upperDigest + " ", 3},
        {"OPEN SESAME", stored, 0},
        {"", stored, 0},
        {"   ", stored, 0},
        // No word is built in: without a stored digest there is no level 3.
        {"MARBLEFOX", "", 0},
        {"opensesame", "", 0},
        // The word itself in the setting is not a digest.
        {"opensesame", "OpenSesame", 0},
        {"opensesame", "sha256:pepper:" + digest, 0},
        {"opensesame", "sha256:salt" + digest, 0},
        {"opensesame", "md5:salt:" + digest, 0},
        {"opensesame", "sha256:salt:" + digest.substr(1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accessLevelFor(c.tuneKey, c.stored), c.level) << "TuneKey '" << c.tuneKey << "' stored '" << c.stored << "'";
}

TEST_F(ConfigTest, StartupSettingsAndTheirDefaults)
{
    // An empty file yields every default.
    StartupSettings d = readStartupSettings(config(""), false);
    EXPECT_EQ(d.unitCount, 1);
    EXPECT_EQ(d.retries, 0);
    EXPECT_EQ(d.tuneLogLimit, 100000000);
    EXPECT_DOUBLE_EQ(d.maxTiltDeg, 5.0);
    EXPECT_EQ(d.maxTiltRaw, 2852);  // 32767 × atan(0.0873 rad) = 2852.3
    EXPECT_EQ(d.accessLevel, 0);

    StartupSettings s = readStartupSettings(config("[Application]\nLogCode=5\nTuneLogCode=2\nTuneLogSize=5000\n"
                                                   "Retries=2\nTuneKey=1\nPropTab=3\nCategory=2\n"
                                                   "[Calibrate]\nMaxUnitCount=4\n[CalMag]\nDelay=7\nMaxTilt=10.5\n"),
                                            false);
    EXPECT_EQ(s.logFlags, 5);
    EXPECT_EQ(s.tuneLogFlags, 2);
    EXPECT_EQ(s.tuneLogLimit, 5000);
    EXPECT_EQ(s.retries, 2);
    EXPECT_EQ(s.accessLevel, 1);
    EXPECT_EQ(s.propTab, 3);
    EXPECT_EQ(s.extCategory, 2);
    EXPECT_EQ(s.unitCount, 4);
    EXPECT_EQ(s.calDelay, 7);
    EXPECT_DOUBLE_EQ(s.maxTiltDeg, 10.5);
    // Reuses the file written by the previous config() call.
    EXPECT_EQ(readStartupSettings(*m_config, true).calDelay, 0) << "Delay is not read under another program name";

    // Zero, a negative value, an empty value and text all end as one unit.
    for (const char* count : {"0", "-3", "", "abc"})
        EXPECT_EQ(readStartupSettings(config(std::string("[Calibrate]\nMaxUnitCount=") + count + "\n"), false).unitCount, 1)
            << count;
    // The key has a leading space that is trimmed before hashing, and level 3 is expected.
    EXPECT_EQ(readStartupSettings(config("[Application]\nAccessWordHash=sha256:c0ffee00:"
                                           "ce55773612d3bbbee3391fce9a50493c7aef5644597a2f6f1c00b2ddfa24a978\n"
                                           "TuneKey= owl\n"),
                                    false)
                  .accessLevel,
              3);
    // AccessWord is not a key the reader consults, so a word in clear gives nothing.
    EXPECT_EQ(readStartupSettings(config("[Application]\nAccessWord=Owl\nTuneKey=owl\n"), false).accessLevel, 0)
        << "the word in clear opens nothing";
}

TEST_F(ConfigTest, ExtendedCategories)
{
    // With no section, only the {0, "All"} row is returned, with nothing listed as invalid.
    const auto none = readExtendedCategories(config(""), "All");
    ASSERT_EQ(none.rows.size(), 1u);
    EXPECT_EQ(none.rows[0], (ExtCategory{0, "All"}));
    EXPECT_TRUE(none.invalidKeys.empty());

    // Key 1 is empty and skipped without being listed. Key 6 lies beyond key 5 and is ignored, and
    // the third field of key 4 is dropped.
    const auto read = readExtendedCategories(config("[Extended Categories]\n0=1| Magnetics \n1=\n2=Tilt\n3=|x\n"
                                                     "4=4|Output|extra\n5=8|Factory\n6=16|Beyond\n"),
                                              "All");
    EXPECT_EQ(read.rows, (std::vector<ExtCategory>{{1, "Magnetics"}, {4, "Output"}, {8, "Factory"}}));
    EXPECT_EQ(read.invalidKeys, (std::vector<int>{2, 3}));

    // Only invalid entries: the invalid ones are listed and "All" stands in.
    const auto bad = readExtendedCategories(config("[Extended Categories]\n0=nothing\n"), "All");
    EXPECT_EQ(bad.rows, (std::vector<ExtCategory>{{0, "All"}}));
    EXPECT_EQ(bad.invalidKeys, (std::vector<int>{0}));
}

TEST_F(ConfigTest, ExtendedProperties)
{
    // Key 7 lies beyond MaximumEntry 6, so it is neither read nor listed. Key 5 shows that blank
    // minimum and maximum fields are accepted.
    const auto read = readExtendedProperties(config(
        "[Extended Properties]\nMaximumEntry=6\n"
        "0=Gain pot|76|0|255|1|Gain of the amplifier| Takes effect at once \n"
        "1=Five fields|12|0|1|2\n"
        "2=;Comment|1|2|3|4|5\n"
        "3=\n"
        "4=No number||0|1|1|text\n"
        "5=Dac| 80 | | |3|Raw DAC\n"
        "7=Beyond maximum|1|0|1|1|text\n"));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0], (ExtProperty{"Gain pot", 76, "0", "255", 1, "Gain of the amplifier\nTakes effect at once"}));
    EXPECT_EQ(read.rows[1], (ExtProperty{"Dac", 80, "", "", 3, "Raw DAC"}));
    EXPECT_EQ(read.invalidKeys, (std::vector<int>{1, 4})) << "five fields and an empty number are invalid; ';' is a comment";

    // "-1" floors to a negative last key, so even the well-formed key 1 is not returned.
    for (const char* maximum : {"abc", "", "-1"}) {
        const auto r = readExtendedProperties(
            config(std::string("[Extended Properties]\nMaximumEntry=") + maximum + "\n0=Bad\n1=A|1|0|1|1|d\n"));
        EXPECT_TRUE(r.rows.empty()) << maximum;
        EXPECT_TRUE(r.invalidKeys.empty()) << maximum;
    }
    // A huge maximum costs nothing: only keys that exist are looked at.
    EXPECT_EQ(readExtendedProperties(config("[Extended Properties]\nMaximumEntry=2000000000\n99=A|1|0|1|1|d\n")).rows.size(), 1u);
}

TEST(InvalidEntries, MessageListsTheFileAndTheKeys)
{
    // The label and the numbers are separated by two spaces, and the numbers by ", ".
    EXPECT_EQ(invalidEntriesMessage("Invalid entries.", "/etc/V.INI", "Entries:", {1, 4}),
              "Invalid entries.\n\nINI File:  /etc/V.INI\nEntries:  1, 4");
}

TEST(Placement, TwelveNumbersOrNothing)
{
    // The ninth to twelfth numbers are left, top, right and bottom: 810 − 10 gives width 800, and
    // 620 − 20 gives height 600.
    const auto p = parsePlacement("2,44,0,3,-1,-1,-8,-8,10, 20,810,620");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->state, WindowState::Maximised);
    EXPECT_EQ(p->showCommand, 3);
    EXPECT_EQ(p->left, 10);
    EXPECT_EQ(p->top, 20);
    EXPECT_EQ(p->width(), 800);
    EXPECT_EQ(p->height(), 600);
    // The space after a comma is accepted when parsing and dropped when formatting.
    EXPECT_EQ(formatPlacement(*p), "2,44,0,3,-1,-1,-8,-8,10,20,810,620");

    // A first number of 3, and a right edge of 5 left of the left edge of 10, are rejected along
    // with wrong counts and non-numbers.
    for (const char* bad : {"", "0,44,0,1,-1,-1,-1,-1,10,20,810",  // eleven numbers
                            "0,44,0,1,-1,-1,-1,-1,10,20,810,620,5", "0,44,0,1,-1,-1,-1,-1,10,20,810,x",
                            "0,44,0,1,-1,-1,-1,-1,10,20,810,", "3,44,0,1,-1,-1,-1,-1,10,20,810,620",
                            "0,44,0,1,-1,-1,-1,-1,10,20,5,620"})
        EXPECT_FALSE(parsePlacement(bad)) << bad;
}

TEST(CalibrationSettings, ReadWithDefaultsWrittenBack)
{
    testkit::ScopedTestHome home;
    platform::Registry reg;
    using platform::Hive;

    // No key: false, the defaults, and nothing created.
    CalibrationSettings s;
    // Set away from the default so the test can see that a failed read leaves it untouched.
    s.sampleNum = 7;
    EXPECT_FALSE(readCalibrationSettings(reg, s));
    EXPECT_EQ(s.sampleNum, 7) << "values not read keep what they held";
    // A missing key is not created by reading.
    EXPECT_FALSE(reg.keyExists(Hive::LocalMachine, kCalibrationKey));

    // A key with a DWORD, a text number, a blank text and a missing value.
    reg.writeDword(Hive::LocalMachine, kCalibrationKey, "MagCalVectors", 300);
    reg.writeString(Hive::LocalMachine, kCalibrationKey, "CalRotateTime", " 4 ");
    reg.writeString(Hive::LocalMachine, kCalibrationKey, "CalMaxNoise", "  ");
    ASSERT_TRUE(readCalibrationSettings(reg, s));
    // 300 comes from the DWORD and 4 from the trimmed text. CalMaxNoise was blank and CalSampleNum
    // missing, so both take their defaults.
    EXPECT_EQ(s, (CalibrationSettings{300, 4, 100, 50}));
    std::uint32_t v = 0;
    EXPECT_EQ(reg.readDword(Hive::LocalMachine, kCalibrationKey, "CalMaxNoise", v), platform::RegResult::Ok);
    EXPECT_EQ(v, 100u) << "blank: the default, as a DWORD";
    EXPECT_EQ(reg.readDword(Hive::LocalMachine, kCalibrationKey, "CalSampleNum", v), platform::RegResult::Ok);
    EXPECT_EQ(v, 50u) << "missing: the default";
    std::string text;
    // CalRotateTime was present, so it still reads as a string; only blank or missing values are
    // rewritten.
    EXPECT_EQ(reg.readString(Hive::LocalMachine, kCalibrationKey, "CalRotateTime", text), platform::RegResult::Ok)
        << "a present value is left as it is";

    EXPECT_TRUE(writeCalibrationSetting(reg, "CalSampleNum", 20));
    ASSERT_TRUE(readCalibrationSettings(reg, s));
    // The stored DWORD is read back on the next read.
    EXPECT_EQ(s.sampleNum, 20);

    CalibrationShared shared;
    shared.sampleCount = 4;
    shared.sampleReadings = 3;
    shared.settings.sampleNum = 20;
    shared.method = CalMethod::MultiStep;
    // Resets both counters and puts the sample size back to 50, but leaves the method alone.
    shared.resetCounters();
    EXPECT_EQ(shared.sampleCount, 0);
    EXPECT_EQ(shared.sampleReadings, 0);
    EXPECT_EQ(shared.settings.sampleNum, 50);
    EXPECT_EQ(shared.method, CalMethod::MultiStep) << "the method outlives the counters";
}

}  // namespace
}  // namespace vantor
