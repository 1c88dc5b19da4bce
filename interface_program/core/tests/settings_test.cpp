// The configuration file and what start-up reads from it: location, plain
// settings, the extended catalogue, capture entries; and the text store.

#include <gtest/gtest.h>

#include "model/capture_specs.h"
#include "model/config_file.h"
#include "model/extended_catalogue.h"
#include "model/startup_settings.h"
#include "model/text_store.h"
#include "test_files.h"
#include "test_home.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Fixture that writes each test's configuration text into a "prog" directory under a scoped test
// home and opens a ConfigFile on it.
class ConfigTest : public ::testing::Test {
protected:
    // Each call rewrites the file and replaces m_config, so a reference returned earlier refers to
    // a destroyed object after the next call; each result is used before config() is called again.
    ConfigFile& config(const std::string& text)
    {
        // writeFile also creates the prog directory on the first call.
        writeFile(m_dir / "Vantor32.INI", text);
        m_config = std::make_unique<ConfigFile>(m_dir / "Vantor32.INI");
        return *m_config;
    }
    testkit::ScopedTestHome m_home;
    fs::path m_dir = m_home.root() / "prog";
    std::unique_ptr<ConfigFile> m_config;
};

// locate takes the user configuration directory first and the program directory second and returns
// an optional path: empty while neither file exists, the program file once it is written, the user
// file once both exist.
TEST_F(ConfigTest, UserDirectoryComesBeforeProgramDirectory)
{
    const fs::path user = m_home.configDir(), prog = m_home.root() / "prog";
    EXPECT_FALSE(ConfigFile::locate(user, prog, "Vantor32"));
    writeFile(prog / "Vantor32.INI", "[Application]\nPort=2\n");
    EXPECT_EQ(ConfigFile::locate(user, prog, "Vantor32"), prog / "Vantor32.INI");
    writeFile(user / "Vantor32.INI", "[Application]\nPort=3\n");
    // ASSERT rather than EXPECT, so the test stops before the next line dereferences the result.
    ASSERT_EQ(ConfigFile::locate(user, prog, "Vantor32"), user / "Vantor32.INI");

    // The one found is the one written; the other stays as it was.
    ConfigFile found(*ConfigFile::locate(user, prog, "Vantor32"));
    // The reads below use ConfigFile objects built afresh from each path, so they check what
    // reached each file.
    EXPECT_TRUE(found.write("Application", "Port", "4"));
    EXPECT_EQ(ConfigFile(user / "Vantor32.INI").read("Application", "Port"), "4");
    EXPECT_EQ(ConfigFile(prog / "Vantor32.INI").read("Application", "Port"), "2");
}

// Section and key names match regardless of case and the value is trimmed (" 3 " reads "3"); a
// missing key reads empty, readNumber then gives its default (7 here), and a file that does not
// exist reads empty.
TEST_F(ConfigTest, MissingKeysAndMissingFileReadEmpty)
{
    ConfigFile& c = config("[Application]\nRetries = 3 \n");
    EXPECT_EQ(c.read("Application", "Retries"), "3");
    EXPECT_EQ(c.read("application", "RETRIES"), "3");
    EXPECT_EQ(c.read("Application", "Port"), "");
    EXPECT_EQ(c.readNumber("Application", "Port", 7), 7);
    ConfigFile absent(m_dir / "none.INI");
    EXPECT_EQ(absent.read("Application", "Retries"), "");
}

// accessLevelFor gives level 1 for the key "1" and level 3 for the key matching a word, ignoring
// case and surrounding blanks but not inner ones ("MARBLE FOX" gives 0). With the access word
// "OpenSesame" set, the key matches it for level 3 and "MARBLEFOX" gives 0. An empty key gives 0.
TEST(AccessLevel, TuneKeyAgainstTheAccessWord)
{
    struct Case {
        const char* tuneKey;
        const char* word;
        int level;
    };
    const Case cases[] = {
        {"1", "", 1},           {" 1 ", "", 1},          {"2", "", 0},
        {"MARBLEFOX", "", 3},   {" marblefox ", "", 3},  {"MarbleFox", "", 3},
        {"", "", 0},            {"MARBLE FOX", "", 0},   {"opensesame", "OpenSesame", 3},
        {"MARBLEFOX", "OpenSesame", 0}, {"", "   ", 0},
    };
    // The streamed key and word name the failing case, since one loop runs them all.
    for (const Case& c : cases)
        EXPECT_EQ(accessLevelFor(c.tuneKey, c.word), c.level) << "TuneKey '" << c.tuneKey << "' word '" << c.word << "'";
}

TEST_F(ConfigTest, StartupSettingsAndTheirDefaults)
{
    StartupSettings d = readStartupSettings(config(""), false);
    EXPECT_EQ(d.unitCount, 1);
    EXPECT_EQ(d.retries, 0);
    EXPECT_EQ(d.tuneLogLimit, 100000000);
    EXPECT_DOUBLE_EQ(d.maxTiltDeg, 5.0);
    EXPECT_EQ(d.maxTiltRaw, 2852);  // 32767 × atan(0.0873 rad) = 2852.3
    EXPECT_EQ(d.accessLevel, 0);

    // The keys come from three sections: Application gives the log flags, tune log size, retries,
    // TuneKey ("1", so level 1), property tab and category; Calibrate gives the unit count; CalMag
    // gives the delay and the tilt.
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
    // The same file is read again with the second argument true; calDelay comes back 0 although
    // Delay=7 is in the file.
    EXPECT_EQ(readStartupSettings(*m_config, true).calDelay, 0) << "Delay is not read under another program name";

    // Zero, negative, empty and non-numeric unit counts all give one unit, the default of an empty
    // file.
    for (const char* count : {"0", "-3", "", "abc"})
        EXPECT_EQ(readStartupSettings(config(std::string("[Calibrate]\nMaxUnitCount=") + count + "\n"), false).unitCount, 1)
            << count;
    // The AccessWord from the file is matched by a TuneKey of another case with a leading blank,
    // giving level 3.
    EXPECT_EQ(readStartupSettings(config("[Application]\nAccessWord=Owl\nTuneKey= owl\n"), false).accessLevel, 3);
}

// Each entry of Extended Categories is "bits|name". readExtendedCategories returns the valid rows
// with trimmed names and the keys of invalid entries. With no valid row, the given name ("All")
// stands in as the only row, with bits 0.
TEST_F(ConfigTest, ExtendedCategories)
{
    const auto none = readExtendedCategories(config(""), "All");
    ASSERT_EQ(none.rows.size(), 1u);
    EXPECT_EQ(none.rows[0], (ExtCategory{0, "All"}));
    EXPECT_TRUE(none.invalidKeys.empty());

    // Key 1 is empty and is skipped without being listed; 2 has no bar and 3 no number, so both
    // are invalid; the third field of 4 is ignored; 6 appears in neither list.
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
    // Entries are "|"-separated: name, number, two limits kept as text, a number, then a
    // description. Fields past the sixth are further description lines, each trimmed and joined
    // with a line break. A name starting with ";" marks a comment and an empty entry is skipped,
    // neither one listed. Blanks around the number are dropped, and blank limits stay "". Key 7
    // lies above MaximumEntry=6 and is not read.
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

    // A MaximumEntry that is non-numeric, empty or negative makes the section read as nothing:
    // neither the valid entry 1 nor the bad entry 0 is reported.
    for (const char* maximum : {"abc", "", "-1"}) {
        const auto r = readExtendedProperties(
            config(std::string("[Extended Properties]\nMaximumEntry=") + maximum + "\n0=Bad\n1=A|1|0|1|1|d\n"));
        EXPECT_TRUE(r.rows.empty()) << maximum;
        EXPECT_TRUE(r.invalidKeys.empty()) << maximum;
    }
    // A huge maximum costs nothing: only keys that exist are looked at.
    EXPECT_EQ(readExtendedProperties(config("[Extended Properties]\nMaximumEntry=2000000000\n99=A|1|0|1|1|d\n")).rows.size(), 1u);
}

// The message is the heading, a blank line, "INI File:" with two spaces and the path, then the
// label, two spaces and the keys joined by ", ".
TEST(InvalidEntries, MessageListsTheFileAndTheKeys)
{
    EXPECT_EQ(invalidEntriesMessage("Invalid entries.", "/etc/V.INI", "Entries:", {1, 4}),
              "Invalid entries.\n\nINI File:  /etc/V.INI\nEntries:  1, 4");
}

// Seven capture types in a fixed order. setDefaults gives each one its type bit, a base file
// "<name>.txt" in the given directory and a current file with series number 1.
TEST_F(ConfigTest, CaptureEntries)
{
    const std::array<std::string, 7> names{"CCD", "HDG", "HDT", "HPR", "RCD", "XDR", "Ascii"};
    CaptureSpecs capture;
    const fs::path dir = m_home.dataDir() / "CapturedData";
    capture.setDefaults(dir, names);
    EXPECT_EQ(capture.entries()[1].baseFile, dir / "HDG.txt");
    EXPECT_EQ(capture.entries()[1].currentFile, dir / "HDG-1.txt");
    EXPECT_EQ(capture.entries()[6].bit, kBitAscii);
    EXPECT_EQ(capture.entries()[4].bit, kBitRCD);

    // A Capture line is comma-separated, and the file is the rest of the line, so it may hold
    // commas and is trimmed. The fields before it are a first field, the count limit, the append
    // flag, the series length and the series index. XDR, with 2 as its first field, is not among
    // the enabled types.
    capture.read(config("[Capture]\n"
                      "HDG=1,0,0,3,2,/data/my,file.txt\n"
                      "HDT=1,10,1,5,1, /data/hdt.log \n"
                      "HPR=0,5,0\n"
                      "XDR=2,0,0,0,9\n"));
    const CaptureSpec& hdg = capture.entries()[1];
    EXPECT_EQ(hdg.seriesLength, 3);
    EXPECT_EQ(hdg.seriesIndex, 2);
    EXPECT_EQ(hdg.baseFile, "/data/my,file.txt");
    // The series number 2 goes before the extension, not at the comma inside the name.
    EXPECT_EQ(hdg.currentFile, "/data/my,file-2.txt");
    const CaptureSpec& hdt = capture.entries()[2];
    EXPECT_TRUE(hdt.append);
    EXPECT_EQ(hdt.countLimit, 10);
    EXPECT_EQ(hdt.currentFile, "/data/hdt.log") << "an appending entry writes its base file";
    EXPECT_EQ(capture.entries()[3].baseFile, dir / "HPR.txt") << "fewer than four fields keep the defaults";
    const CaptureSpec& xdr = capture.entries()[5];
    EXPECT_EQ(xdr.seriesLength, 1) << "a series length below 1 is one file";
    // The index of 9 also comes back as 1 once the length is one file.
    EXPECT_EQ(xdr.seriesIndex, 1);
    // After reading, the active types equal the enabled ones and capture stays off.
    EXPECT_EQ(capture.enabledTypes, kBitHDG | kBitHDT);
    EXPECT_EQ(capture.activeTypes, capture.enabledTypes);
    EXPECT_FALSE(capture.captureOn);
    // entryLine gives back the HDG line as it was read, file included.
    EXPECT_EQ(capture.entryLine(1), "1,0,0,3,2,/data/my,file.txt");
}

// The number goes with a hyphen before the last extension of the file name; a dot in a directory
// name ("/d.x") is not an extension, so a name without one just gets the suffix.
TEST(SeriesName, InsertsTheNumberBeforeTheExtension)
{
    EXPECT_EQ(seriesName("/d/HDG.txt", 3), "/d/HDG-3.txt");
    EXPECT_EQ(seriesName("/d.x/HDG", 3), "/d.x/HDG-3");
    EXPECT_EQ(seriesName("/d/a.b.txt", 12), "/d/a.b-12.txt");
}

// A missing store fails with kErrorFileNotFound and stays unloaded; the same TextStore object then
// loads once the file exists, read as "number=text" lines.
TEST(TextStore, MissingFileIsErrorFiftyThree)
{
    testkit::ScopedTestHome home;
    TextStore store;
    TextError error;
    EXPECT_FALSE(store.load(home.root() / "Vantor32.RES", error));
    EXPECT_EQ(error.number, kErrorFileNotFound);
    EXPECT_FALSE(store.isLoaded());
    writeFile(home.root() / "Vantor32.RES", "102=Tarsel\n");
    EXPECT_TRUE(store.load(home.root() / "Vantor32.RES", error));
    EXPECT_EQ(*store.find(102), "Tarsel");
}

// The shipped store has no malformed lines, and these numbers hold exactly these texts, "|" and
// "&" included as they stand.
TEST(TextStore, ShippedStoreHoldsTheQuotedTexts)
{
    TextStore store;
    TextError error;
    ASSERT_TRUE(store.load(SHIPPED_TEXT_STORE, error)) << error.description;
    EXPECT_EQ(store.malformedLines(), 0u);
    const std::pair<int, const char*> samples[] = {
        {101, "Vantor Interface"}, {102, "Tarsel"}, {200, "Communication Details"}, {9003, "Are you sure that you want to exit the application?"},
        {9019, "Retrying to send sentence"}, {9228, "Not connected to compass"}, {662, "All"}, {808, "Capture|Calibration"},
        {9117, "Countdown to start:  "}, {344, "&About"}};
    for (const auto& [n, t] : samples) {
        // ASSERT first, so a missing number stops the test before the dereference below.
        ASSERT_NE(store.find(n), nullptr) << n;
        EXPECT_EQ(*store.find(n), t) << n;
    }
    // These numbers only have to be present; their texts are not compared.
    for (int n : {9102, 9111, 9025, 9059, 9900})
        EXPECT_NE(store.find(n), nullptr) << n;
}

}  // namespace
}  // namespace vantor
