// The host's rules without a window: start-up, the requests it sends and
// the replies it waits for, the dispatch of each message, the orientation
// throttle, the Initialize sequence and the attitude log. The test plays
// the module on a bare virtual line and fires the timers itself.

#include "host_fixture.h"
#include "model/initial_values_run.h"
#include "platform/port_map.h"

using namespace orbisk;
using namespace hosttest;

namespace {

Bytes version(int serial, std::uint16_t options = 0x0105, std::int8_t up = -3, std::int8_t fwd = 1)
{
    return le16(2) + le16(14) + le16(options) + le16(serial & 0xFFFF) + le16((serial >> 16) & 0xFFFF) +
           Bytes{static_cast<std::uint8_t>(up), static_cast<std::uint8_t>(fwd)};
}

Bytes orientation(double roll, double pitch, double azimuth)
{
    return le16(degreesToSignedCounts(roll)) + le16(degreesToSignedCounts(pitch)) + le16(degreesToCounts(azimuth));
}

}  // namespace

TEST_F(HostOnLine, StartUpOpensTheStoredPortAndAsksForTheVersion)
{
    ASSERT_TRUE(parts.profile.setComPort(kPort));
    host().startUp();
    EXPECT_EQ(parts.view.portDialogs, 0);
    EXPECT_TRUE(host().portOpen());
    EXPECT_EQ(host().port(), kPort);
    EXPECT_EQ(host().baud(), 9600);
    platform::LineSettings s;
    ASSERT_TRUE(line.peerSettings(s));
    EXPECT_EQ(s.baud, 9600);
    EXPECT_EQ(ids(sent(1)), (std::vector<int>{195}));
    // Sent with no time-out.
    EXPECT_FALSE(parts.timers.running(TimerId::Reply));
}

TEST_F(HostOnLine, StartUpShowsThePortDialogWithoutAUsableStoredPort)
{
    struct Case {
        int stored;
        bool deviceThere;
    };
    for (const Case c : {Case{0, true}, Case{9, true}, Case{kPort, false}}) {
        ASSERT_TRUE(parts.profile.setComPort(c.stored));
        if (!c.deviceThere)
            line.destroy();
        const int before = parts.view.portDialogs;
        // The dialog opens the port; the version is asked for when it ends.
        if (c.deviceThere)
            parts.view.portDialog = [&] { host().openPort(kPort); };
        host().startUp();
        EXPECT_EQ(parts.view.portDialogs, before + 1) << c.stored;
        if (c.deviceThere) {
            EXPECT_EQ(ids(sent(1)), (std::vector<int>{195})) << c.stored;
        }
        host().closePort();
        parts.view.portDialog = nullptr;
    }
}

TEST_F(HostOnLine, VersionIsShownAndTheOffsetsAreAskedFor)
{
    ASSERT_TRUE(host().openPort(kPort));
    EXPECT_EQ(titleText(host().version()), "Orbisk --- Serial number unknown");
    host().dispatch(message(195, version(42)));
    ASSERT_TRUE(host().version());
    EXPECT_EQ(titleText(host().version()), "Orbisk --- Serial number 42");
    EXPECT_EQ(versionPaneText(host().version()), " Version=2.14  Build Opts=ACI  Fwd=X  Up=-Z");
    EXPECT_TRUE(computeCommandStates(host().commandInputs()).serialNoChecked);
    EXPECT_EQ(parts.view.versions, 1);
    const auto requests = sent(1);
    ASSERT_EQ(ids(requests), (std::vector<int>{80}));
    EXPECT_EQ(requests[0].payload, Bytes(7, 0));

    // DINICAL asks for the declination; DPOWER forgets the version and asks again.
    host().dispatch(message(80, Bytes{0} + le16(100) + le16(0) + le16(0)));
    EXPECT_EQ(ids(sent(1)), (std::vector<int>{84}));
    const std::string power = "NAV MODULE READY";
    host().dispatch(message(68, Bytes(power.begin(), power.end()) + Bytes{0}));
    EXPECT_FALSE(host().version());
    EXPECT_FALSE(computeCommandStates(host().commandInputs()).serialNoChecked);
    EXPECT_EQ(ids(sent(1)), (std::vector<int>{195}));
    EXPECT_EQ(host().list().newest().name, "DPOWER");
    EXPECT_EQ(host().list().newest().text, power);

    host().dispatch(message(195, version(0, 0)));
    EXPECT_EQ(titleText(host().version()), "Orbisk --- Serial number unassigned");
    EXPECT_EQ(versionPaneText(host().version()), " Version=2.14  Build Opts=None  Fwd=X  Up=-Z");
}

TEST_F(HostOnLine, UnansweredRequestEndsInCompassSilentWithRetryOrCancel)
{
    ASSERT_TRUE(host().openPort(kPort));
    host().dispatch(message(195, version(7)));
    sent(1);

    host().requestSerialNumber();
    EXPECT_EQ(ids(sent(1)), (std::vector<int>{195}));
    ASSERT_TRUE(parts.timers.running(TimerId::Reply));
    EXPECT_EQ(parts.timers.interval(TimerId::Reply), 2000);

    // Retry sends the same request again with a fresh time-out.
    parts.boxes.answer(MessageAnswer::Retry);
    ASSERT_TRUE(parts.timers.fire(TimerId::Reply));
    EXPECT_EQ(parts.boxes.last().title, "Compass Silent");
    EXPECT_EQ(parts.boxes.last().text, "No reply to request for serial number.");
    EXPECT_EQ(parts.boxes.last().buttons, MessageButtons::RetryCancel);
    EXPECT_EQ(ids(sent(1)), (std::vector<int>{195}));
    EXPECT_TRUE(parts.timers.running(TimerId::Reply));

    // Cancel on the serial number forgets the version.
    parts.boxes.answer(MessageAnswer::Cancel);
    ASSERT_TRUE(parts.timers.fire(TimerId::Reply));
    EXPECT_FALSE(host().version());
    EXPECT_EQ(titleText(host().version()), "Orbisk --- Serial number unknown");
    EXPECT_FALSE(host().awaited());

    // A reply in time stops the timer.
    host().selfTest();
    EXPECT_EQ(ids(sent(1)), (std::vector<int>{72}));
    host().dispatch(message(72, le16(0)));
    EXPECT_FALSE(parts.timers.running(TimerId::Reply));
    EXPECT_EQ(host().list().newest().text, "All passed");

    // With no port the request is not sent and still ends in "Compass Silent".
    host().closePort();
    host().selfTest();
    parts.boxes.clear();
    ASSERT_TRUE(parts.timers.fire(TimerId::Reply));
    EXPECT_EQ(parts.boxes.last().text, "No reply to request for self test.");
}

// A reply the host did not ask for (the offsets it reads after a version)
// does not end the wait for one it did ask for.
TEST_F(HostOnLine, UnaskedRepliesDoNotEndTheWaitForAnAskedOne)
{
    ASSERT_TRUE(host().openPort(kPort));
    host().selfTest();
    host().dispatch(message(195, version(7)));  // sends 80 on its own
    host().dispatch(message(80, Bytes(7, 0)));
    EXPECT_TRUE(parts.timers.running(TimerId::Reply));
    ASSERT_TRUE(host().awaited());
    EXPECT_EQ(host().awaited()->id, 72);
    host().dispatch(message(72, le16(0x0003)));
    EXPECT_FALSE(parts.timers.running(TimerId::Reply));
    EXPECT_EQ(host().list().newest().text, "Results=0x0003");
}

TEST_F(HostOnLine, InitializeReadsOffsetsDeclinationAndRateThenOpensTheDialog)
{
    ASSERT_TRUE(host().openPort(kPort));
    host().initialize();
    auto r = sent(1);
    ASSERT_EQ(ids(r), (std::vector<int>{80}));
    EXPECT_EQ(r[0].payload, Bytes(7, 0));
    EXPECT_TRUE(parts.timers.running(TimerId::Reply));

    // Offsets 10, -3.5, 20 degrees: the sequence asks for the declination
    // (and DINICAL itself asks once more, without a time-out).
    host().dispatch(message(80, Bytes{0} + le16(1820) + le16(-637) + le16(3640)));
    r = sent(2);
    EXPECT_EQ(ids(r), (std::vector<int>{84, 84}));
    EXPECT_EQ(r[0].payload, Bytes(3, 0));
    host().dispatch(message(84, Bytes{0} + le16(-1820)));
    r = sent(1);
    ASSERT_EQ(ids(r), (std::vector<int>{127}));
    EXPECT_EQ(r[0].payload, (Bytes{0xFF, 0xFF}));
    EXPECT_TRUE(parts.view.initialValues.empty());
    host().dispatch(message(127, le16(145)));
    EXPECT_FALSE(parts.timers.running(TimerId::Reply));
    EXPECT_FALSE(host().initializing());
    ASSERT_EQ(parts.view.initialValues.size(), 1u);
    const InitialValues& v = parts.view.initialValues[0];
    EXPECT_NEAR(v.azimuthOffset, 10, 0.01);
    EXPECT_NEAR(v.rollOffset, -3.5, 0.01);
    EXPECT_NEAR(v.pitchOffset, 20, 0.01);
    EXPECT_NEAR(v.declination, -10, 0.01);
    EXPECT_EQ(v.intervalMs, 145);
}

TEST_F(HostOnLine, InitializeRepliesOfTheWrongLengthAreIncompatible)
{
    ASSERT_TRUE(host().openPort(kPort));
    for (const bool atRate : {false, true}) {
        parts.boxes.clear();
        host().initialize();
        if (atRate) {
            host().dispatch(message(80, Bytes(7, 0)));
            host().dispatch(message(84, Bytes(3, 0)));
            host().dispatch(message(127, Bytes(3, 0)));
        } else {
            host().dispatch(message(80, Bytes(9, 0)));
        }
        ASSERT_EQ(parts.boxes.count(), 1u) << atRate;
        EXPECT_EQ(parts.boxes.last().title, "Incompatibility");
        EXPECT_EQ(parts.boxes.last().text, "Firmware version is not compatible\nwith this version of Orbisk.");
        EXPECT_FALSE(host().initializing());
        EXPECT_TRUE(parts.view.initialValues.empty());
    }
}

TEST_F(HostOnLine, CancelOnASilentInitializeEndsTheSequence)
{
    ASSERT_TRUE(host().openPort(kPort));
    host().initialize();
    host().dispatch(message(80, Bytes(7, 0)));
    parts.boxes.answer(MessageAnswer::Cancel);
    ASSERT_TRUE(parts.timers.fire(TimerId::Reply));
    EXPECT_EQ(parts.boxes.last().text, "No reply to request for declination.");
    EXPECT_FALSE(host().initializing());
    host().dispatch(message(84, Bytes(3, 0)));
    EXPECT_TRUE(parts.view.initialValues.empty());
}

// Orientation every 20 ms: every one is logged, but only one per 80 ms is
// listed and shown.
TEST_F(HostOnLine, OrientationIsThrottledOnScreenButAllLogged)
{
    const auto file = parts.home.dataDir() / "CompassLog01.dta";
    parts.view.chosenFiles.push_back(file);
    host().logOpen();
    ASSERT_TRUE(host().log().isOpen());

    for (int i = 0; i < 8; ++i) {
        host().dispatch(message(112, orientation(1, 2, 10 + i)));
        if (i == 4) {
            ASSERT_TRUE(parts.timers.fire(TimerId::Throttle));  // 80 ms later
        }
        parts.clock.advance(20);
    }
    ASSERT_EQ(parts.view.attitudes.size(), 2u);
    EXPECT_NEAR(parts.view.attitudes[0].azimuth, 10, 0.01);
    EXPECT_NEAR(parts.view.attitudes[1].azimuth, 15, 0.01);
    EXPECT_NEAR(parts.view.attitudes[1].pitch, 2, 0.01);
    EXPECT_NEAR(parts.view.attitudes[1].roll, 1, 0.01);
    EXPECT_EQ(host().list().size(), 2u);
    EXPECT_EQ(parts.timers.interval(TimerId::Throttle), 80);

    const auto lines = linesOf(readFile(file));
    // Date line, empty line, header, eight data lines.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "Tue Mar  4 14:03:22 2025");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], " WinTime   Azim   Pitch    Roll  MtOfst   MDecl");
    EXPECT_EQ(lines[3], "14:03:22   10.0     2.0     1.0     0.0     0.0");
    EXPECT_EQ(lines[10], "14:03:22   17.0     2.0     1.0     0.0     0.0");

    const auto csv = linesOf(readFile(attitudeCsvPath(file)));
    ASSERT_EQ(csv.size(), 9u);
    EXPECT_EQ(csv[0], "local time,azimuth (deg),pitch (deg),roll (deg),body offset (deg),declination (deg)");
    EXPECT_EQ(csv[1], "2025-03-04 14:03:22.000,9.998,2.000,1.000,0.000,0.000");
    const auto messages = linesOf(readFile(messagesCsvPath(file)));
    ASSERT_EQ(messages.size(), 9u);
    EXPECT_EQ(messages[0], "local time,module tick (ms),id,name,text");
    EXPECT_EQ(messages[8], "2025-03-04 14:03:22.140,0,112,\"DORIENT\",\"Roll=1.0  Pitch=2.0  Azimuth=17.0\"");
}

TEST_F(HostOnLine, WhatTheLogRecordsBesideOrientation)
{
    ASSERT_TRUE(host().openPort(kPort));
    const auto file = parts.home.dataDir() / "log.dta";
    parts.view.chosenFiles.push_back(file);
    host().logOpen();
    ASSERT_TRUE(host().log().isOpen());

    // DINICAL keeps the body offset and reads the declination twice while
    // logging; each DIMVAR writes a line with it.
    host().dispatch(message(80, Bytes{0} + le16(1820) + le16(0) + le16(0)));
    EXPECT_EQ(ids(sent(2)), (std::vector<int>{84, 84}));
    host().dispatch(message(84, Bytes{0} + le16(-637)));
    host().dispatch(message(84, Bytes{0} + le16(-637)));
    // DBUG writes its text; DRMC reads the offsets.
    host().dispatch(message(126, Bytes{0, 'A'} + le16(-1) + le16(2)));
    host().dispatch(message(113, Bytes(24, 0)));
    EXPECT_EQ(ids(sent(1)), (std::vector<int>{80}));
    // DPOWER: an empty line, and the header again before the next line.
    host().dispatch(message(68, Bytes{'U', 'P', 0}));
    host().dispatch(message(112, orientation(0, 0, 90)));
    const std::vector<std::string> expected = {
        "Tue Mar  4 14:03:22 2025",
        "",
        " WinTime   Azim   Pitch    Roll  MtOfst   MDecl",
        "14:03:22    0.0     0.0     0.0    10.0    -3.5",
        "14:03:22    0.0     0.0     0.0    10.0    -3.5",
        "Type=A  -1(FFFF)  2(0002)",
        "",
        " WinTime   Azim   Pitch    Roll  MtOfst   MDecl",
        "14:03:22   90.0     0.0     0.0    10.0    -3.5",
    };
    EXPECT_EQ(linesOf(readFile(file)), expected);
}

TEST_F(HostOnLine, LogOpenOffersTheSerialNumberAndAsksBeforeAppendingOrTruncating)
{
    const auto dir = parts.home.dataDir();
    // Without a version the current name is offered, in the log directory.
    host().logOpen();
    ASSERT_EQ(parts.view.offeredNames.size(), 1u);
    EXPECT_EQ(parts.view.offeredNames[0], "CompassLog01.dta");
    EXPECT_EQ(parts.view.offeredDirectory, dir);
    EXPECT_FALSE(host().log().isOpen());

    host().dispatch(message(195, version(42)));
    const auto file = dir / "Compass042.dta";
    {
        std::ofstream(file) << "old line\n";
    }
    // Cancel goes back to the file dialog; Yes appends.
    parts.boxes.answer(MessageAnswer::Cancel);
    parts.boxes.answer(MessageAnswer::Yes);
    parts.view.chosenFiles = {file, file};
    host().logOpen();
    EXPECT_EQ(parts.view.offeredNames.back(), "Compass042.dta");
    ASSERT_EQ(parts.boxes.count(), 2u);
    EXPECT_EQ(parts.boxes.last().title, "File Exists");
    EXPECT_EQ(parts.boxes.last().text,
              file.string() + " exists and has 9 bytes.\nOpen to append? (If you reply \"no,\"\nthe contents of the file "
                              "will be lost.)");
    ASSERT_TRUE(host().log().isOpen());
    EXPECT_EQ(loggingPaneText(true, host().log().fileName()), " Logging to Compass042.dta");
    host().dispatch(message(112, orientation(0, 0, 1)));
    EXPECT_EQ(linesOf(readFile(file)),
              (std::vector<std::string>{"old line", "", "Tue Mar  4 14:03:22 2025", "",
                                        " WinTime   Azim   Pitch    Roll  MtOfst   MDecl",
                                        "14:03:22    1.0     0.0     0.0     0.0     0.0"}));

    // Open while open asks first; No keeps the log.
    parts.boxes.clear();
    host().logOpen();
    EXPECT_EQ(parts.boxes.last().title, " Log File Already Open");
    EXPECT_EQ(parts.boxes.last().text, "Compass042.dta\nis already open for logging.\nClose it?");
    EXPECT_TRUE(parts.boxes.last().defaultNo);
    EXPECT_TRUE(host().log().isOpen());

    // Yes closes it; No in "File Exists" truncates.
    parts.boxes.answer(MessageAnswer::Yes);
    parts.boxes.answer(MessageAnswer::No);
    parts.view.chosenFiles = {file};
    host().logOpen();
    ASSERT_TRUE(host().log().isOpen());
    EXPECT_EQ(linesOf(readFile(file)), (std::vector<std::string>{"Tue Mar  4 14:03:22 2025", ""}));
}

TEST_F(HostOnLine, AFileThatWillNotOpenKeepsTheDialogOpen)
{
    const auto missingDir = parts.home.dataDir() / "no" / "such" / "dir" / "x.dta";
    const auto good = parts.home.dataDir() / "x.dta";
    parts.view.chosenFiles = {missingDir, good};
    host().logOpen();
    ASSERT_GE(parts.boxes.count(), 1u);
    EXPECT_EQ(parts.boxes.shown()[0].title, "Open Failure");
    EXPECT_EQ(parts.boxes.shown()[0].text, missingDir.string() + " will not open.");
    EXPECT_FALSE(parts.boxes.shown()[0].detail.empty());
    ASSERT_TRUE(host().log().isOpen());
    EXPECT_EQ(host().log().path(), good);
}

TEST_F(HostOnLine, BumpMovesToTheNextNameOrFallsBackToTheOpenDialog)
{
    const auto dir = parts.home.dataDir();
    parts.view.chosenFiles = {dir / "CompassLog01.dta"};
    host().logOpen();
    host().logBump();
    EXPECT_EQ(host().log().fileName(), "CompassLog01A.dta");
    EXPECT_TRUE(host().log().isOpen());
    host().logBump();
    EXPECT_EQ(host().log().fileName(), "CompassLog01B.dta");
    EXPECT_EQ(linesOf(readFile(dir / "CompassLog01B.dta")), (std::vector<std::string>{"Tue Mar  4 14:03:22 2025", ""}));
    EXPECT_TRUE(std::filesystem::exists(dir / "CompassLog01B-attitude.csv"));

    // The next name exists already: the open dialog is shown instead.
    { std::ofstream(dir / "CompassLog01C.dta") << "x"; }
    const std::size_t offered = parts.view.offeredNames.size();
    host().logBump();
    EXPECT_EQ(parts.view.offeredNames.size(), offered + 1);
    EXPECT_FALSE(host().log().isOpen());
}

TEST(LogNames, BumpAndProposal)
{
    const std::pair<const char*, const char*> bumps[] = {
        {"CompassLog01.dta", "CompassLog01A.dta"}, {"CompassLog01A.dta", "CompassLog01B.dta"},
        {"Comt.dta", "Comu.dta"},                  {"Com9.dta", "Com9A.dta"},
        {"ComZ.dta", "ComZA.dta"},                 {"Comz.dta", "ComzA.dta"},
        {"noext", "noexu"},                       {"a.b.c", "b.b.c"},
        {".dta", ""},                              {"_.dta", "_A.dta"},
    };
    for (const auto& [from, to] : bumps)
        EXPECT_EQ(bumpedLogName(from), to) << from;
    EXPECT_EQ(proposedLogName(true, 42, "x.dta"), "Compass042.dta");
    EXPECT_EQ(proposedLogName(true, -1, "x.dta"), "x.dta");
    EXPECT_EQ(proposedLogName(false, 42, "x.dta"), "x.dta");
    EXPECT_EQ(formatLogLine(nullptr, {}), "   ??       0.0     0.0     0.0     0.0     0.0");
    std::tm t{};
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    EXPECT_EQ(formatLogLine(&t, {-1820, 3640, 0xFFFF, -637, 18204}), " 9:05:07  360.0    20.0   -10.0    -3.5   100.0");
}

TEST_F(HostOnLine, ResetModuleForgetsTheVersionAndBlanksTheStatusView)
{
    ASSERT_TRUE(host().openPort(kPort));
    host().dispatch(message(195, version(7)));
    host().dispatch(message(112, orientation(0, 0, 45)));
    ASSERT_TRUE(host().shownAttitude());
    sent(1);
    host().resetModule();
    EXPECT_EQ(ids(sent(1)), (std::vector<int>{66}));
    EXPECT_FALSE(host().version());
    EXPECT_FALSE(host().shownAttitude());
    EXPECT_EQ(parts.view.blanked, 1);
}

TEST_F(HostOnLine, CompensationCommands)
{
    ASSERT_TRUE(host().openPort(kPort));
    // Without the option bit only the status is asked for.
    host().compensationStatus();
    EXPECT_EQ(ids(sent(1)), (std::vector<int>{114}));
    host().dispatch(message(195, version(7, 0x0100)));
    sent(1);
    host().compensationStatus();
    auto r = sent(2);
    ASSERT_EQ(ids(r), (std::vector<int>{114, 103}));
    EXPECT_EQ(r[0].payload, Bytes{2});
    EXPECT_TRUE(r[1].payload.empty());
    host().setCompensationRunning(true);
    host().compensationAbort();
    host().compensationRevert();
    r = sent(2);
    ASSERT_EQ(ids(r), (std::vector<int>{114, 114}));
    EXPECT_EQ(r[0].payload, Bytes{3});
    EXPECT_EQ(r[1].payload, Bytes{4});
    EXPECT_FALSE(host().compensationRunning());
}

TEST_F(HostOnLine, BaudChangeReopensThePortOrSaysItCannot)
{
    ASSERT_TRUE(host().openPort(kPort));
    host().setBaud(9600);
    EXPECT_TRUE(parts.boxes.shown().empty());
    host().setBaud(38400);
    EXPECT_TRUE(host().portOpen());
    platform::LineSettings s;
    ASSERT_TRUE(line.peerSettings(s));
    EXPECT_EQ(s.baud, 38400);
    EXPECT_EQ(computeCommandStates(host().commandInputs()).baudChecked, 38400);

    line.destroy();
    host().setBaud(4800);
    EXPECT_EQ(host().baud(), 4800);
    EXPECT_FALSE(host().portOpen());
    ASSERT_EQ(parts.boxes.count(), 1u);
    EXPECT_EQ(parts.boxes.last().title, "Oops!");
    EXPECT_EQ(parts.boxes.last().text, "Serial port failed to\nreopen at new baud rate.");
}

TEST_F(HostOnLine, PulledLineClosesThePortAndSaysSo)
{
    ASSERT_TRUE(host().openPort(kPort));
    host().selfTest();
    line.hangUp();
    ASSERT_TRUE(testkit::waitUntil([&] { return parts.dispatcher.lineLost() == 1; }));
    host().onLineLost();
    EXPECT_FALSE(host().portOpen());
    EXPECT_FALSE(parts.timers.running(TimerId::Reply));
    ASSERT_EQ(parts.boxes.count(), 1u);
    EXPECT_EQ(parts.boxes.last().title, "Port Lost");
    EXPECT_EQ(portPaneText(host().port()), " No COM Port Open ");
}

TEST(HostTexts, PanesTitleAndCommands)
{
    EXPECT_EQ(portPaneText(3), " COM3 Open ");
    EXPECT_EQ(portPaneText(-1), " No COM Port Open ");
    EXPECT_EQ(loggingPaneText(false, "x"), " Not logging");
    EXPECT_EQ(loggingPaneText(true, "AVeryLongLogFileName123.dta"), " Logging to AVeryLongLogFileName");
    EXPECT_EQ(lostPaneText(3), " Lost: 3 ");
    EXPECT_EQ(aboutVersionText(), "Orbisk Version 1.04");
    EXPECT_EQ(axisLetter(2), "Y");
    EXPECT_EQ(axisLetter(-1), "-X");
    EXPECT_EQ(axisLetter(0), "?");
    EXPECT_EQ(axisLetter(4), "?");
    EXPECT_EQ(versionPaneText(VersionRecord{1, 2, 0x8001, 5, 7, -2}), " Version=1.02  Build Opts=AP  Fwd=-Y  Up=?");

    CommandInputs in;
    CommandStates s = computeCommandStates(in);
    EXPECT_FALSE(s.initialize || s.resetModule || s.startupDefaults || s.compensate || s.serialNoEnabled);
    EXPECT_FALSE(s.statusViewEnabled || s.navConsoleEnabled || s.logClose || s.logBump);
    in.statusViewShown = true;  // a shown Status View can always be hidden
    EXPECT_TRUE(computeCommandStates(in).statusViewEnabled);
    in = {};
    in.portOpen = in.logging = in.versionKnown = true;
    s = computeCommandStates(in);
    EXPECT_TRUE(s.initialize && s.resetModule && s.startupDefaults && s.compensate && s.serialNoEnabled);
    EXPECT_TRUE(s.statusViewEnabled && s.navConsoleEnabled && s.logClose && s.logBump && s.serialNoChecked);
}

// Only the pitch offset flagged: one offsets message with flag byte 4 and
// all three offsets, and the dialog ends on its echo.
TEST_F(HostOnLine, InitializationsWithOnlyThePitchSendOneMessageAndEndOnItsEcho)
{
    ASSERT_TRUE(host().openPort(kPort));
    InitialValuesRun run(host(), {1, 10, -3.5, 0, 100});
    bool ended = false;
    run.onEnded = [&] { ended = true; };
    ASSERT_TRUE(run.form().edited(Field::Pitch, "20"));
    Field focus{};
    ASSERT_EQ(run.ok(std::nullopt, focus), SettingsForm::OkCheck::Proceed);
    const auto r = sent(1);
    ASSERT_EQ(ids(r), (std::vector<int>{80}));
    EXPECT_EQ(r[0].payload, (Bytes{4} + le16(1820) + le16(-637) + le16(3640)));
    EXPECT_FALSE(ended);
    host().dispatch(message(80, r[0].payload));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(run.accepted());
    EXPECT_FALSE(parts.timers.running(TimerId::InitialValues));
    // Nothing but the read of the declination that every DINICAL brings.
    EXPECT_EQ(ids(sent(1, 200ms)), (std::vector<int>{84}));
}
