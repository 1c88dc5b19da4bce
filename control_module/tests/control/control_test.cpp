// The Tarsel control through its public interface, created by ProgID from
// the built library, against the compass simulator on a virtual port: the
// CommPort/CommBaud life cycle, the guards, rates, queries, the log, events
// on the host's thread, averaging, and a host that misbehaves in its events.

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "control_fixture.h"
#include "platform/virtual_port.h"
#include "tarsel/kvx_ids.h"

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace tarsel::test {
namespace {

// Fields of the CCD sentences the log shows received after `after`.
std::vector<std::array<long, 7>> ccdSentencesIn(const std::string& log, const std::string& after)
{
    // Returns one array of seven values per CCD sentence received after the first occurrence of
    // `after`; the result is empty when `after` is not in the log.
    std::vector<std::array<long, 7>> out;
    std::size_t pos = log.find(after);
    if (pos == std::string::npos)
        return out;
    // Only received CCD lines are taken, each beginning its fields right after this marker.
    const std::string marker = "Recv:\t$PKVXCCD,";
    while ((pos = log.find(marker, pos)) != std::string::npos) {
        pos += marker.size();
        // The body runs up to the '*' that starts the checksum.
        const std::string body = log.substr(pos, log.find('*', pos) - pos);
        std::array<long, 7> v{};
        std::size_t start = 0;
        // Fields are read left to right, and the decimal point is dropped so that "-4.5" becomes
        // -45; this assumes exactly one digit after the point.
        for (int i = 0; i < 7; ++i) {
            const std::size_t comma = body.find(',', start);
            std::string field = body.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            field.erase(std::remove(field.begin(), field.end(), '.'), field.end());  // tenths
            v[static_cast<std::size_t>(i)] = std::stol(field);
            start = comma + 1;
        }
        out.push_back(v);
    }
    return out;
}

TEST_F(ControlTest, CommPortBeforeCommBaudOpensThePortOnlyOnceBothAreGiven)
{
    control->SetCommPort(kPort);
    EXPECT_EQ(control->CommPort(), kPort);
    EXPECT_EQ(control->CommBaud(), 0);
    std::int32_t value = 0;
    // The baud is still unset, so no I/O object exists yet and guarded calls fail with
    // TUNE_NO_IO_OBJECT.
    EXPECT_EQ(control->GetCompassParameter(ID_cHDGrateIndex, &value), TUNE_NO_IO_OBJECT);

    // Setting the baud completes the pair and opens the port.
    control->SetCommBaud(KVX_BAUD_19200);
    std::string name, version;
    EXPECT_EQ(control->GetFirmwareVersion(nullptr, &name, &version), TUNE_SUCCESS);
    EXPECT_EQ(name, "Tarsel");
    EXPECT_EQ(version, "Rev 2.05 SC11/20/01");
    // The revision text 2.05 reads back as the integer 205.
    EXPECT_EQ(control->FirmwareRev(), 205);
    EXPECT_EQ(control->CommBaud(), KVX_BAUD_19200);
}

TEST_F(ControlTest, APortThatCannotBeOpenedReadsZeroAndEveryGuardedMethodAnswersNoIoObject)
{
    // Maps port 24 to a device path that does not exist, so opening that port must fail.
    std::ofstream(home.configDir() / "serial-ports.ini") << "[Ports]\n24=/nonexistent/ttyTarsel\n";
    control->SetCommBaud(KVX_BAUD_19200);
    control->SetCommPort(24);
    // A failed open leaves CommPort reading 0 while the baud keeps its value.
    EXPECT_EQ(control->CommPort(), 0);
    EXPECT_EQ(control->CommBaud(), KVX_BAUD_19200);
    EXPECT_THAT(control->PortOpenError(), HasSubstr("/nonexistent/ttyTarsel"));

    ITarselControl& c = *control;
    std::int16_t s = 0;
    std::int32_t l = 0;
    std::string text;
    // Lists every method that needs the open port, each paired with its name so a failure says
    // which one broke; the casts cover methods whose result type is not int.
    const std::vector<std::pair<const char*, std::function<int()>>> guarded = {
        {"GetFirmwareVersion", [&] { return c.GetFirmwareVersion(&text, &text, &text); }},
        {"GetNmeaRate", [&] { return c.GetNmeaRate(NMEA_HDG, &l); }},
        {"PutNmeaRate", [&] { return c.PutNmeaRate(NMEA_HDG, 60); }},
        {"GetCompassParameter", [&] { return c.GetCompassParameter(ID_fRunStop, &l); }},
        {"PutCompassParameter", [&] { return c.PutCompassParameter(ID_fRunStop, 1); }},
        {"GetCCD", [&] { return c.GetCCD(&s, &s, &s, &s, &s, &s, &s, &s); }},
        {"GetHDT", [&] { return c.GetHDT(&s, &s); }},
        {"GetHDG", [&] { return c.GetHDG(&s, &s, &s, &s); }},
        {"GetRCD", [&] { return c.GetRCD(&s, &s, &s, &s, &s, &s, &s, &s, &s, &s); }},
        {"GetHPR", [&] { return static_cast<int>(c.GetHPR(&s, &s, &s, &s, &s, &s)); }},
        {"GetXDR", [&] { return static_cast<int>(c.GetXDR(&s, &s, &s, &s, &s, &s, &s)); }},
        {"AverageRCD", [&] { return c.AverageRCD(-20); }},
        {"AverageCCD", [&] { return c.AverageCCD(10); }},
        {"PutNmeaText", [&] { return c.PutNmeaText("#X?", &text); }},
        {"GetNmeaStats", [&] { return c.GetNmeaStats(&l, &l, &l, &l); }},
        {"StartCalibrate", [&] { return static_cast<int>(c.StartCalibrate(CAL_MODE_CONTINUOUS)); }},
        {"CalibrateCmd", [&] { return static_cast<int>(c.CalibrateCmd(CAL_FINISH)); }},
    };
    for (const auto& [name, call] : guarded)
        EXPECT_EQ(call(), TUNE_NO_IO_OBJECT) << name;

    // The defaults without an I/O object; puts are ignored.
    c.SetLogAll(true);
    c.SetAnglesX10(false);
    c.SetEnableNmeaEvent(NMEA_HPR, true);
    // Each put above asked for the opposite of the default, so these reads show the puts had no
    // effect.
    EXPECT_TRUE(c.AnglesX10());
    EXPECT_EQ(c.FirmwareRev(), -1);
    EXPECT_FALSE(c.LogAll());
    EXPECT_FALSE(c.EnableNmeaEvent(NMEA_HPR));
    EXPECT_EQ(c.ReadyState(), kReadyStateLoading);
    EXPECT_EQ(c.GetCommLog(), "Error: No IO Object");
    // Without an I/O object the log is not drained, so the same error text comes back each time.
    EXPECT_EQ(c.GetCommLog(), "Error: No IO Object");
    // No guarded call reached the line.
    EXPECT_TRUE(sim.receivedLines().empty());
}

TEST_F(ControlTest, PutNmeaRateWritesTheFirstIndexOfTheRateAndSwitchesTheEventWhateverTheCompassSays)
{
    open();
    EXPECT_EQ(control->PutNmeaRate(NMEA_HDG, 7), TUNE_DATA_BAD);
    EXPECT_TRUE(sim.receivedLines().empty()) << "a rate outside the table sends nothing";

    // Rate 1 is at index 1 and again at 24: the first one counts.
    EXPECT_EQ(control->PutNmeaRate(NMEA_HDG, 1), TUNE_SUCCESS);
    EXPECT_EQ(sim.parameter(ID_cHDGrateIndex), 1);
    EXPECT_EQ(sent("#BAA=1*"), 1);
    EXPECT_EQ(control->PutNmeaRate(NMEA_CCD, 206), TUNE_SUCCESS);
    // A rate of 206 per minute sits at index 16, matching the table that the next test reads back.
    EXPECT_EQ(sim.parameter(ID_cCCDrateIndex), 16);

    // NMEA types outside the enum's range answer TUNE_NUL_PTR, from both put and get.
    EXPECT_EQ(control->PutNmeaRate(static_cast<eNmeaType>(7), 0), TUNE_NUL_PTR);
    std::int32_t rate = 0;
    EXPECT_EQ(control->GetNmeaRate(static_cast<eNmeaType>(-1), &rate), TUNE_NUL_PTR);

    // A refused write still switches the event: off for rate 0, on otherwise.
    tarsel_sim::Faults refuse;
    // An errorDigit of 6 makes the simulator refuse writes, which the control reports as
    // TUNE_WR_PROT.
    refuse.errorDigit = 6;
    sim.setFaults(refuse);
    EXPECT_FALSE(control->EnableNmeaEvent(NMEA_HDT));
    EXPECT_EQ(control->PutNmeaRate(NMEA_HDT, 0), TUNE_WR_PROT);
    // EnableNmeaEvent reads true while the event is off: false before, true after rate 0, and
    // false again after rate 300.
    EXPECT_TRUE(control->EnableNmeaEvent(NMEA_HDT));
    EXPECT_EQ(control->PutNmeaRate(NMEA_HDT, 300), TUNE_WR_PROT);
    EXPECT_FALSE(control->EnableNmeaEvent(NMEA_HDT));
}

TEST_F(ControlTest, GetNmeaRateReadsTheRateTableAndAnIndexBeyondItAsMinusOne)
{
    open();
    // Pairs of rate index and expected rate; index 30 lies past the table and reads as -1.
    const std::vector<std::pair<int, long>> cases = {{0, 0}, {4, 6}, {11, 300}, {16, 206}, {24, 1}, {30, -1}};
    for (const auto& [index, rate] : cases) {
        sim.setParameter(ID_cASCIIrateIndex, index);
        std::int32_t got = -99;
        EXPECT_EQ(control->GetNmeaRate(NMEA_ASCII, &got), TUNE_SUCCESS) << index;
        EXPECT_EQ(got, rate) << "index " << index;
    }
    // Puts the ASCII rate back to the quiet 0 that SetUp chose.
    sim.setParameter(ID_cASCIIrateIndex, 0);
}

TEST_F(ControlTest, ParametersWidenByTheirRowAndUnknownIdsSendNothing)
{
    open();
    std::int32_t v = 0;
    // The value 65535 must come back as 65535 rather than -1, because this row's value is widened
    // unsigned.
    ASSERT_EQ(control->PutCompassParameter(ID_wSLDiffGain, 65535), TUNE_SUCCESS);
    ASSERT_EQ(control->GetCompassParameter(ID_wSLDiffGain, &v), TUNE_SUCCESS);
    EXPECT_EQ(v, 65535);
    ASSERT_EQ(control->PutCompassParameter(ID_iVariation, -123), TUNE_SUCCESS);
    // The variation is held in tenths, so -123 goes onto the line as -12.3.
    EXPECT_EQ(sent("#IE4=-12.3*"), 1);
    ASSERT_EQ(control->GetCompassParameter(ID_iVariation, &v), TUNE_SUCCESS);
    EXPECT_EQ(v, -123);

    sim.clearReceivedLines();
    // IDs 81 and -1 fall outside the parameter table and fail with TUNE_ADR_BAD before anything is
    // sent.
    EXPECT_EQ(control->GetCompassParameter(static_cast<eKvxID>(81), &v), TUNE_ADR_BAD);
    EXPECT_EQ(control->PutCompassParameter(static_cast<eKvxID>(-1), 1), TUNE_ADR_BAD);
    EXPECT_TRUE(sim.receivedLines().empty());

    std::string reply;
    // PutNmeaText passes raw text to the compass and returns its reply.
    EXPECT_EQ(control->PutNmeaText("#BAA?", &reply), TUNE_SUCCESS);
    EXPECT_THAT(reply, HasSubstr("#BAA,"));
    EXPECT_EQ(control->PutNmeaText(nullptr, &reply), TUNE_DATA_BAD);
}

TEST_F(ControlTest, AQueryToASilentCompassTimesOutAndStillDeliversThePreviousValues)
{
    open();
    // Heading 123.4° is reported in tenths as 1234; three tenths of slack allow for jitter in the
    // simulated readings.
    sim.setAttitude({123.4, 0, 0});
    std::int16_t heading = 0, deviation = 0, variation = 0, noHeading = 1;
    // The compass answers from its latest measurement: wait for one at the new heading.
    ASSERT_TRUE(testkit::waitUntil([&] {
        return control->GetHDG(&heading, &deviation, &variation, &noHeading) == TUNE_SUCCESS &&
               std::abs(heading - 1234) <= 3;
    })) << heading;
    EXPECT_EQ(noHeading, 0);

    tarsel_sim::Faults silent;
    // With replies cut, the next query can only time out.
    silent.noReplies = true;
    sim.setFaults(silent);
    sim.setAttitude({250, 0, 0});
    std::int16_t h2 = -1, d2 = -1, v2 = -1, n2 = -1;
    EXPECT_EQ(control->GetHDG(&h2, &d2, &v2, &n2), TUNE_TIMEOUT);
    // The outputs were preset to -1, so matching the earlier readings shows that a timed-out query
    // still writes its previous values.
    EXPECT_EQ(h2, heading);
    EXPECT_EQ(d2, deviation);
    EXPECT_EQ(v2, variation);
    EXPECT_EQ(n2, noHeading);
    EXPECT_THAT(control->GetCommLog(), HasSubstr(" Error: Timeout"));
}

TEST_F(ControlTest, GetCommLogReturnsWhatWasLoggedSinceTheLastCallAndKeepsTheEndOfASession)
{
    open();
    // Null outputs are accepted when only the exchange itself is wanted.
    ASSERT_EQ(control->GetFirmwareVersion(nullptr, nullptr, nullptr), TUNE_SUCCESS);
    const std::string first = control->GetCommLog();
    // Each logged line carries its direction, a tab, then the raw text with checksum and line end.
    EXPECT_THAT(first, HasSubstr(" Send:\t#X?*67\r\n"));
    EXPECT_THAT(first, HasSubstr(" Recv:\t#!Tarsel Rev 2.05"));
    // The first call drained the log, so the query does not appear again.
    EXPECT_THAT(control->GetCommLog(), Not(HasSubstr("#X?")));

    // A new session: the old one's last lines come with the new one's first.
    control->ResetState();
    // ResetState closes the port: CommPort reads 0 and the log falls back to the error text.
    EXPECT_EQ(control->CommPort(), 0);
    EXPECT_EQ(control->GetCommLog(), "Error: No IO Object");
    open();
    // Resetting with the port open ends that session and reopening starts the next; both markers
    // arrive in one read, the end before the start.
    control->ResetState();
    control->SetCommBaud(KVX_BAUD_19200);
    control->SetCommPort(kPort);
    const std::string next = control->GetCommLog();
    const auto end = next.find("**** End of Session ****");
    ASSERT_NE(end, std::string::npos) << next;
    EXPECT_NE(next.find("*** Start of Session ***", end), std::string::npos) << next;
}

TEST_F(ControlTest, PuttingTheSamePortAgainKeepsTheSession)
{
    open();
    // Giving the same port and baud again must produce neither marker, so the port is not
    // reopened.
    control->SetCommPort(kPort);
    control->SetCommBaud(KVX_BAUD_19200);
    EXPECT_THAT(control->GetCommLog(), Not(HasSubstr("Session")));
}

TEST_F(ControlTest, EventsFireOnlyOnTheHostsThreadWhenItDeliversThem)
{
    open();
    ASSERT_EQ(control->PutNmeaRate(NMEA_HPR, RATE_600), TUNE_SUCCESS);
    // Sentences arrive, but nothing fires until the host's thread delivers.
    ASSERT_TRUE(testkit::waitUntil([&] { return dispatcher.pending() >= 3; }));
    EXPECT_EQ(host.count("HPR"), 0);

    ASSERT_TRUE(pumpUntil([&] { return host.count("HPR") >= 3; }));
    for (const Event& e : host.named("HPR")) {
        // Each event is delivered on the pumping thread, which is the test's own.
        EXPECT_EQ(e.thread, std::this_thread::get_id());
        EXPECT_EQ(e.args[1], 'N');  // the status characters' codes
        EXPECT_EQ(e.args[3], 'N');
    }

    // A disabled event stays quiet while the sentences keep coming.
    control->SetEnableNmeaEvent(NMEA_HPR, true);
    // Delivers whatever was posted before the switch, so `before` already includes every event
    // that was still queued.
    dispatcher.pump();
    const int before = host.count("HPR");
    std::int32_t frames0 = 0, frames1 = 0;
    // The first GetNmeaStats output counts received frames; the outputs not needed are passed as
    // null.
    control->GetNmeaStats(&frames0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(testkit::waitUntil([&] {
        control->GetNmeaStats(&frames1, nullptr, nullptr, nullptr);
        return frames1 >= frames0 + 3;
    }));
    // Three more frames arrived while the event was off, so pumping them must add no HPR event.
    dispatcher.pump();
    EXPECT_EQ(host.count("HPR"), before);
}

TEST_F(ControlTest, AWithdrawnDispatcherHearsNothingMore)
{
    open();
    ASSERT_EQ(control->PutNmeaRate(NMEA_HPR, RATE_600), TUNE_SUCCESS);
    ASSERT_TRUE(testkit::waitUntil([&] { return dispatcher.pending() >= 1; }));
    // An empty client site takes away both the dispatcher and the host.
    control->SetClientSite({});
    EXPECT_EQ(dispatcher.pump(), 0u) << "what was queued for the control is withdrawn";
    std::int32_t frames0 = 0, frames1 = 0;
    control->GetNmeaStats(&frames0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(testkit::waitUntil([&] {
        control->GetNmeaStats(&frames1, nullptr, nullptr, nullptr);
        return frames1 >= frames0 + 3;
    }));
    EXPECT_EQ(dispatcher.pending(), 0u) << "nothing new is posted";
    EXPECT_EQ(host.count("HPR"), 0);

    // Restoring the site resumes delivery.
    control->SetClientSite({&dispatcher, &host, &host});
    EXPECT_TRUE(pumpUntil([&] { return host.count("HPR") >= 1; }));
}

TEST_F(ControlTest, AveragingCcdUsesSentencesFourToThirteenAndSwitchesTheSentenceOff)
{
    sim.setAttitude({90, -3, 2});  // negative tilt tangents: rounding of negative averages
    open();
    ASSERT_EQ(control->AverageCCD(10), TUNE_SUCCESS);
    EXPECT_EQ(sim.parameter(ID_cCCDrateIndex), 14) << "825 per minute";
    // Statistics fires once, when the run ends.
    ASSERT_TRUE(pumpUntil([&] { return host.count("Statistics") == 1; }));
    const Event stats = host.named("Statistics").front();
    // The type comes first, then four values per channel: average, maximum, minimum and six times
    // the standard deviation.
    ASSERT_EQ(stats.args.size(), 1u + kStatValues);
    EXPECT_EQ(stats.args[0], NMEA_CCD);
    EXPECT_EQ(stats.thread, std::this_thread::get_id());

    // Afterwards the sentence is off and its event disabled.
    EXPECT_EQ(sim.parameter(ID_cCCDrateIndex), 0);
    EXPECT_TRUE(control->EnableNmeaEvent(NMEA_CCD));
    EXPECT_EQ(host.count("CCD"), 0) << "sentences of the run fire no CCD event";

    // Recomputes the statistics from the log, taking only CCD sentences received after the control
    // wrote rate index 14.
    const auto sentences = ccdSentencesIn(control->GetCommLog(), "Send:\t#BAF=14*");
    ASSERT_GE(sentences.size(), 13u);
    for (std::size_t ch = 0; ch < 7; ++ch) {
        long sum = 0, max = -32768, min = 32767;
        double sq = 0;
        // k from 3 to 12 takes the fourth through thirteenth sentences, skipping the first three
        // of the run.
        for (std::size_t k = 3; k < 13; ++k) {
            const long x = sentences[k][ch];
            sum += x;
            sq += double(x) * double(x);
            max = std::max(max, x);
            min = std::min(min, x);
        }
        // Sample variance with n = 10: (n·Σx² − (Σx)²) / n / (n − 1).
        const double variance = (10 * sq - double(sum) * double(sum)) / 10 / 9;
        const long* r = &stats.args[1 + 4 * ch];
        // lround rounds halves away from zero, so a sum of -25 gives -2.5 and then -3; the
        // negative tilts make such averages occur.
        EXPECT_EQ(r[0], std::lround(sum / 10.0)) << "average of channel " << ch;
        EXPECT_EQ(r[1], max) << ch;
        EXPECT_EQ(r[2], min) << ch;
        // max(0, …) keeps rounding error from handing sqrt a negative variance.
        EXPECT_EQ(r[3], std::lround(6 * std::sqrt(std::max(0.0, variance)))) << "six sigma of channel " << ch;
    }
    // CCD fills seven of the ten channels; the other three keep their untouched starting extremes
    // and no spread.
    for (std::size_t ch = 7; ch < 10; ++ch) {
        const long* r = &stats.args[1 + 4 * ch];
        EXPECT_EQ(r[1], -32768) << "unused channel " << ch;
        EXPECT_EQ(r[2], 32767) << ch;
        EXPECT_EQ(r[3], 0) << ch;
    }
    // One run, one event.
    dispatcher.pumpFor(300ms);
    EXPECT_EQ(host.count("Statistics"), 1);
}

TEST_F(ControlTest, AveragingConstantInputGivesItsValueAndNoSpread)
{
    // Zero noise makes every sentence of the run identical.
    sim.setNoise({0.0, 0.0});
    sim.setAttitude({45, 1, -1});
    open();
    ASSERT_EQ(control->AverageCCD(5), TUNE_SUCCESS);
    ASSERT_TRUE(pumpUntil([&] { return host.count("Statistics") == 1; }));
    const Event stats = host.named("Statistics").front();
    for (std::size_t ch = 0; ch < 7; ++ch) {
        const long* r = &stats.args[1 + 4 * ch];
        // Constant input gives average equal to maximum equal to minimum, and zero spread.
        EXPECT_EQ(r[0], r[1]) << ch;
        EXPECT_EQ(r[1], r[2]) << ch;
        EXPECT_EQ(r[3], 0) << ch;
    }
}

TEST_F(ControlTest, AveragingRcdWithANegativeCountLeavesTheTiltReferenceFlagAlone)
{
    open();
    // A count of -20 is accepted, and no tilt reference flag is written.
    ASSERT_EQ(control->AverageRCD(-20), TUNE_SUCCESS);
    EXPECT_EQ(sent("#F35.7="), 0);
    // Waits fifteen seconds for this run, longer than the default ten.
    ASSERT_TRUE(pumpUntil([&] { return host.count("Statistics") == 1; }, 15s));
    const Event stats = host.named("Statistics").front();
    EXPECT_EQ(stats.args[0], NMEA_RCD);
    for (std::size_t ch = 0; ch < 10; ++ch)
        EXPECT_LE(stats.args[1 + 4 * ch + 2], stats.args[1 + 4 * ch + 1]) << "min <= max in channel " << ch;
    EXPECT_EQ(sim.parameter(ID_cRCDrateIndex), 0);
    // As with CCD, the run ends with the sentence at rate 0 and its event off.
    EXPECT_TRUE(control->EnableNmeaEvent(NMEA_RCD));

    // A positive count asks for the extended tilt data first.
    ASSERT_EQ(control->AverageRCD(2), TUNE_SUCCESS);
    // Both the write on the line and the simulator's flag value confirm the request.
    EXPECT_EQ(sent("#F35.7=1*"), 1);
    EXPECT_EQ(sim.parameter(ID_fSendTiltRef), 1);
    EXPECT_TRUE(pumpUntil([&] { return host.count("Statistics") == 2; }));
}

TEST_F(ControlTest, CountsBelowTwoCannotBeAveragedAndSendNothing)
{
    open();
    // CCD rejects 1, 0 and negatives down to -32768; RCD rejects 1, 0 and -1, although it accepted
    // -20 in the previous test.
    for (std::int16_t n : {1, 0, -5, -32768})
        EXPECT_EQ(control->AverageCCD(n), TUNE_DATA_BAD) << n;
    for (std::int16_t n : {1, 0, -1})
        EXPECT_EQ(control->AverageRCD(n), TUNE_DATA_BAD) << n;
    EXPECT_TRUE(sim.receivedLines().empty());
}

TEST_F(ControlTest, APulledCableEndsTheSessionButNotTheCounters)
{
    open();
    ASSERT_EQ(control->GetFirmwareVersion(nullptr, nullptr, nullptr), TUNE_SUCCESS);
    // Cuts the line; the I/O thread ends, and the log then reports that in place of entries.
    sim.hangUp();
    std::int32_t frames = 0;
    ASSERT_TRUE(testkit::waitUntil([&] { return control->GetCommLog() == "Error: IO Thread Terminated"; }));
    EXPECT_EQ(control->AverageCCD(10), TUNE_THREAD_EXIT_ERROR);
    EXPECT_EQ(control->PutNmeaRate(NMEA_HDG, 0), TUNE_THREAD_EXIT_ERROR);
    EXPECT_EQ(control->StartCalibrate(CAL_MODE_CONTINUOUS), TUNE_THREAD_EXIT_ERROR);
    // CalibrateCmd answers CAL_NO_IO_OBJECT, where the other calls give TUNE_THREAD_EXIT_ERROR.
    EXPECT_EQ(control->CalibrateCmd(CAL_ABORT), CAL_NO_IO_OBJECT);
    // The counters outlive the thread: the firmware reply still counts as a frame.
    EXPECT_EQ(control->GetNmeaStats(&frames, nullptr, nullptr, nullptr), TUNE_SUCCESS);
    EXPECT_GE(frames, 1);
}

TEST_F(ControlTest, AHostMayReleaseTheControlOrThrowFromInsideAnEvent)
{
    open();
    int thrown = 0;
    // The post-increment makes only the first HPR throw; that event is still recorded, because
    // add() stores it before calling the hook.
    host.after = [&](const Event& e) {
        if (e.name == "HPR" && thrown++ == 0)
            throw std::runtime_error("a careless handler");
    };
    ASSERT_EQ(control->PutNmeaRate(NMEA_HPR, RATE_600), TUNE_SUCCESS);
    ASSERT_TRUE(pumpUntil([&] { return host.count("HPR") >= 2; })) << "events go on after a handler threw";

    // Now the handler releases the control from inside its own event.
    host.after = [&](const Event& e) {
        if (e.name == "HPR")
            control.reset();
    };
    // Once an HPR event has been delivered, the handle is reset and this wait ends.
    ASSERT_TRUE(pumpUntil([&] { return !control; }));
    const int seen = host.count("HPR");
    // Anything still queued for the released control must not reach the host.
    dispatcher.pumpFor(300ms);
    EXPECT_EQ(host.count("HPR"), seen) << "a released control fires nothing more";
}

TEST_F(ControlTest, TheAboutBoxAndThePropertyPageGoThroughTheHostsUiService)
{
    // Both dialogs are requested with no port open.
    control->AboutBox();
    control->ShowPropertyPages();
    EXPECT_THAT(host.shown, ::testing::ElementsAre("About Tarsel Control|Tarsel Control, Version 2.5|260x55",
                                                   "Tarsel.TarselPropPage.1|General|Names to appear in the "
                                                   "control|Tarsel.HLP|250x62"));
    // A null UI service leaves nobody to show dialogs.
    control->SetClientSite({&dispatcher, &host, nullptr});
    control->AboutBox();  // nobody to show it: nothing happens
    EXPECT_EQ(host.shown.size(), 2u);
}

// Two sentences of one type in one read (a USB adapter delivering in
// batches, a burst after a pause) used to fire two events that both carried
// the newer sentence. Each event now carries its own sentence's values:
// every heading arrives once, in order, here and in every host.
TEST_F(ControlTest, SentencesInABurstEachArriveOnceInOrder)
{
    // Uses its own virtual port, separate from the simulator's kPort, so the test writes raw bytes
    // that the control reads.
    constexpr int kBurstPort = 14;
    platform::VirtualPort line;
    ASSERT_TRUE(line.create(kBurstPort));
    control->SetCommBaud(KVX_BAUD_19200);
    control->SetCommPort(kBurstPort);
    ASSERT_EQ(control->CommPort(), kBurstPort) << control->PortOpenError();
    // Builds one HDT sentence for a heading of `tenths`/10. For 25 the body is "$HCHDT,2.5,T", and
    // the checksum is the XOR of every character after '$'. The checksum is printed as two hex
    // digits and CR LF ends the line.
    auto hdt = [](int tenths) {
        char body[32];
        std::snprintf(body, sizeof body, "$HCHDT,%d.%d,T", tenths / 10, tenths % 10);
        unsigned sum = 0;
        for (const char* c = body + 1; *c; ++c)
            sum ^= static_cast<unsigned char>(*c);
        char out[48];
        std::snprintf(out, sizeof out, "%s*%02X\r\n", body, sum);
        return std::string(out);
    };
    constexpr int kBursts = 100;
    // Burst b carries headings of 3b, 3b+1 and 3b+2 tenths; waiting for all three events before
    // the next write keeps the bursts apart.
    for (int b = 0; b < kBursts; ++b) {
        // Three sentences in one write: the I/O thread reads them at once.
        ASSERT_TRUE(line.write(hdt(3 * b) + hdt(3 * b + 1) + hdt(3 * b + 2)));
        ASSERT_TRUE(pumpUntil([&] { return host.count("HDT") >= 3 * (b + 1); })) << "burst " << b;
    }
    // Extra pumping time shows that no event arrives twice.
    dispatcher.pumpFor(100ms);
    const auto events = host.named("HDT");
    ASSERT_EQ(events.size(), 3u * kBursts);
    // The i-th HDT event must carry a heading of i tenths: each sentence arrives once, and in
    // order.
    for (std::size_t i = 0; i < events.size(); ++i)
        ASSERT_EQ(events[i].args[0], static_cast<long>(i)) << "event " << i;
}

}  // namespace
}  // namespace tarsel::test
