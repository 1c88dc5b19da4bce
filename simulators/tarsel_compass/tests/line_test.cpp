// The simulator from the outside: a program's serial port on the virtual
// line, exactly as the control module and Vantor32 talk to it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <thread>

#include "line_helpers.h"
#include "platform/port_map.h"
#include "platform/serial_port.h"
#include "tarsel_sim/compass_simulator.h"
#include "test_home.h"

using namespace std::chrono_literals;
using namespace tarsel_sim;
using namespace tarsel_test;
using Clock = std::chrono::steady_clock;

namespace {

// The number the simulator registers under and the host port opens.
constexpr int kPort = 7;

double millisSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Each test gets a fresh home, a simulator on kPort, and a host port on the same number at 8N1.
// Members are destroyed in reverse order, so the reader and port go before the simulator, and the
// home outlives all three.
class Line : public ::testing::Test {
protected:
    void SetUp() override { startSimulator({}); }

    void startSimulator(SimulatorOptions options, int baud = 19200)
    {
        // This overrides whatever value the caller passed, on every start.
        options.device.restartSilenceMs = 200;
        sim = std::make_unique<CompassSimulator>(options);
        // A quiet line unless a test turns sentences on.
        for (int i = 0; i < kSentenceTypeCount; ++i)
            sim->setParameter(rateParameter(static_cast<SentenceType>(i)), 0);
        ASSERT_TRUE(sim->start(kPort));
        ASSERT_TRUE(port.openNumber(kPort));
        ASSERT_TRUE(port.configure({baud, 8, platform::Parity::None, 1}));
    }

    // The whole command must go out in a single write call.
    void send(const std::string& bytes)
    {
        std::size_t written = 0;
        ASSERT_TRUE(port.write(bytes.data(), bytes.size(), written));
        ASSERT_EQ(written, bytes.size());
    }

    // Sends a command with its checksum; the body of the first line that
    // starts with `prefix`, or "" when none comes within `timeout`.
    std::string request(const std::string& body, const std::string& prefix = "#",
                        std::chrono::milliseconds timeout = 1500ms)
    {
        // Lines that arrive before the match are kept in reader.skipped(). A bad checksum is only
        // an expectation failure, and the body is still returned.
        send(withChecksum(body));
        const auto line = reader.nextStartingWith(prefix, timeout);
        if (!line)
            return {};
        EXPECT_TRUE(checksumValid(*line)) << *line;
        return bodyOf(*line);
    }

    // Expects success digit 0 and returns the status byte. The result is -1 when the reply has no
    // status field or no reply came.
    int writeStatus(const std::string& body)
    {
        int status = -1;
        EXPECT_EQ(decodeWriteReply(request(body), status), 0) << body;
        return status;
    }

    testkit::ScopedTestHome home;
    std::unique_ptr<CompassSimulator> sim;
    platform::SerialPort port;
    // Declared after `port` because it holds a reference to it.
    LineReader reader {port};
};

// Enables every sentence and sends every query kind, then classifies each line for 1.5 s. Framed
// lines must carry a valid checksum. '$' sentences must decode and show a point, except RCD, whose
// fields are all integers. CR-only lines are heading-only output and must stay at or below 3599
// tenths.
TEST_F(Line, EveryLineItSendsIsWellFormed)
{
    sim->setMotion(MotionScript::rotate(40, {0, 4, -3}));
    sim->setParameter(ID_cXDRcontentFlags, 0x7F);
    for (int i = 0; i < kSentenceTypeCount; ++i)
        sim->setParameter(rateParameter(static_cast<SentenceType>(i)), 13);
    for (const char* q : {"$KVXCQ,HDG", "$KVXCQ,HDT", "$KVXCQ,XDR", "$ZIZU,HPR", "$ZIZU,CCD", "$ZIZU,RCD", "#X?",
                          "#BAA?", "#FA0.3?", "#IE4=-1.5", "#IE4?", "#Q?"})
        send(withChecksum(q));
    const auto end = Clock::now() + 1500ms;
    std::map<std::string, int> seen;
    while (Clock::now() < end) {
        const auto line = reader.next(200ms);
        if (!line)
            continue;
        if (line->front() == '$' || line->front() == '#') {
            ASSERT_TRUE(checksumValid(*line)) << *line;
            const std::string body = bodyOf(*line);
            if (body[0] == '$') {
                const HostValues v = decodeSentence(body);
                EXPECT_TRUE(v.ok) << body;
                EXPECT_TRUE(v.anyPoint || body.rfind("$PKVXRCD", 0) == 0) << "tenths carry a point: " << body;
            }
            // The key is the first two characters of a '#' line or the text before the first comma
            // of a '$' line: "#BAA,0" counts as "#B", "$HCHDG,…" as "$HCHDG".
            ++seen[body.substr(0, body[0] == '#' ? 2 : body.find(','))];
        } else {
            ASSERT_EQ(line->back(), '\r') << *line;
            const HostValues v = decodeSentence(bodyOf(*line));
            EXPECT_TRUE(v.ok) << *line;
            EXPECT_LE(v.heading, 3599);
            ++seen["ascii"];
        }
    }
    for (const char* type : {"$HCHDG", "$HCHDT", "$HCXDR", "$PKVXHPR", "$PKVXCCD", "$PKVXRCD", "ascii", "#!", "#B", "#1", "#I"})
        EXPECT_GE(seen[type], 1) << type;
    // HPR at index 13 must have produced at least 12 lines in the 1.5 s window.
    EXPECT_GE(seen["$PKVXHPR"], 12);
}

TEST_F(Line, SentencesAgreeWithEachOtherAndWithTheAttitude)
{
    // The assertions below read this as heading 200°, pitch 5°, roll -3°, reported in tenths as
    // 2000, 50 and -30.
    sim->setAttitude({200, 5, -3});
    sim->setParameter(ID_cXDRcontentFlags, 0x7F);  // bit 6: tilt from the sensor
    std::this_thread::sleep_for(100ms);  // let a measurement of the new attitude happen
    const HostValues hdg = decodeSentence(request("$KVXCQ,HDG", "$HCHDG"));
    const HostValues hdt = decodeSentence(request("$KVXCQ,HDT", "$HCHDT"));
    const HostValues xdr = decodeSentence(request("$KVXCQ,XDR", "$HCXDR"));
    const HostValues hpr = decodeSentence(request("$ZIZU,HPR", "$PKVXHPR"));
    const HostValues ccd = decodeSentence(request("$ZIZU,CCD", "$PKVXCCD"));
    for (const HostValues* v : {&hdg, &hdt, &xdr, &hpr, &ccd})
        ASSERT_TRUE(v->ok);
    for (const HostValues* v : {&hdg, &hdt, &hpr, &ccd}) {
        EXPECT_NEAR(v->heading, 2000, 3);
        EXPECT_FALSE(v->noHeading);
    }
    EXPECT_EQ(xdr.xdrMask, 0x3F);
    EXPECT_NEAR(xdr.pitch, 50, 2);
    EXPECT_NEAR(hpr.pitch, 50, 2);
    EXPECT_NEAR(xdr.roll, -30, 2);
    EXPECT_NEAR(hpr.roll, -30, 2);
    EXPECT_EQ(hpr.headingStatus, 'N');
    EXPECT_NEAR(xdr.magX, ccd.magX, 15);
    EXPECT_NEAR(xdr.magY, ccd.magY, 15);
    EXPECT_NEAR(xdr.magZ, ccd.magZ, 15);
    EXPECT_NEAR(ccd.magT, 10000, 15);
    // magT must match the length of the reported vector within 2 counts.
    EXPECT_NEAR(std::sqrt(1.0 * ccd.magX * ccd.magX + 1.0 * ccd.magY * ccd.magY + 1.0 * ccd.magZ * ccd.magZ), ccd.magT, 2);
    // Tangents are scaled by 32768. Pitch's tangent is divided by the cosine of roll, and roll's
    // sign is flipped.
    EXPECT_NEAR(ccd.tanP, std::tan(5 * M_PI / 180) / std::cos(3 * M_PI / 180) * 32768, 40);
    EXPECT_NEAR(ccd.tanR, -std::tan(-3 * M_PI / 180) * 32768, 40);

    // Tilted beyond the alarm level: no heading anywhere.
    sim->setAttitude({200, 55, 0});
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(decodeSentence(request("$KVXCQ,HDG", "$HCHDG")).noHeading);
    EXPECT_TRUE(decodeSentence(request("$KVXCQ,HDT", "$HCHDT")).noHeading);
    EXPECT_TRUE(decodeSentence(request("$ZIZU,CCD", "$PKVXCCD")).noHeading);
    // Past the alarm tilt, HPR still answers but marks the heading with 'L' and pitch with 'P'.
    const HostValues tilted = decodeSentence(request("$ZIZU,HPR", "$PKVXHPR"));
    EXPECT_EQ(tilted.headingStatus, 'L');
    EXPECT_EQ(tilted.pitchStatus, 'P');
    EXPECT_EQ(tilted.rollStatus, 'N');
}

TEST_F(Line, TheHostsExampleCommands)
{
    sim->setParameter(ID_cHDGrateIndex, 0);
    sim->setParameter(ID_fRunStop, 0);
    // Literal frames with ready-made checksums; the reply is compared whole, tail included.
    send("#BAA?*7D\r\n");
    auto reply = reader.nextStartingWith("#", 1s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, withChecksum("#BAA,0")) << "the HDG rate index";

    const std::uint8_t before = sim->memory().byte(0x0A0);
    send("#FA0.3=1*26\r\n");
    reply = reader.nextStartingWith("#", 1s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyOf(*reply).substr(0, 4), "#!00");
    // OR-ing 0x08 sets bit 3 of the byte; an equal result means no other bit moved.
    EXPECT_EQ(sim->memory().byte(0x0A0), before | 0x08) << "only bit 3 of 0x0A0 changed";
    EXPECT_EQ(sim->parameter(ID_fRunStop), 1);

    send("#IE4=-12.3*36\r\n");
    reply = reader.nextStartingWith("#", 1s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyOf(*reply), "#!0000");
    // The decimal text "-12.3" is stored in tenths.
    EXPECT_EQ(sim->parameter(ID_iVariation), -123);
    EXPECT_EQ(request("#IE4?"), "#IE4,-12.3");
    // The compass counts west positive, the host east: 12.3 E.
    EXPECT_EQ(decodeSentence(request("$KVXCQ,HDG", "$HCHDG")).variation, 123);

    // Keeps the body and "*hh" but drops CR LF (body.size() + 3), matching how receivedLines
    // records lines.
    const auto framed = [](const std::string& body) { return withChecksum(body).substr(0, body.size() + 3); };
    EXPECT_EQ(sim->receivedLines(), (std::vector<std::string> {"#BAA?*7D", "#FA0.3=1*26", "#IE4=-12.3*36",
                                                               framed("#IE4?"), framed("$KVXCQ,HDG")}));
}

TEST_F(Line, EveryErrorDigit)
{
    // Protected factory rows make some of the writes below fail.
    sim->protectFactoryRows(true);
    const std::pair<const char*, int> cases[] = {
        {"#WAA=1", 1},          {"#BC4?", 1},       {"#BAA", 2},     {"#Z1=2", 2},      {"#B100=1", 3},
        {"#WC5?", 3},           {"#FA0.0=1", 4},    {"#FA0.3=7", 4}, {"#BAA=1234567890", 5}, {"#FA0.5=0", 6},
        {"#W23A=1", 6},         {"#BAA=99", 7},     {"#BA4=9", 7},   {"#IE4=x", 7},
    };
    // Each reply must start "#!", have a non-'0' third character, and carry the expected digit as
    // the fourth.
    for (const auto& [command, digit] : cases) {
        const std::string reply = request(command);
        ASSERT_GE(reply.size(), 4u) << command;
        EXPECT_EQ(reply.substr(0, 2), "#!") << command;
        EXPECT_NE(reply[2], '0') << command;
        EXPECT_EQ(reply[3] - '0', digit) << command << " → " << reply;
    }
    // EEPROM errors come from the device's store, so only a fault makes them.
    Faults f;
    f.errorDigit = 8;
    sim->setFaults(f);
    EXPECT_EQ(request("#BAB=1").substr(0, 4), "#!18");
    // The failed write must leave the HDT rate at its earlier value of 0.
    EXPECT_EQ(sim->parameter(ID_cHDTrateIndex), 0);
}

TEST_F(Line, RatesWithinTenPercentOfTheTable)
{
    // Rate index paired with its sentence. perMinute holds the expected rates: HPR at 1200 per
    // minute should bring about 60 lines in 3 s.
    const std::pair<int, SentenceType> rates[] = {
        {15, SentenceType::HPR}, {14, SentenceType::CCD}, {13, SentenceType::HDG}, {12, SentenceType::ASCII},
        {11, SentenceType::XDR}, {16, SentenceType::RCD}, {10, SentenceType::HDT},
    };
    const std::map<SentenceType, int> perMinute {
        {SentenceType::HPR, 1200}, {SentenceType::CCD, 825}, {SentenceType::HDG, 600}, {SentenceType::ASCII, 413},
        {SentenceType::XDR, 300},  {SentenceType::RCD, 206}, {SentenceType::HDT, 180}};
    for (const auto& [index, type] : rates)
        sim->setParameter(rateParameter(type), index);
    // Drops lines queued before the new rates took effect.
    reader.discardPending();

    std::map<SentenceType, std::vector<Clock::time_point>> arrivals;
    const auto end = Clock::now() + 3s;
    while (Clock::now() < end) {
        const auto line = reader.next(100ms);
        if (!line)
            continue;
        const auto now = Clock::now();
        const std::string& l = *line;
        if (l.rfind("$PKVXHPR", 0) == 0)
            arrivals[SentenceType::HPR].push_back(now);
        else if (l.rfind("$PKVXCCD", 0) == 0)
            arrivals[SentenceType::CCD].push_back(now);
        else if (l.rfind("$HCHDG", 0) == 0)
            arrivals[SentenceType::HDG].push_back(now);
        else if (l.rfind("$HCXDR", 0) == 0)
            arrivals[SentenceType::XDR].push_back(now);
        else if (l.rfind("$PKVXRCD", 0) == 0)
            arrivals[SentenceType::RCD].push_back(now);
        else if (l.rfind("$HCHDT", 0) == 0)
            arrivals[SentenceType::HDT].push_back(now);
        else if (l.back() == '\r')
            arrivals[SentenceType::ASCII].push_back(now);
    }
    for (const auto& [type, expected] : perMinute) {
        const auto& times = arrivals[type];
        ASSERT_GE(times.size(), 5u) << sentenceTypeName(type);
        // The rate is the number of intervals over the span from first to last arrival. At least 5
        // arrivals are required, so there are at least 4 intervals.
        const double minutes = std::chrono::duration<double>(times.back() - times.front()).count() / 60.0;
        const double measured = (times.size() - 1) / minutes;
        EXPECT_NEAR(measured, expected, expected * 0.1) << sentenceTypeName(type);
    }
}

TEST_F(Line, SampleModeAnswersAfterItsSamplingTime)
{
    sim->setParameter(ID_cHDGrateIndex, 13);
    // The first write reply carries 0x40, the power-on status shown in the version test. The next
    // write reports 0.
    EXPECT_EQ(writeStatus("#FA0.3=0"), 0x40);
    EXPECT_EQ(writeStatus("#BA7=10"), 0);
    reader.discardPending();
    // Purging and then waiting 400 ms shows no sentence arrives unasked, even though HDG has a
    // rate set.
    EXPECT_FALSE(reader.next(400ms)) << "nothing unsolicited in SAMPLE mode";

    const auto start = Clock::now();
    const std::string hpr = request("$ZIZU,HPR", "$PKVXHPR", 3s);
    const double elapsed = millisSince(start);
    EXPECT_TRUE(decodeSentence(hpr).ok) << hpr;
    // With 10 written to BA7 above, the answer must take at least 725 ms and at most 1430 ms.
    EXPECT_GE(elapsed, 73 * 10 - 5) << "ten samples of 73 ms";
    EXPECT_LE(elapsed, 73 * 10 + 700) << "within the host's wait for SAMPLE mode";

    EXPECT_EQ(writeStatus("#FA0.3=1"), 0);
    const auto runStart = Clock::now();
    request("$ZIZU,HPR", "$PKVXHPR");
    EXPECT_LT(millisSince(runStart), 300) << "RUN mode answers at once";
}

TEST_F(Line, VersionLineDecodesAsTheHostDecodesIt)
{
    HostVersion v = decodeVersion(request("#X?"));
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.name, "Tarsel");
    EXPECT_EQ(v.version, "Rev 2.05 SC11/20/01");
    EXPECT_EQ(v.firmwareRev, 205);
    EXPECT_EQ(v.status, 0x40) << "power-on reset";

    sim->setIdentity(withFirmwareRev({"Tarsel TCX", "Rev 1.00 B 03/14/03"}, 712));
    v = decodeVersion(request("#X?"));
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.name, "Tarsel TCX");
    EXPECT_EQ(v.firmwareRev, 712);
    EXPECT_EQ(v.status, 0x00);
}

TEST_F(Line, ForceResetRestartsAtTheNewBaudRate)
{
    sim->setParameter(ID_cHDGrateIndex, 13);
    // The new rate is only stored; the line stays at 19200 until the forced reset below.
    EXPECT_EQ(writeStatus("#BA4=3"), 0x40);
    EXPECT_EQ(sim->lineBaud(), 19200);
    EXPECT_EQ(writeStatus("#F33.6=1"), 0x00);
    // Longer than the 200 ms restart silence set in startSimulator.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(sim->lineBaud(), 9600);

    // Still at 19200 the host gets only garbage, and its own bytes are lost.
    reader.discardPending();
    // The host, still at 19200, reads the simulator's 9600 output. Every byte must be at or above
    // 0x80, so none can be a '$', '#' or digit.
    const std::string garbage = reader.collect(300ms);
    EXPECT_FALSE(garbage.empty());
    for (char c : garbage)
        ASSERT_GE(static_cast<unsigned char>(c), 0x80) << "nothing that could start a sentence";
    EXPECT_EQ(request("#BAB=0", "#", 300ms), "");

    ASSERT_TRUE(port.configure({9600, 8, platform::Parity::None, 1}));
    reader.discardPending();
    // The command sent at the wrong rate is what leaves 0x02 in this status.
    EXPECT_EQ(writeStatus("#BAB=0"), 0x80 | 0x02) << "timer reset, and the framing error of the lost line";
    EXPECT_TRUE(decodeSentence(bodyOf(*reader.nextStartingWith("$HCHDG", 1s))).ok);
}

TEST_F(Line, ReceivedLinesAndTheObserver)
{
    std::vector<std::string> observed;
    std::mutex observedMutex;
    // Guarded by a mutex because the observer may run on a thread other than the test's.
    sim->setLineObserver([&](const std::string& l) {
        std::lock_guard lock(observedMutex);
        observed.push_back(l);
    });
    // The text before '#' on the first line must not appear in receivedLines, and neither do the
    // CR LF terminators.
    send("noise before #BAB=1*0D\r\n$ZIZU,HPR*7A\r\n");
    EXPECT_TRUE(sim->waitForLine([](const std::string& l) { return l == "$ZIZU,HPR*7A"; }, 2s));
    EXPECT_EQ(sim->receivedLines(), (std::vector<std::string> {"#BAB=1*0D", "$ZIZU,HPR*7A"}));
    {
        std::lock_guard lock(observedMutex);
        EXPECT_EQ(observed, sim->receivedLines());
    }
    sim->clearReceivedLines();
    EXPECT_TRUE(sim->receivedLines().empty());
    // With an always-true predicate, the false result shows that waitForLine does not match lines
    // cleared before the call.
    EXPECT_FALSE(sim->waitForLine([](const std::string&) { return true; }, 50ms));
}

TEST_F(Line, ForeignSentencesAndLineNoiseAreCountedNotObeyed)
{
    // Real devices' lines: valid NMEA, but nothing this compass knows.
    send("$HCXDR,A,171,D,PITCH,A,-37,D,ROLL,G,367,,MAGX,G,2420,,MAGY,G,-8984,,MAGZ*41\r\n"
         "$SDHDG,229.8,,,1.3,E*36\r\n$PTNTHTM,14223,N,169,N,-43,N,13641,2454*15\r\n");
    // The length argument is needed because the literal starts with a NUL, which would otherwise
    // end the string at once.
    send(std::string("\x00\x01\xff\xfe line noise\r\n\r\n", 18));
    send("#BAA?*00\r\n");  // a wrong checksum: not obeyed
    EXPECT_EQ(writeStatus("#BAB=0"), 0x40 | 0x10 | 0x08);
    // A '#' line with no command still gets an error reply.
    EXPECT_EQ(request("#"), "#!12") << "a '#' line without a command";
    EXPECT_EQ(request("#BAA?"), "#BAA,0");
    EXPECT_EQ(sim->receivedLines().size(), 7u);
}

TEST_F(Line, PortCanBeClosedAndOpenedAgain)
{
    EXPECT_EQ(request("#BAA?"), "#BAA,0");
    // The reopened port must be configured again before use.
    port.close();
    ASSERT_TRUE(port.openNumber(kPort));
    ASSERT_TRUE(port.configure({19200, 8, platform::Parity::None, 1}));
    EXPECT_EQ(request("#BAA?"), "#BAA,0");
}

// Faults, one switch at a time.

TEST_F(Line, FaultGarbageBetweenLines)
{
    // One run of junk is expected between lines, at the rate HPR index 15 sets.
    Faults f;
    f.garbageEvery = 1;
    sim->setFaults(f);
    sim->setParameter(ID_cHPRrateIndex, 15);
    reader.discardPending();
    const std::string bytes = reader.collect(500ms);
    int frames = 0, junk = 0;
    // The first bytes may be the tail of a line sent before the purge.
    for (std::size_t i = bytes.find('$'); i < bytes.size();) {
        if (bytes[i] == '$') {
            const std::size_t end = bytes.find('\n', i);
            // An unfinished last frame ends the scan.
            if (end == std::string::npos)
                break;
            EXPECT_TRUE(checksumValid(bytes.substr(i, end + 1 - i)));
            ++frames;
            i = end + 1;
        } else {
            ++junk;
            EXPECT_EQ(std::string("#-.0123456789\r\n").find(bytes[i]), std::string::npos) << "junk never starts a frame";
            ++i;
        }
    }
    EXPECT_GE(frames, 5);
    // Each gap between frames must hold at least 3 junk bytes.
    EXPECT_GE(junk, 3 * (frames - 1));
}

TEST_F(Line, FaultWrongChecksums)
{
    Faults f;
    // With every second line bad, any ten consecutive lines split 5/5 wherever the pattern starts.
    f.badChecksumEvery = 2;
    sim->setFaults(f);
    sim->setParameter(ID_cHPRrateIndex, 15);
    reader.discardPending();
    int good = 0, bad = 0;
    for (int i = 0; i < 10; ++i) {
        const auto line = reader.nextStartingWith("$PKVXHPR", 1s);
        ASSERT_TRUE(line);
        (checksumValid(*line) ? good : bad)++;
    }
    EXPECT_EQ(good, 5);
    EXPECT_EQ(bad, 5);
}

TEST_F(Line, FaultMissingLineFeed)
{
    Faults f;
    f.missingLfEvery = 1;
    sim->setFaults(f);
    sim->setParameter(ID_cHPRrateIndex, 15);
    reader.discardPending();
    // collect is used because LineReader would cut at each CR followed by '$' and treat the pieces
    // as heading-only lines.
    const std::string bytes = reader.collect(400ms);
    EXPECT_NE(bytes.find("$PKVXHPR"), std::string::npos);
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    EXPECT_NE(bytes.find("\r$PKVXHPR"), std::string::npos);
}

TEST_F(Line, FaultUnknownSentences)
{
    Faults f;
    f.unknownSentenceEvery = 1;
    sim->setFaults(f);
    const std::string hpr = request("$ZIZU,HPR", "$PKVXHPR");
    // The line right after the requested HPR must be the unknown sentence.
    const auto extra = reader.next(1s);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->rfind("$HCHDM,", 0), 0u) << *extra;
    EXPECT_TRUE(checksumValid(*extra)) << "well formed, merely unknown to the host";
}

TEST_F(Line, FaultNoReplies)
{
    Faults f;
    f.noReplies = true;
    sim->setFaults(f);
    EXPECT_EQ(request("#BAA?", "#", 1s), "");
    EXPECT_EQ(request("$ZIZU,HPR", "$", 500ms), "");
    // Neither request was answered, yet both lines were recorded.
    EXPECT_EQ(sim->receivedLines().size(), 2u) << "it heard them";
    sim->setFaults({});
    EXPECT_EQ(request("#BAA?"), "#BAA,0");
}

TEST_F(Line, FaultSlowReplies)
{
    Faults f;
    f.replyDelayMs = 900;
    sim->setFaults(f);
    const auto start = Clock::now();
    // The 3 s wait outlasts the 900 ms delay.
    EXPECT_EQ(request("#BAA?", "#", 3s), "#BAA,0");
    EXPECT_GE(millisSince(start), 890) << "too late for the host's 800 ms";
}

TEST_F(Line, FaultErrorReplies)
{
    Faults f;
    f.errorDigit = 6;
    sim->setFaults(f);
    // With the fault set, even a read gets "#!16", and the write is not applied.
    EXPECT_EQ(request("#BAB=1").substr(0, 4), "#!16");
    EXPECT_EQ(request("#BAA?"), "#!16");
    EXPECT_EQ(sim->parameter(ID_cHDTrateIndex), 0);
}

TEST_F(Line, FaultRestartAndAlertBits)
{
    EXPECT_EQ(writeStatus("#BAB=0"), 0x40);
    sim->setParameter(ID_cHPRrateIndex, 15);
    sim->restart(ResetCause::Timer);
    // A restart is a silence of its own length, then the sentences resume.
    std::this_thread::sleep_for(50ms);
    reader.discardPending();
    EXPECT_FALSE(reader.next(100ms));
    EXPECT_TRUE(reader.nextStartingWith("$PKVXHPR", 1s));
    sim->raiseAlert(0x01 | 0x04);
    // The raised bits arrive under 0x80, and reading the status clears them, so the next read is
    // 0.
    EXPECT_EQ(writeStatus("#BAB=0"), 0x80 | 0x05);
    EXPECT_EQ(writeStatus("#BAB=0"), 0x00);
}

TEST_F(Line, FaultUnreadableStore)
{
    EXPECT_EQ(writeStatus("#BAA=11"), 0x40);
    Faults f;
    f.eepromReadError = true;
    sim->setFaults(f);
    EXPECT_EQ(writeStatus("#F33.6=1"), 0x00);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(writeStatus("#BAB=0"), 0x80 | 0x20);
    // The 11 written before the reset is lost; the unreadable store leaves 8.
    EXPECT_EQ(request("#BAA?"), "#BAA,8") << "ROM defaults";
}

TEST_F(Line, FaultHangUp)
{
    EXPECT_EQ(request("#BAA?"), "#BAA,0");
    sim->hangUp();
    EXPECT_FALSE(sim->isRunning());
    // After hangUp, a wait reports the hang-up, a read fails with Disconnected, and the port
    // number is no longer mapped as Virtual.
    EXPECT_TRUE(port.wait(2s).hangUp);
    char buf[16];
    std::size_t got = 0;
    EXPECT_EQ(port.read(buf, sizeof buf, got).code(), platform::ErrorCode::Disconnected);
    EXPECT_NE(platform::PortMap::describe(kPort).source, platform::PortSource::Virtual);

    // Plugged in again: a new line under the same number.
    port.close();
    ASSERT_TRUE(sim->start(kPort));
    ASSERT_TRUE(port.openNumber(kPort));
    ASSERT_TRUE(port.configure({19200, 8, platform::Parity::None, 1}));
    EXPECT_EQ(request("#BAA?"), "#BAA,0");
}

class LineAnyBaud : public Line {
protected:
    void SetUp() override
    {
        SimulatorOptions o;
        // With checkBaud off, a host at 4800 still gets its replies.
        o.checkBaud = false;
        startSimulator(o, 4800);
    }
};

TEST_F(LineAnyBaud, AcceptsAHostAtAnyRate)
{
    EXPECT_EQ(request("#BAA?"), "#BAA,0");
}

#ifdef TARSEL_SIM_PROGRAM
TEST(Program, RunsUntilTerminatedAndRemovesItsPort)
{
    testkit::ScopedTestHome home;
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child's stdout goes to the pipe. _exit(127) runs only if execl fails.
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(TARSEL_SIM_PROGRAM, "tarsel-sim", "--port", "9", "--motion", "rotate", "--verbose", nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string printed;
    // Polls in 50 ms steps until EOF, the timeout, or a complete line containing "Ctrl+C".
    const auto readSome = [&](std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        char buf[512];
        while (Clock::now() < end) {
            pollfd p {out[0], POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t n = ::read(out[0], buf, sizeof buf);
                if (n <= 0)
                    return;
                printed.append(buf, static_cast<std::size_t>(n));
            }
            if (printed.find("Ctrl+C") != std::string::npos && printed.back() == '\n')
                return;
        }
    };
    readSome(5s);
    EXPECT_NE(printed.find("registered as port 9"), std::string::npos) << printed;
    EXPECT_NE(printed.find("/dev/pts/"), std::string::npos) << printed;

    platform::SerialPort port;
    ASSERT_TRUE(port.openNumber(9));
    ASSERT_TRUE(port.configure({19200, 8, platform::Parity::None, 1}));
    LineReader reader(port);
    // "#X?" yields "#X?*67", the text the program's log is expected to contain afterwards.
    const std::string query = withChecksum("#X?");
    std::size_t written = 0;
    ASSERT_TRUE(port.write(query.data(), query.size(), written));
    const auto reply = reader.nextStartingWith("#!", 2s);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(decodeVersion(bodyOf(*reply)).ok);
    const auto hdg = reader.nextStartingWith("$HCHDG", 2s);
    ASSERT_TRUE(hdg) << "the factory rates are on";
    port.close();

    // SIGTERM must lead to a normal exit with status 0.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    char buf[512];
    ssize_t n;
    // Once the child has exited and both write ends are closed, read returns 0 and the drain
    // stops.
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        printed.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    EXPECT_NE(printed.find("received: #X?*67"), std::string::npos) << printed;
    EXPECT_NE(printed.find("stopped"), std::string::npos) << printed;
    // Exiting removes the port 9 registration.
    EXPECT_NE(platform::PortMap::describe(9).source, platform::PortSource::Virtual) << "registration removed";
}
#endif

}  // namespace
