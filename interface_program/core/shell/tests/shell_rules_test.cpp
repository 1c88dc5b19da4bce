// The frame's plain rules: the exclusion table, the availability rules and
// status bands of the main window, and what the about box reads.

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "core/link/unit_state.h"
#include "core/shell/about_info.h"
#include "core/shell/child_windows.h"
#include "core/shell/command_states.h"
#include "platform/registry.h"
#include "test_home.h"

namespace vantor {
namespace {

// Each case gives the window being opened, a mask of the windows already open, and the refusal
// text expected, where nullopt means opening is allowed. The row with both Z reference and
// calibration open shows that, for a live display, calibration is checked first and decides the
// result.
TEST(Exclusions, TableWithFirstBlockerDeciding)
{
    struct Case {
        ChildKind opening;
        std::uint32_t open;
        std::optional<TextId> text;
    };
    const Case cases[] = {
        {ChildKind::LiveDisplay, 0, std::nullopt},
        {ChildKind::LiveDisplay, kWinCalibration, TextId::CloseCalibrationFirst},
        {ChildKind::LiveDisplay, kWinZReference, TextId::CloseZReferenceFirst},
        {ChildKind::LiveDisplay, kWinZReference | kWinCalibration, TextId::CloseCalibrationFirst},
        {ChildKind::ZReference, kWinLiveDisplay | kWinCalibration, TextId::CloseLiveDisplayFirst},
        {ChildKind::ZReference, kWinCalibration, TextId::CloseCalibrationFirst},
        {ChildKind::Calibration, kWinLiveDisplay, TextId::CloseLiveDisplayFirst},
        {ChildKind::Calibration, kWinZReference, TextId::CloseZReferenceFirst},
        {ChildKind::Tune, kWinExtended, TextId::CloseExtendedFirst},
        {ChildKind::Extended, kWinTune, TextId::CloseTuneFirst},
        {ChildKind::Tune, kWinLiveDisplay | kWinCalibration | kWinZReference, std::nullopt},
        {ChildKind::NmeaMonitor, 0xFFFFFFFF, std::nullopt},
    };
    for (const Case& c : cases) {
        OpenWindows open;
        // Each set bit of the mask is added on its own as a WindowBit, including bits that no
        // named window uses, as in the 0xFFFFFFFF case.
        for (int b = 0; b < 32; ++b)
            if (c.open & (1u << b))
                open.add(static_cast<WindowBit>(1u << b));
        EXPECT_EQ(exclusionText(c.opening, open), c.text) << static_cast<int>(c.opening) << " with " << c.open;
    }
}

TEST(CommandStates, AvailabilityRules)
{
    // Link down with the comm log open: every link command is off, Connect is shown and enabled,
    // View Log is on and the log-all box is off.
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
    CommandInputs held = off;
    // Holding the connection disables Connect even though the link is down.
    held.connectHeld = true;
    EXPECT_FALSE(computeCommandStates(held).connectEnabled) << "a calibration window keeps the link";

    CommandInputs on;
    on.connected = on.linkUp = true;
    // Operating mode 0 gives a checked strobe item and the Sample mode image.
    on.operatingMode = 0;
    const CommandStates c = computeCommandStates(on);
    EXPECT_TRUE(c.viewInterface && c.monitorNmea && c.queryButtons && c.tuneParameters && c.zReference &&
                c.calibration && c.forceReset && c.strobeMode && c.capture && c.extendedEnabled);
    EXPECT_FALSE(c.connectEnabled) << "connected: Connect is offered only while the link is down";
    EXPECT_TRUE(c.strobeChecked);
    EXPECT_EQ(c.modeImage, ModeImage::Sample);
    EXPECT_FALSE(c.viewLog);
    EXPECT_TRUE(c.logAllBox);

    CommandInputs alt = on;
    // In the alternate-name mode Connect is both hidden and disabled, even while the link is down.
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
    // Of the four combinations, only entries present at level 3 make the item visible; level 1,
    // level 0 and no entries do not.
    for (const Ext& e : {Ext{true, 3, true}, Ext{true, 1, false}, Ext{false, 3, false}, Ext{true, 0, false}}) {
        CommandInputs in;
        in.extPropertiesPresent = e.present;
        in.accessLevel = e.level;
        EXPECT_EQ(computeCommandStates(in).extendedVisible, e.visible) << e.present << " level " << e.level;
    }
}

TEST(StatusBands, LabelsAloneWhileNotConnected)
{
    // Five band labels followed by the two names used for the angle units.
    const StatusLabels labels{"Compass ID:", "Port:", "Baud Rate:", "Unit ID:", "Angles:", "Degrees", "Mils"};
    UnitSlot unit;
    unit.port = 3;
    unit.baudIndex = 3;
    // Not connected: each band shows its label alone and is inactive, even though a port and baud
    // index are set.
    auto bands = computeStatusBands(unit, 3, labels);
    EXPECT_EQ(bands[0].text, "Compass ID:");
    EXPECT_FALSE(bands[0].active);
    EXPECT_EQ(bands[4].text, "Angles:");

    unit.state.connected = true;
    unit.state.idString = "Rev 2.05";
    unit.state.serialNumber = "1001";
    unit.state.angleUnits = kAngleMils;
    bands = computeStatusBands(unit, 3, labels);
    // Connected: each band shows its label, two spaces and the value, with baud index 3 shown as
    // 9600, the unit ID taken from the serial number and kAngleMils shown as "Mils".
    EXPECT_EQ(bands[0].text, "Compass ID:  Rev 2.05");
    EXPECT_EQ(bands[1].text, "Port:  3");
    EXPECT_EQ(bands[2].text, "Baud Rate:  9600");
    EXPECT_EQ(bands[3].text, "Unit ID:  1001");
    EXPECT_EQ(bands[4].text, "Angles:  Mils");
    EXPECT_TRUE(bands[2].active);
}

TEST(About, ControlVersionFromTheRegistration)
{
    // The scoped home gives the test a registry of its own, which starts empty.
    testkit::ScopedTestHome home;
    platform::Registry registry;
    EXPECT_EQ(registeredControlVersion(registry), "BADKEY");
    registry.writeString(platform::Hive::ClassesRoot, "Tarsel.TarselCtrl.1\\CLSID", "", "{X}");
    // The ProgID now leads to a CLSID, but without a Version key under that CLSID the answer is
    // still BADKEY.
    EXPECT_EQ(registeredControlVersion(registry), "BADKEY");
    registry.writeString(platform::Hive::ClassesRoot, "CLSID\\{X}\\Version", "", "2.5");
    // The version comes from the default value of the Version key under the CLSID the ProgID
    // names.
    EXPECT_EQ(registeredControlVersion(registry), "2.5");
}

TEST(About, SystemInfoToolOnTheSearchPath)
{
    testkit::ScopedTestHome home;
    const auto bin = home.root() / "bin";
    std::filesystem::create_directories(bin);
    const std::vector<std::string> names{"first-tool", "second-tool"};
    // The directory is empty, so neither name is found.
    EXPECT_FALSE(findSystemInfoTool(bin.string(), names));
    std::ofstream(bin / "second-tool") << "#!/bin/sh\n";
    EXPECT_FALSE(findSystemInfoTool(bin.string(), names)) << "not executable";
    ::chmod((bin / "second-tool").c_str(), 0755);
    // The search path is split at ':', so the relative entry is skipped and the absolute one finds
    // the second name once that file is executable.
    EXPECT_EQ(findSystemInfoTool("relative:" + bin.string(), names), bin / "second-tool");
    EXPECT_FALSE(findSystemInfoTool("bin", names)) << "relative directories are never searched";
}

}  // namespace
}  // namespace vantor
