// CCompassIo against scripted compasses on virtual serial lines: the
// handshake, reply states and time-outs, the log, notifications, and a line
// that goes away.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "io_fixture.h"

using namespace std::chrono_literals;
using namespace tarsel;
using namespace tarsel::test;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds elapsed since t, for checking how long a request waited.
long msSince(Clock::time_point t) { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count(); }

// A peer that answers each line after `delay` with `reply`.
ScriptedPeer::Handler answerAfter(std::chrono::milliseconds delay, std::string reply)
{
    // The sleep runs on the peer's thread, so the reply comes that much after the line arrives.
    return [delay, reply](const std::string&, ScriptedPeer& peer) {
        std::this_thread::sleep_for(delay);
        peer.send(reply);
    };
}

}  // namespace

TEST_F(IoTest, OpensAtTheBaudRateAndFailsCleanlyWithoutADevice)
{
    {
        auto io = open(9600);
        ASSERT_EQ(io->threadState(), THREAD_IDLE) << io->openError();
        platform::LineSettings s;
        ASSERT_TRUE(line.peerSettings(s));
        EXPECT_EQ(s.baud, 9600);
        EXPECT_EQ(s.dataBits, 8);
        EXPECT_EQ(s.parity, platform::Parity::None);
        EXPECT_EQ(s.stopBits, 1);
        EXPECT_FALSE(io->breakHeld());
        // Before any request has been made, result() reports TUNE_NO_IO_OBJECT.
        EXPECT_EQ(io->result(), TUNE_NO_IO_OBJECT);
    }
    EXPECT_NE(finalLog.find(" *** Start of Session ***\r\n"), std::string::npos);
    EXPECT_NE(finalLog.find(" **** End of Session ****\r\n"), std::string::npos);

    CompassIoOptions missing;
    missing.commPort = 61;  // /dev/ttyS60: no such device
    missing.commBaud = 9600;
    CCompassIo none(missing);
    // The constructor does not throw on a missing device; it leaves the thread in THREAD_NO_PORT
    // and keeps the reason in openError().
    EXPECT_EQ(none.threadState(), THREAD_NO_PORT);
    EXPECT_NE(none.openError(), "");
}

TEST_F(IoTest, SlowBaudStartsInBreakAndTakesTheFirstReplyAsTheVersion)
{
    FakeParams compass;
    ScriptedPeer peer(line, [&](const std::string& l, ScriptedPeer& p) { compass.handle(l, p); });
    auto io = open(600);
    platform::LineSettings s;
    ASSERT_TRUE(line.peerSettings(s));
    // Asked for 600 baud, the line is opened at 2400 with break held, and the first reply is
    // awaited as the version (AWAIT_VERSION).
    EXPECT_EQ(s.baud, 2400);
    EXPECT_TRUE(io->breakHeld());
    EXPECT_EQ(io->result(), AWAIT_VERSION);

    // The compass answers a break with its version line, unasked.
    peer.send(framed("#!TARSEL Rev 2.05   12/03/99 00"));
    ASSERT_TRUE(testkit::waitUntil([&] { return io->result() == TUNE_SUCCESS; }));
    EXPECT_EQ(io->firmware().name, "TARSEL");
    EXPECT_EQ(io->firmwareRev(), 205);

    // The first request releases the break 40 ms before its text goes out.
    const auto asked = Clock::now();
    EXPECT_EQ(io->request(REQ_GET_PARAM, ID_cHDGrateIndex, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_GE(peer.firstByteAt() - asked, 40ms);
    EXPECT_FALSE(io->breakHeld());
}

TEST_F(IoTest, ParameterRoundTripsAndTheirSideEffects)
{
    FakeParams compass;
    compass.set(ID_cHDGrateIndex, "11");
    // 65535 does not fit the signed 16-bit store, so it is kept as -1, and widenParamValue
    // recovers 65535 from the row's type.
    compass.set(ID_wSLDiffGain, "65535");
    compass.set(ID_iVariation, "-12.3");
    ScriptedPeer peer(line, [&](const std::string& l, ScriptedPeer& p) { compass.handle(l, p); });
    auto io = open();

    EXPECT_EQ(io->request(REQ_GET_PARAM, ID_cHDGrateIndex, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(io->params().current(ID_cHDGrateIndex), 11);
    EXPECT_EQ(io->request(REQ_GET_PARAM, ID_wSLDiffGain, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(widenParamValue(*paramInfo(ID_wSLDiffGain), io->params().current(ID_wSLDiffGain)), 65535);
    EXPECT_EQ(io->request(REQ_GET_PARAM, ID_iVariation, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(io->params().current(ID_iVariation), -123);

    // A write is not copied into the current value; a later query reads it back.
    io->params().setToWrite(ID_iVariation, 55);
    EXPECT_EQ(io->request(REQ_PUT_PARAM, ID_iVariation, kWaitParamMs), TUNE_SUCCESS);
    // 55 tenths goes out as "5.5" because the decimal radix is on.
    EXPECT_EQ(compass.writes.back(), "IE4=5.5");
    EXPECT_EQ(io->params().current(ID_iVariation), -123);

    // Decimal radix off: angles travel as plain integers.
    io->params().setToWrite(ID_fDecimalHex, 0);
    EXPECT_EQ(io->request(REQ_PUT_PARAM, ID_fDecimalHex, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_FALSE(io->anglesX10());
    EXPECT_FALSE(io->decimalRadix());
    io->params().setToWrite(ID_iVariation, 123);
    EXPECT_EQ(io->request(REQ_PUT_PARAM, ID_iVariation, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(compass.writes.back(), "IE4=123");
    io->params().setToWrite(ID_fAnglesInDegrees, 1);
    EXPECT_EQ(io->request(REQ_PUT_PARAM, ID_fAnglesInDegrees, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_FALSE(io->anglesX10()) << "tenths need the decimal radix";

    // SAMPLE-mode count and RUN mode.
    EXPECT_TRUE(io->sampleMode());
    // In SAMPLE mode the wait for data is 73 ms per sample plus 700 ms: 4000 before the count is
    // written, and 73 * 10 + 700 = 1430 after it.
    EXPECT_EQ(io->sampleModeTimeoutMs(), 4000);
    io->params().setToWrite(ID_cSampleModeCount, 10);
    EXPECT_EQ(io->request(REQ_PUT_PARAM, ID_cSampleModeCount, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(io->sampleModeTimeoutMs(), 1430);
    compass.set(ID_fRunStop, "1");
    // Reading RunStop as 1 is enough to leave SAMPLE mode; no write is needed.
    EXPECT_EQ(io->request(REQ_GET_PARAM, ID_fRunStop, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_FALSE(io->sampleMode());

    // The compass refuses: its error digit becomes the result.
    compass.refuse(ID_cHDGrateIndex, '6');
    io->params().setToWrite(ID_cHDGrateIndex, 3);
    // Refusal digit '6' gives TUNE_WR_PROT.
    EXPECT_EQ(io->request(REQ_PUT_PARAM, ID_cHDGrateIndex, kWaitParamMs), TUNE_WR_PROT);

    // IDs outside the table and unknown codes send nothing.
    const std::size_t sent = peer.lines().size();
    // The id 81 and the request code 10 are both refused before anything is sent, so the peer's
    // line count stays the same.
    EXPECT_EQ(io->request(REQ_GET_PARAM, 81, kWaitParamMs), TUNE_ADR_BAD);
    EXPECT_EQ(io->request(10, 0, kWaitParamMs), TUNE_CMD_BAD);
    EXPECT_EQ(peer.lines().size(), sent);
}

TEST_F(IoTest, AReplyAfter800MsIsTooLate)
{
    // The peer answers 20 ms after the 800 ms parameter wait has run out.
    ScriptedPeer peer(line, answerAfter(820ms, framed("#12")));
    auto io = open();
    auto t0 = Clock::now();
    EXPECT_EQ(io->request(REQ_GET_PARAM, ID_cHDGrateIndex, kWaitParamMs), TUNE_TIMEOUT);
    EXPECT_GE(msSince(t0), 800);

    // The late reply finds no request waiting and is dropped, not taken by the next one.
    ASSERT_TRUE(testkit::waitUntil([&] { return io->counters().framesTaken == 1; }));
    peer.setHandler(answerAfter(600ms, framed("#7")));
    EXPECT_EQ(io->request(REQ_GET_PARAM, ID_cHDGrateIndex, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(io->params().current(ID_cHDGrateIndex), 7);

    std::string log;
    ASSERT_TRUE(io->copyLog(log));
    EXPECT_NE(log.find(" Error: Timeout\r\n"), std::string::npos);
    // Log lines pair a direction tag and a tab with the framed text, checksum included.
    EXPECT_NE(log.find(" Send:\t#BAA?*7D\r\n"), std::string::npos);
    EXPECT_NE(log.find(" Recv:\t#7*37\r\n"), std::string::npos);
}

TEST_F(IoTest, DataQueriesWaitTheSampleModeTime)
{
    FakeParams compass;
    ScriptedPeer peer(line, [&](const std::string& l, ScriptedPeer& p) { compass.handle(l, p); });
    auto io = open();
    io->params().setToWrite(ID_cSampleModeCount, 20);
    ASSERT_EQ(io->request(REQ_PUT_PARAM, ID_cSampleModeCount, kWaitParamMs), TUNE_SUCCESS);
    // 20 samples give 73 * 20 + 700 = 2160 ms, the least time the next query may wait.
    ASSERT_EQ(io->sampleModeTimeoutMs(), 73 * 20 + 700);

    // A silent compass: the query ends on the SAMPLE-mode time-out, keeping the old values.
    auto t0 = Clock::now();
    EXPECT_EQ(io->request(REQ_HDG, 0, kWaitDataMs), TUNE_TIMEOUT);
    const long waited = msSince(t0);
    // The upper bound of 3500 ms shows that the SAMPLE-mode time is used and not a longer fixed
    // wait.
    EXPECT_GE(waited, 2160);
    EXPECT_LT(waited, 3500);

    // In RUN mode data queries wait 800 ms.
    io->params().setToWrite(ID_fRunStop, 1);
    ASSERT_EQ(io->request(REQ_PUT_PARAM, ID_fRunStop, kWaitParamMs), TUNE_SUCCESS);
    t0 = Clock::now();
    EXPECT_EQ(io->request(REQ_HDT, 0, kWaitDataMs), TUNE_TIMEOUT);
    EXPECT_GE(msSince(t0), 800);
    EXPECT_LT(msSince(t0), 2000);
}

TEST_F(IoTest, DataQueriesCompleteOnTheirOwnSentenceOnly)
{
    const std::string hdt = framed("$HCHDT,123.4,T");
    const std::string hdg = framed("$HCHDG,100.0,0.0,E,5.5,W");
    // The peer answers only the HDG query, sending an HDT, an HDG with an over-long field and then
    // a valid HDG, so the request must pass over the first two.
    ScriptedPeer peer(line, [&](const std::string& l, ScriptedPeer& p) {
        if (l.starts_with("$KVXCQ,HDG"))
            p.send(hdt + framed("$HCHDG,12345678,,,,") + hdg);  // another type, a malformed one, then ours
    });
    auto io = open();
    EXPECT_EQ(io->request(REQ_HDG, 0, kWaitDataMs), TUNE_SUCCESS);
    EXPECT_EQ(io->hdg().heading, 1000);
    EXPECT_EQ(io->hdg().variation, -55);
    EXPECT_EQ(io->hdt().heading, 1234) << "the HDT that came first was kept as unsolicited";
    // Notifications are delivered only while the host thread pumps, so the test pumps until the
    // HDT event is in.
    pumpUntil([&] { return host.count(NOTIFY_HDT) == 1; });
    EXPECT_EQ(host.count(NOTIFY_HDG), 0) << "the awaited reply posts no event";
    EXPECT_EQ(peer.lines().front(), "$KVXCQ,HDG*30\r\n");
}

TEST_F(IoTest, UnsolicitedSentencesNotifyTheHostThread)
{
    ScriptedPeer peer(line);
    auto io = open();
    // Disabling the XDR event keeps it from being posted, but the value is still stored.
    io->setEventDisabled(NMEA_XDR, true);
    peer.send(framed("$PKVXHPR,10.0,N,-1.5,O,2.5,P") + framed("$HCXDR,A,1.5,D,PITCH,A,-2.5,D,ROLL") +
              framed("$PKVXCCD,1,2,3,4,5,6,") + framed("$PKVXRCD,1,2,3,4,5,6,7,8,9,10") + "123.4\r" +
              framed("$HCHDT,,T"));
    pumpUntil([&] { return host.kinds.size() >= 5; });
    // Six frames go in, and the disabled XDR is the one missing from the five events posted.
    EXPECT_EQ(host.kinds, (std::vector<int>{NOTIFY_HPR, NOTIFY_CCD, NOTIFY_RCD, NOTIFY_ASCII, NOTIFY_HDT}));
    // Every notification runs on the thread that pumps, not on the I/O thread.
    for (auto id : host.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(io->hpr().heading, 100);
    EXPECT_EQ(io->hpr().pitchStatus, 'O');
    EXPECT_EQ(io->xdr().present, XDR_PITCH | XDR_ROLL) << "stored even with its event off";
    EXPECT_EQ(io->ccd().noHeading, 1);
    EXPECT_EQ(io->rcd().magCsr, 10);
    EXPECT_EQ(io->asciiHeading(), 1234);
    EXPECT_EQ(io->hdt().noHeading, 1);
    EXPECT_EQ(io->counters().framesTaken, 6u);
}

TEST_F(IoTest, StatusBytesPostResetAndAlert)
{
    FakeParams compass;
    ScriptedPeer peer(line, [&](const std::string& l, ScriptedPeer& p) { compass.handle(l, p); });
    auto io = open();
    // Status 0x40 posts a reset, and 0x01 an alert.
    compass.status = "40";
    io->params().setToWrite(ID_cHDGrateIndex, 0);
    EXPECT_EQ(io->request(REQ_PUT_PARAM, ID_cHDGrateIndex, kWaitParamMs), TUNE_SUCCESS);
    pumpUntil([&] { return !host.kinds.empty(); });
    EXPECT_EQ(host.kinds, std::vector<int>{NOTIFY_RESET});
    EXPECT_TRUE(io->wasReset());

    host.kinds.clear();
    compass.status = "01";
    EXPECT_EQ(io->request(REQ_PUT_PARAM, ID_cHDGrateIndex, kWaitParamMs), TUNE_SUCCESS);
    pumpUntil([&] { return !host.kinds.empty(); });
    EXPECT_EQ(host.kinds, std::vector<int>{NOTIFY_ALERT});
    EXPECT_EQ(io->statusByte(), 1);

    // The version reply carries one too.
    host.kinds.clear();
    // C0 has the 0x40 bit set, so the version reply posts a reset; the whole framed line is kept
    // as the signature.
    compass.status = "C0";
    EXPECT_EQ(io->request(REQ_VERSION, 0, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(io->firmware().version, "Rev 2.05   12/03/99");
    EXPECT_EQ(io->firmware().signature, framed("#!TARSEL Rev 2.05   12/03/99 C0"));
    pumpUntil([&] { return !host.kinds.empty(); });
    EXPECT_EQ(host.kinds, std::vector<int>{NOTIFY_RESET});
}

TEST_F(IoTest, TextRequests)
{
    FakeParams compass;
    compass.set(ID_cHPRrateIndex, "9");
    ScriptedPeer peer(line, [&](const std::string& l, ScriptedPeer& p) { compass.handle(l, p); });
    auto io = open();

    io->setCommandText("#BAD?");
    EXPECT_EQ(io->request(REQ_TEXT, 0, kWaitParamMs), TUNE_SUCCESS);
    // Only a '#' query waits for a reply, and it replaces the command text; a '#' write leaves the
    // text as it was.
    EXPECT_EQ(io->commandText(), framed("#9")) << "a '#' query's reply replaces the text";

    io->setCommandText("#BAD=3");
    EXPECT_EQ(io->request(REQ_TEXT, 0, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(compass.get(ID_cHPRrateIndex), "3");
    EXPECT_EQ(io->commandText(), "#BAD=3");

    // Not a '#' command: sent with its checksum, nothing awaited.
    io->setCommandText("$PKVXSET,1");
    EXPECT_EQ(io->request(REQ_TEXT, 0, kWaitParamMs), TUNE_SUCCESS);
    // The earlier two commands sent two lines, so the unawaited text is the third.
    ASSERT_TRUE(peer.waitForLines(3));
    EXPECT_EQ(peer.lines()[2], framed("$PKVXSET,1"));

    // 85 characters is over the limit and returns TUNE_TOO_MANY without sending; 84, the '$' with
    // 83 more, still goes out.
    io->setCommandText(std::string(85, 'A'));
    EXPECT_EQ(io->request(REQ_TEXT, 0, kWaitParamMs), TUNE_TOO_MANY);
    io->setCommandText("$" + std::string(83, 'A'));
    EXPECT_EQ(io->request(REQ_TEXT, 0, kWaitParamMs), TUNE_SUCCESS);
    ASSERT_TRUE(peer.waitForLines(4));
    EXPECT_EQ(peer.lines().size(), 4u) << "the 85-character text never went out";
}

TEST_F(IoTest, BadInputIsCountedAndLoggedOnce)
{
    ScriptedPeer peer(line);
    auto io = open();
    const std::string good = framed("$HCHDT,1.0,T");
    // The frames taken are the two good HDTs, the unknown $SDHDG and the bare heading after "zz",
    // four in all.
    peer.send("garbage" + good + "$HCHDT,2.0,T*00\r\n" + good + framed("$SDHDG,229.8,,,1.3,E") + "zz123.4\r");
    ASSERT_TRUE(testkit::waitUntil([&] { return io->counters().framesTaken == 4; }));
    const StreamCounters c = io->counters();
    EXPECT_EQ(c.badChecksums, 1);
    EXPECT_EQ(c.unknownSentences, 1);
    // 7 for "garbage", 17 for the bad-checksum sentence with its CR LF, and 2 for "zz".
    EXPECT_EQ(c.orphanChars, 7 + 17 + 2);
    std::string log;
    ASSERT_TRUE(io->copyLog(log));
    EXPECT_NE(log.find(" Ignore:\tgarbage\r\n"), std::string::npos);
    // A bad-checksum sentence is logged with its own CR LF, so its entry ends in two line ends.
    EXPECT_NE(log.find(" Ignore:\t$HCHDT,2.0,T*00\r\n\r\n"), std::string::npos);
    EXPECT_NE(log.find(" Ignore:\tzz\r\n"), std::string::npos);
    EXPECT_NE(log.find(" Recv:\t$SDHDG"), std::string::npos) << "unknown sentences are always logged";

    // LogAll off: only unknown sentences and replies are logged.
    io->setLogAll(false);
    peer.send(good + framed("$PTNTHTM,1"));
    ASSERT_TRUE(testkit::waitUntil([&] { return io->counters().framesTaken == 6; }));
    ASSERT_TRUE(io->copyLog(log));
    EXPECT_EQ(log.find("HCHDT"), std::string::npos);
    EXPECT_NE(log.find("PTNTHTM"), std::string::npos);
}

TEST_F(IoTest, AFullBufferWithoutAFrameIsDiscardedAndReadingGoesOn)
{
    ScriptedPeer peer(line);
    auto io = open();
    // 3000 bytes starting with '$' and never ending overflow the 2048-byte buffer.
    peer.send("$" + std::string(2999, 'x'));  // a frame start that never completes
    ASSERT_TRUE(testkit::waitUntil([&] { return io->counters().orphanChars >= 2048; }));
    peer.send("\r\n" + framed("$HCHDT,42.0,T"));
    ASSERT_TRUE(testkit::waitUntil([&] { return io->counters().framesTaken == 1; }));
    EXPECT_EQ(io->hdt().heading, 420);
    // All 3000 bytes and the CR LF that follows are orphans; the first 2048 are logged as one
    // Ignore entry.
    EXPECT_EQ(io->counters().orphanChars, 3000 + 2);
    std::string log;
    ASSERT_TRUE(io->copyLog(log));
    EXPECT_NE(log.find(" Ignore:\t$" + std::string(2047, 'x') + "\r\n"), std::string::npos);
}

TEST_F(IoTest, RealDeviceStreamsAreCountedAndDropped)
{
    std::ifstream in(std::string(TARSEL_NMEA_DATA) + "/gpsd_tnt-revolution.nmea", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream raw;
    raw << in.rdbuf();
    const std::string lfOnly = raw.str();

    ScriptedPeer peer(line);
    auto io = open();
    // As captured (LF only): no frame has its LF four places after the '*'.
    peer.send(lfOnly);
    // The last bytes of the stream may still be held in case they begin a frame, so the wait
    // allows up to 100 of them to be missing.
    ASSERT_TRUE(testkit::waitUntil([&] { return io->counters().orphanChars > lfOnly.size() - 100; }));
    EXPECT_EQ(io->counters().framesTaken, 0u);

    // As the compass sends them (CR LF): the $HCXDR lines parse, the others are unknown.
    std::string crlf;
    for (char ch : lfOnly)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    peer.send(crlf);
    // 60 frames: 50 unknown sentences and 10 $HCXDR lines, with no checksum faults.
    ASSERT_TRUE(testkit::waitUntil([&] { return io->counters().framesTaken == 60; }));
    EXPECT_EQ(io->counters().unknownSentences, 50);
    EXPECT_EQ(io->counters().badChecksums, 0);
    const XdrData x = io->xdr();
    EXPECT_EQ(x.present, 0x1F);
    EXPECT_EQ(x.magZ, -9006);  // the last $HCXDR line
}

TEST_F(IoTest, CopyLogEmptiesTheSessionLog)
{
    ScriptedPeer peer(line, answerAfter(0ms, framed("#5")));
    auto io = open();
    ASSERT_EQ(io->request(REQ_GET_PARAM, ID_cHDGrateIndex, kWaitParamMs), TUNE_SUCCESS);
    std::string first, second;
    ASSERT_TRUE(io->copyLog(first));
    // The marker comes after a 12-character prefix at the head of the first log line.
    EXPECT_EQ(first.find(" *** Start of Session ***"), 12u);
    EXPECT_NE(first.find("#BAA?"), std::string::npos);
    ASSERT_EQ(io->request(REQ_GET_PARAM, ID_cHDTrateIndex, kWaitParamMs), TUNE_SUCCESS);
    ASSERT_TRUE(io->copyLog(second));
    // Each copy empties the log, so the second copy holds only what came after the first, and a
    // third copy with nothing new returns an empty string.
    EXPECT_EQ(second.find("Start of Session"), std::string::npos);
    EXPECT_EQ(second.find("#BAA?"), std::string::npos);
    EXPECT_NE(second.find("#BAB?"), std::string::npos);
    ASSERT_TRUE(io->copyLog(second));
    EXPECT_EQ(second, "");
}

TEST_F(IoTest, TheLogStaysBoundedUnderAStream)
{
    ScriptedPeer peer(line);
    auto io = open();
    std::string burst;
    // 300 sentences add up to far more than the bound the log is held to.
    for (int i = 0; i < 300; ++i)
        burst += framed("$HCHDT," + std::to_string(i) + ".0,T");
    peer.send(burst);
    ASSERT_TRUE(testkit::waitUntil([&] { return io->counters().framesTaken == 300; }));
    std::string log;
    ASSERT_TRUE(io->copyLog(log));
    // The log keeps its newest part: the last sentence is present and the session start is gone.
    EXPECT_LT(log.size(), 4100u);
    EXPECT_NE(log.find("$HCHDT,299.0,T"), std::string::npos);
    EXPECT_EQ(log.find(" *** Start of Session ***"), std::string::npos) << "the oldest part went";
}

TEST_F(IoTest, ARequestWhileTheThreadQuitsNeverTouchesThePort)
{
    ScriptedPeer peer(line);
    auto io = open();
    // Once the thread is quitting, requests return TUNE_THREAD_EXIT_ERROR without writing to the
    // port, and copyLog returns false.
    io->request(REQ_QUIT, 0, kWaitQuitMs);
    EXPECT_EQ(io->threadState(), THREAD_QUITTING);
    EXPECT_EQ(io->request(REQ_HDG, 0, kWaitDataMs), TUNE_THREAD_EXIT_ERROR);
    EXPECT_EQ(io->request(REQ_GET_PARAM, ID_fRunStop, kWaitParamMs), TUNE_THREAD_EXIT_ERROR);
    std::string log;
    EXPECT_FALSE(io->copyLog(log));
    std::this_thread::sleep_for(100ms);  // give stray bytes time to show up
    EXPECT_EQ(peer.bytesReceived(), 0u);
}

TEST_F(IoTest, ACallerThatGaveUpNeverGetsAStaleResult)
{
    ScriptedPeer peer(line);  // silent at first
    auto io = open();
    // 50 ms is shorter than any reply, so the handshake gives up with TUNE_EVENT_ERR while its
    // read is still outstanding.
    EXPECT_EQ(io->handshake(REQ_GET_PARAM, ID_cHDGrateIndex, 50), TUNE_EVENT_ERR);
    // The thread is still waiting for the first reply; this request waits for its own.
    peer.setHandler(answerAfter(0ms, framed("#4")));
    EXPECT_EQ(io->request(REQ_GET_PARAM, ID_cHDTrateIndex, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(io->params().current(ID_cHDTrateIndex), 4);
}

TEST_F(IoTest, ALineThatHangsUpDuringARequestEndsTheThread)
{
    // The peer drops the line as soon as a request arrives.
    ScriptedPeer peer(line, [](const std::string&, ScriptedPeer& p) { p.hangUp(); });
    auto io = open();
    // A read error on the line ends the request with TUNE_PORT_READ_ERROR, and the thread then
    // quits.
    EXPECT_EQ(io->request(REQ_HDG, 0, kWaitDataMs), TUNE_PORT_READ_ERROR);
    ASSERT_TRUE(testkit::waitUntil([&] { return io->threadState() == THREAD_QUITTING; }));
    EXPECT_EQ(io->request(REQ_HDG, 0, kWaitDataMs), TUNE_THREAD_EXIT_ERROR);
    io.reset();
    // The disconnect and the end of the session are written to the log when io is destroyed.
    EXPECT_NE(finalLog.find(" Error: Port Disconnected\r\n"), std::string::npos);
    EXPECT_NE(finalLog.find(" **** End of Session ****\r\n"), std::string::npos);
}

TEST_F(IoTest, ALineThatHangsUpWhileIdleEndsTheThread)
{
    ScriptedPeer peer(line);
    auto io = open();
    peer.send(framed("$HCHDT,1.0,T"));
    ASSERT_TRUE(testkit::waitUntil([&] { return io->counters().framesTaken == 1; }));
    peer.hangUp();
    ASSERT_TRUE(testkit::waitUntil([&] { return io->threadState() == THREAD_QUITTING; }));
    // With no request waiting, the read error is kept as the I/O object's result.
    EXPECT_EQ(io->result(), TUNE_PORT_READ_ERROR);
}

// A reply says what it answers. Another request's reply (late, after its
// caller gave up) arriving first is counted and logged, and the waiting
// request takes its own reply after it.
struct ForeignReplyCase {
    const char* name;
    int code;
    int id;
    std::string foreign;  // sent first
    std::string own;      // then the request's own reply
    int result;
    // Checked only for reads; writes set the row's value to 5 before the request.
    std::int16_t value;   // the row's current value afterwards (reads)
};

class ForeignReplies : public IoTest, public ::testing::WithParamInterface<ForeignReplyCase> {};

TEST_P(ForeignReplies, AreCountedAndTheRequestWaitsForItsOwn)
{
    const ForeignReplyCase& c = GetParam();
    ScriptedPeer peer(line, [&](const std::string&, ScriptedPeer& p) {
        // The foreign reply goes first and the own reply 50 ms after it, so the two never arrive
        // in one read.
        p.send(framed(c.foreign));
        std::this_thread::sleep_for(50ms);
        p.send(framed(c.own));
    });
    auto io = open();
    io->params().setToWrite(c.id, 5);
    EXPECT_EQ(io->request(c.code, c.id, kWaitParamMs), c.result);
    if (c.code == REQ_GET_PARAM) {
        EXPECT_EQ(io->params().current(c.id), c.value);
    }
    // Exactly one reply is counted as stray: the foreign one.
    EXPECT_EQ(io->counters().strayReplies, 1);
    std::string log;
    ASSERT_TRUE(io->copyLog(log));
    // framed with an empty ending matches the logged text whatever line end follows it.
    EXPECT_NE(log.find(" Ignore:\t" + framed(c.foreign, "")), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignReplies,
    ::testing::Values(
        ForeignReplyCase {"RateIndexBeforeVariation", REQ_GET_PARAM, ID_iVariation, "#BAA,08", "#IE4,-12.3", TUNE_SUCCESS, -123},
        ForeignReplyCase {"VersionBeforeRateIndex", REQ_GET_PARAM, ID_cHDGrateIndex, "#!TARSEL Rev 2.05   12/03/99 00", "#BAA,11", TUNE_SUCCESS, 11},
        ForeignReplyCase {"WriteAckBeforeRead", REQ_GET_PARAM, ID_cHDGrateIndex, "#!0000", "#BAA,11", TUNE_SUCCESS, 11},
        ForeignReplyCase {"ValueBeforeFlag", REQ_GET_PARAM, ID_fRunStop, "#BAA,08", "#1", TUNE_SUCCESS, 1},
        ForeignReplyCase {"ValueBeforeWriteAck", REQ_PUT_PARAM, ID_cHDGrateIndex, "#BAA,08", "#!0000", TUNE_SUCCESS, 0},
        ForeignReplyCase {"FlagBeforeRefusedWrite", REQ_PUT_PARAM, ID_cHDGrateIndex, "#1", "#!1600", TUNE_WR_PROT, 0},
        ForeignReplyCase {"WriteAckBeforeVersion", REQ_VERSION, 0, "#!0000", "#!TARSEL Rev 2.05   12/03/99 00", TUNE_SUCCESS, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused read gives the error its digit stands for, never success with a value.
TEST_F(IoTest, ARefusedReadGivesTheErrorOfItsDigit)
{
    std::string refusal;
    ScriptedPeer peer(line, [&](const std::string&, ScriptedPeer& p) { p.send(framed(refusal)); });
    auto io = open();
    // Seeded with 8, so a refusal that wrote a value would show up.
    io->params().setCurrent(ID_cHDGrateIndex, 8);
    // Each refusal code gives its own error for a plain read, a flag read and a version request
    // alike.
    const std::pair<const char*, int> cases[] = {{"#!18", TUNE_EE_ERROR}, {"#!13", TUNE_ADR_BAD}, {"#!11", TUNE_TYPE_BAD}};
    for (const auto& [text, result] : cases) {
        refusal = text;
        EXPECT_EQ(io->request(REQ_GET_PARAM, ID_cHDGrateIndex, kWaitParamMs), result) << text;
        EXPECT_EQ(io->params().current(ID_cHDGrateIndex), 8) << "a refusal stores no value";
        EXPECT_EQ(io->request(REQ_GET_PARAM, ID_fRunStop, kWaitParamMs), result) << text;
        EXPECT_EQ(io->request(REQ_VERSION, 0, kWaitParamMs), result) << text;
    }
}

// With the ASCII event off, a bare heading that arrives while a read waits
// is not the reply: it is counted and dropped, and the read takes its own.
TEST_F(IoTest, ABareHeadingIsNeverAParameterReply)
{
    ScriptedPeer peer(line, [&](const std::string& l, ScriptedPeer& p) {
        p.send("123.4\r");
        std::this_thread::sleep_for(50ms);
        // Writes, the lines with '=', get an acknowledgement; reads get "#BA7,10".
        p.send(framed(l.find('=') != std::string::npos ? "#!0000" : "#BA7,10"));
    });
    auto io = open();
    io->setEventDisabled(NMEA_ASCII, true);
    EXPECT_EQ(io->request(REQ_GET_PARAM, ID_cSampleModeCount, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(io->params().current(ID_cSampleModeCount), 10);
    EXPECT_EQ(io->sampleModeTimeoutMs(), 73 * 10 + 700);
    io->params().setToWrite(ID_cSampleModeCount, 12);
    EXPECT_EQ(io->request(REQ_PUT_PARAM, ID_cSampleModeCount, kWaitParamMs), TUNE_SUCCESS);
    // One bare heading is dropped per request, two in all, and neither counts as a stray reply.
    EXPECT_EQ(io->counters().droppedHeadings, 2);
    EXPECT_EQ(io->counters().strayReplies, 0);
}
