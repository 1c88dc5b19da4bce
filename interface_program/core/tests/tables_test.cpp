// Result and alert texts, window placement lines, the exclusion table and the
// availability rules of the main window.

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "model/about_info.h"
#include "model/child_windows.h"
#include "model/command_states.h"
#include "model/result_text.h"
#include "model/unit_state.h"
#include "model/window_placement.h"
#include "platform/registry.h"
#include "test_home.h"

namespace vantor {
namespace {

// resultTextFor maps codes 10 to 27 to fixed texts and gives "Unknown error code (n)" for 9, 29
// and -1. Code 28 gives an empty optional instead of a text.
TEST(ResultText, EveryCode)
{
    const std::pair<int, const char*> cases[] = {
        {10, "No IO Object"}, {11, "Success"}, {12, "Timeout"}, {13, "Bad Type"}, {14, "Bad Command"},
        {15, "Too Many"}, {16, "Bad Address"}, {17, "Null Pointer"}, {18, "Write Protection Error"},
        {19, "EE Error"}, {20, "Syntax"}, {21, "Bad Flag"}, {22, "Bad Length"}, {23, "Bad Data"},
        {24, "Send Error"}, {25, "Event Error"}, {26, "Bad Sentence"}, {27, "Port Read Error"},
        {9, "Unknown error code (9)"}, {29, "Unknown error code (29)"}, {-1, "Unknown error code (-1)"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(resultTextFor(code), text) << code;
    EXPECT_FALSE(resultTextFor(28)) << "the ended I/O thread is reported by the link itself";
}

// One line per set bit of the low byte, lowest bit first: 65 is bits 0 and 6, so overrun comes
// before power-on reset. 0x180 keeps only bit 7 of its low byte, and 0x3E is bits 1 to 5.
TEST(SerialAlert, OneLinePerBitLowestFirst)
{
    EXPECT_EQ(serialAlertText(65), "Compass receive overrun\nCompass power-on reset\n");
    EXPECT_EQ(serialAlertText(0), "");
    EXPECT_EQ(serialAlertText(0x180), "Compass timer reset\n") << "only the low eight bits count";
    EXPECT_EQ(serialAlertText(0x3E),
              "Compass receive framing error\nCompass receive buffer overrun\n"
              "Compass detected checksum error in received sentence\nCompass received unknown NMEA sentence\n"
              "Compass EEPROM read error\n");
}

// The first two characters are dropped and the rest is cut at the first "!": "Rev 2.05" becomes "v
// 2.05", and "#!" or "!" become empty.
TEST(Identity, VersionTextToIdString)
{
    EXPECT_EQ(identityFromVersion("xy1.23!more"), "1.23");
    EXPECT_EQ(identityFromVersion("xy1.23 more"), "1.23 more");
    EXPECT_EQ(identityFromVersion("Rev 2.05 SC11/20/01"), "v 2.05 SC11/20/01") << "the control's own version text";
    EXPECT_EQ(identityFromVersion("Rev 7.05!x"), "v 7.05");
    EXPECT_EQ(identityFromVersion("#!"), "");
    EXPECT_EQ(identityFromVersion("!"), "");
}

// A placement line is twelve comma-separated integers, with a blank allowed after a comma. The
// first is the state (2 is maximised), the fourth the show command, and the last four are left,
// top, right and bottom: width 810 − 10 = 800, height 620 − 20 = 600. formatPlacement writes the
// line back without blanks.
TEST(Placement, TwelveNumbersOrNothing)
{
    const auto p = parsePlacement("2,44,0,3,-1,-1,-8,-8,10, 20,810,620");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->state, WindowState::Maximised);
    EXPECT_EQ(p->showCommand, 3);
    EXPECT_EQ(p->left, 10);
    EXPECT_EQ(p->top, 20);
    EXPECT_EQ(p->width(), 800);
    EXPECT_EQ(p->height(), 600);
    EXPECT_EQ(formatPlacement(*p), "2,44,0,3,-1,-1,-8,-8,10,20,810,620");

    // Besides wrong counts, a trailing comma and a non-number, a state of 3 and a right edge (5)
    // left of the left edge (10) are refused.
    for (const char* bad : {"", "0,44,0,1,-1,-1,-1,-1,10,20,810",  // eleven numbers
                            "0,44,0,1,-1,-1,-1,-1,10,20,810,620,5", "0,44,0,1,-1,-1,-1,-1,10,20,810,x",
                            "0,44,0,1,-1,-1,-1,-1,10,20,810,", "3,44,0,1,-1,-1,-1,-1,10,20,810,620",
                            "0,44,0,1,-1,-1,-1,-1,10,20,5,620"})
        EXPECT_FALSE(parsePlacement(bad)) << bad;
}

// exclusionText gives an empty optional when the window may open, or else the number of the
// refusal text. With several blockers open, one decides, and which one depends on the window
// opening. Live display with Z reference and calibration open gets calibration's 9191. Z reference
// with live display and calibration open gets live display's 9252. Tune and Extended block only
// each other among the cases here, and the NMEA monitor is never blocked.
TEST(Exclusions, TableWithFirstBlockerDeciding)
{
    struct Case {
        ChildKind opening;
        std::uint32_t open;
        std::optional<int> text;
    };
    const Case cases[] = {
        {ChildKind::LiveDisplay, 0, std::nullopt},
        {ChildKind::LiveDisplay, kWinCalibration, 9191},
        {ChildKind::LiveDisplay, kWinZReference, 9187},
        {ChildKind::LiveDisplay, kWinZReference | kWinCalibration, 9191},
        {ChildKind::ZReference, kWinLiveDisplay | kWinCalibration, 9252},
        {ChildKind::ZReference, kWinCalibration, 9191},
        {ChildKind::Calibration, kWinLiveDisplay, 9252},
        {ChildKind::Calibration, kWinZReference, 9187},
        {ChildKind::Tune, kWinExtended, 9189},
        {ChildKind::Extended, kWinTune, 9188},
        {ChildKind::Tune, kWinLiveDisplay | kWinCalibration | kWinZReference, std::nullopt},
        {ChildKind::NmeaMonitor, 0xFFFFFFFF, std::nullopt},
    };
    for (const Case& c : cases) {
        OpenWindows open;
        // Each set bit of the case mask is added as one window bit, so 0xFFFFFFFF puts all 32 bits
        // in at once.
        for (int b = 0; b < 32; ++b)
            if (c.open & (1u << b))
                open.add(static_cast<WindowBit>(1u << b));
        EXPECT_EQ(exclusionText(c.opening, open), c.text) << static_cast<int>(c.opening) << " with " << c.open;
    }
}

// With the link down, every unit command is off while Connect is shown and enabled; with the
// communication log open, viewLog is on and the log-all box off.
TEST(CommandStates, AvailabilityRules)
{
    CommandInputs off;
    off.linkUp = false;
    off.commLogOpen = true;
    const CommandStates s = computeCommandStates(off);
    EXPECT_FALSE(s.viewInterface || s.monitorNmea || s.queryButtons || s.tuneParameters || s.zReference ||
                 s.calibration || s.forceReset || s.strobeMode || s.capture || s.extendedEnabled);
    EXPECT_TRUE(s.connectVisible);
    EXPECT_TRUE(s.connectEnabled);
    EXPECT_TRUE(s.viewLog);
    EXPECT_FALSE(s.logAllBox);

    // Connected with the link up enables every unit command; operating mode 0 shows as strobe
    // checked and the Sample image.
    CommandInputs on;
    on.connected = on.linkUp = true;
    on.operatingMode = 0;
    const CommandStates c = computeCommandStates(on);
    EXPECT_TRUE(c.viewInterface && c.monitorNmea && c.queryButtons && c.tuneParameters && c.zReference &&
                c.calibration && c.forceReset && c.strobeMode && c.capture && c.extendedEnabled);
    EXPECT_FALSE(c.connectEnabled) << "connected: Connect is offered only while the link is down";
    EXPECT_TRUE(c.strobeChecked);
    EXPECT_EQ(c.modeImage, ModeImage::Sample);
    EXPECT_FALSE(c.viewLog);
    EXPECT_TRUE(c.logAllBox);

    // In the alternate name mode, Connect is neither shown nor enabled, even with the link down.
    CommandInputs alt = on;
    alt.altNameMode = true;
    alt.linkUp = false;
    EXPECT_FALSE(computeCommandStates(alt).connectVisible);
    EXPECT_FALSE(computeCommandStates(alt).connectEnabled);

    // Extended settings are visible only at level 3 with entries present.
    struct Ext {
        bool present;
        int level;
        bool visible;
    };
    // Each case starts from default inputs and changes only whether entries exist and the access
    // level.
    for (const Ext& e : {Ext{true, 3, true}, Ext{true, 1, false}, Ext{false, 3, false}, Ext{true, 0, false}}) {
        CommandInputs in;
        in.extPropertiesPresent = e.present;
        in.accessLevel = e.level;
        EXPECT_EQ(computeCommandStates(in).extendedVisible, e.visible) << e.present << " level " << e.level;
    }
}

// Before connecting, each band shows its label alone and is inactive, though the port and baud
// index are set. Once connected, each label is followed by two spaces and its value: baud index 3
// reads 9600 and kAngleMils reads "Mils".
TEST(StatusBands, LabelsAloneWhileNotConnected)
{
    const StatusLabels labels{"Compass ID:", "Port:", "Baud Rate:", "Unit ID:", "Angles:", "Degrees", "Mils"};
    UnitSlot unit;
    unit.port = 3;
    unit.baudIndex = 3;
    auto bands = computeStatusBands(unit, 3, labels);
    EXPECT_EQ(bands[0].text, "Compass ID:");
    EXPECT_FALSE(bands[0].active);
    EXPECT_EQ(bands[4].text, "Angles:");

    unit.state.connected = true;
    unit.state.idString = "Rev 2.05";
    unit.state.serialNumber = "1001";
    unit.state.angleUnits = kAngleMils;
    bands = computeStatusBands(unit, 3, labels);
    EXPECT_EQ(bands[0].text, "Compass ID:  Rev 2.05");
    EXPECT_EQ(bands[1].text, "Port:  3");
    EXPECT_EQ(bands[2].text, "Baud Rate:  9600");
    EXPECT_EQ(bands[3].text, "Unit ID:  1001");
    EXPECT_EQ(bands[4].text, "Angles:  Mils");
    EXPECT_TRUE(bands[2].active);
}

// registeredControlVersion reads the class id under the control's ProgID key, then the Version key
// of that class. It gives "BADKEY" while either key is missing; "{X}" written first names the
// class whose key follows.
TEST(About, ControlVersionFromTheRegistration)
{
    testkit::ScopedTestHome home;
    platform::Registry registry;
    EXPECT_EQ(registeredControlVersion(registry), "BADKEY");
    registry.writeString(platform::Hive::ClassesRoot, "Tarsel.TarselCtrl.1\\CLSID", "", "{X}");
    EXPECT_EQ(registeredControlVersion(registry), "BADKEY");
    registry.writeString(platform::Hive::ClassesRoot, "CLSID\\{X}\\Version", "", "2.5");
    EXPECT_EQ(registeredControlVersion(registry), "2.5");
}

// findSystemInfoTool looks through a ":"-separated list of directories for one of the given names
// that exists and is executable. Relative entries such as "relative" and "bin" are skipped, and a
// file without execute permission is not found.
TEST(About, SystemInfoToolOnTheSearchPath)
{
    testkit::ScopedTestHome home;
    const auto bin = home.root() / "bin";
    std::filesystem::create_directories(bin);
    const std::vector<std::string> names{"first-tool", "second-tool"};
    EXPECT_FALSE(findSystemInfoTool(bin.string(), names));
    std::ofstream(bin / "second-tool") << "#!/bin/sh\n";
    EXPECT_FALSE(findSystemInfoTool(bin.string(), names)) << "not executable";
    ::chmod((bin / "second-tool").c_str(), 0755);
    EXPECT_EQ(findSystemInfoTool("relative:" + bin.string(), names), bin / "second-tool");
    EXPECT_FALSE(findSystemInfoTool("bin", names)) << "relative directories are never searched";
}

}  // namespace
}  // namespace vantor
