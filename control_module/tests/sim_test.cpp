// CCompassIo against the Tarsel compass simulator on a virtual line: the
// SAMPLE-mode wait, parameter round trips, the version reply, unsolicited
// sentences, the calibration set-up and restore, and a pulled cable.

#include <gtest/gtest.h>

#include <cmath>

#include "calib_setup.h"
#include "compass_io.h"
#include "tarsel/dispatcher.h"
#include "tarsel_sim/compass_simulator.h"
#include "test_home.h"

using namespace std::chrono_literals;
using namespace tarsel;

namespace {

using Clock = std::chrono::steady_clock;

// Gives the whole milliseconds since t on the steady clock, truncated, for the lower bounds on
// waits.
long msSince(Clock::time_point t) { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count(); }

// thread is taken when the fixture is built on the test thread. onThread turns false for good once
// any notification arrives on another thread.
class Host : public INotifyTarget {
public:
    void onNotify(int kind) override
    {
        kinds.push_back(kind);
        onThread = onThread && std::this_thread::get_id() == thread;
    }
    int count(int kind) const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind)); }
    std::vector<int> kinds;
    std::thread::id thread = std::this_thread::get_id();
    bool onThread = true;
};

class SimTest : public ::testing::Test {
protected:
    static constexpr int kPort = 9;

    void SetUp() override
    {
        // A quiet line: no sentence until a test asks for one.
        for (int id = ID_cHDGrateIndex; id <= ID_cASCIIrateIndex; ++id)
            sim.setParameter(id, 0);
        ASSERT_TRUE(sim.start(kPort));
        CompassIoOptions o;
        o.commPort = kPort;
        o.commBaud = KVX_BAUD_19200;
        o.dispatcher = &dispatcher;
        o.notifyTarget = &host;
        io = std::make_unique<CCompassIo>(o);
        // The simulator already serves port 9 when CCompassIo opens it. THREAD_IDLE shows the port
        // opened, and openError tells why if it did not.
        ASSERT_EQ(io->threadState(), THREAD_IDLE) << io->openError();
    }
    // Destroys the I/O object first, while the simulator, dispatcher and host it refers to still
    // exist.
    void TearDown() override { io.reset(); }

    // Runs the dispatcher on the test thread in 50 ms slices, so posted notifications reach host
    // here. It stops at done or at the timeout without failing, which leaves the check to the
    // caller.
    void pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s)
    {
        const auto end = Clock::now() + timeout;
        while (!done() && Clock::now() < end)
            dispatcher.pumpFor(50ms);
    }

    // Stages the value as 16 bits, then requests the write and returns the TUNE_ result. For
    // example, 65535 for the 'W' row ID_wSLDiffGain is staged as -1, and get() widens it back to
    // 65535.
    int put(int id, int value)
    {
        io->params().setToWrite(id, static_cast<std::int16_t>(value));
        return io->request(REQ_PUT_PARAM, id, kWaitParamMs);
    }
    long get(int id)
    {
        const int r = io->request(REQ_GET_PARAM, id, kWaitParamMs);
        EXPECT_EQ(r, TUNE_SUCCESS) << paramInfo(id)->name;
        // The current value is widened by row type, so it compares directly with what put() was
        // given.
        return widenParamValue(*paramInfo(id), io->params().current(id));
    }

    testkit::ScopedTestHome home;
    tarsel_sim::CompassSimulator sim;
    QueueDispatcher dispatcher;
    Host host;
    std::unique_ptr<CCompassIo> io;
};

}  // namespace

TEST_F(SimTest, VersionReply)
{
    EXPECT_EQ(io->request(REQ_VERSION, 0, kWaitParamMs), TUNE_SUCCESS);
    const FirmwareInfo f = io->firmware();
    EXPECT_EQ(f.name, "Tarsel");
    EXPECT_EQ(f.version, "Rev 2.05 SC11/20/01");
    EXPECT_EQ(f.firmwareRev, 205);
    EXPECT_TRUE(f.signature.starts_with("#!Tarsel Rev 2.05 SC 11/20/01,"));
    // The first reply after power-up carries the power-on bit.
    pumpUntil([&] { return host.count(NOTIFY_RESET) == 1; });
    EXPECT_EQ(host.count(NOTIFY_RESET), 1);
    EXPECT_TRUE(io->wasReset());

    // With a changed identity, a second version request must replace the parsed revision.
    sim.setIdentity(tarsel_sim::withFirmwareRev({}, 705));
    EXPECT_EQ(io->request(REQ_VERSION, 0, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(io->firmwareRev(), 705);
}

TEST_F(SimTest, EveryParameterReadsAndWritesRoundTrip)
{
    for (const ParamInfo& row : paramTable())
        EXPECT_EQ(io->request(REQ_GET_PARAM, row.id, kWaitParamMs), TUNE_SUCCESS) << row.name;

    struct Case {
        int id;
        int value;
    };
    // Besides signed values and both flag states, 65535 and 40000 exceed int16 and must come back
    // unchanged through widening.
    const Case cases[] = {
        {ID_iVariation, -123}, {ID_iDeviation, 55},      {ID_wTiltAlarmHigh, 450}, {ID_wSLDiffGain, 65535},
        {ID_iMagXoffset, -1},  {ID_cHDGrateIndex, 11},   {ID_fLEDEnable, 0},       {ID_fLEDEnable, 1},
        {ID_cMagTC, 200},      {ID_wMagHighAlarmLevel, 40000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(put(c.id, c.value), TUNE_SUCCESS) << paramInfo(c.id)->name;
        EXPECT_EQ(get(c.id), c.value) << paramInfo(c.id)->name;
    }

    sim.protectFactoryRows(true);
    // With the factory rows protected, the write is refused with TUNE_WR_PROT.
    EXPECT_EQ(put(ID_wUnitSerialNum, 1234), TUNE_WR_PROT);
}

TEST_F(SimTest, SampleModeDataQueriesWait73MsPerSamplePlus700)
{
    // 60 samples at 73 ms each take 4380 ms. That falls between the 4000 ms default wait and the
    // 5080 ms wait computed once the count is read.
    sim.setParameter(ID_fRunStop, 0);
    sim.setParameter(ID_cSampleIgnoreCount, 0);
    sim.setParameter(ID_cSampleModeCount, 60);  // the compass answers after about 4.4 s
    sim.setAttitude({123.4, 0, 0});

    // Until the count is known, a data query waits 4000 ms: too short here.
    auto t0 = Clock::now();
    EXPECT_EQ(io->request(REQ_HDT, 0, kWaitDataMs), TUNE_TIMEOUT);
    EXPECT_GE(msSince(t0), 4000);

    // Once read, the wait is 73 x 60 + 700 = 5080 ms and the answer comes in time.
    EXPECT_EQ(get(ID_cSampleModeCount), 60);
    EXPECT_EQ(io->sampleModeTimeoutMs(), 5080);
    std::this_thread::sleep_for(600ms);  // let the late answer of the first query pass
    t0 = Clock::now();
    // An answer that arrives after 4000 ms proves the longer wait was used. Heading is in tenths
    // of a degree, so 123.4 reads as 1234, within 1.5 degrees.
    EXPECT_EQ(io->request(REQ_HDT, 0, kWaitDataMs), TUNE_SUCCESS);
    EXPECT_GE(msSince(t0), 4000);
    EXPECT_NEAR(io->hdt().heading, 1234, 15);
}

TEST_F(SimTest, RunModeQueriesAnswerEverySentenceType)
{
    ASSERT_EQ(put(ID_fRunStop, 1), TUNE_SUCCESS);
    // Writing ID_fRunStop as 1 is what takes the I/O object out of SAMPLE mode.
    EXPECT_FALSE(io->sampleMode());
    sim.setAttitude({90, 5, -3});
    // Queries are answered from the latest measurement: wait for one at the new attitude.
    ASSERT_TRUE(testkit::waitUntil([&] { return std::abs(sim.lastReading().pitch - 5) < 1; }));
    for (int code : {REQ_HDG, REQ_HDT, REQ_XDR, REQ_HPR, REQ_CCD, REQ_RCD})
        EXPECT_EQ(io->request(code, 0, kWaitDataMs), TUNE_SUCCESS) << code;
    // Angles are in tenths of a degree: heading 90 reads as 900, pitch 5 as 50 and roll -3 as -30.
    EXPECT_NEAR(io->hpr().heading, 900, 15);
    EXPECT_NEAR(io->hpr().pitch, 50, 5);
    EXPECT_NEAR(io->hpr().roll, -30, 5);
    EXPECT_NEAR(io->hdt().heading, 900, 15);
    EXPECT_EQ(io->hdt().noHeading, 0);
    EXPECT_NE(io->xdr().present, 0);
    EXPECT_NE(io->ccd().magT, 0);
    EXPECT_TRUE(host.kinds.empty()) << "answers to queries post no events";
}

TEST_F(SimTest, UnsolicitedSentencesReachTheHostThread)
{
    ASSERT_EQ(put(ID_fRunStop, 1), TUNE_SUCCESS);
    sim.setAttitude({45, 0, 0});
    ASSERT_EQ(put(ID_cHPRrateIndex, 11), TUNE_SUCCESS);  // 300 per minute
    pumpUntil([&] { return host.count(NOTIFY_HPR) >= 5; });
    EXPECT_GE(host.count(NOTIFY_HPR), 5);
    // onThread confirms that each NOTIFY_HPR was delivered by pumpUntil on the test thread, not on
    // the I/O thread that parsed it.
    EXPECT_TRUE(host.onThread);
    EXPECT_NEAR(io->hpr().heading, 450, 15);

    io->setEventDisabled(NMEA_HPR, true);
    // Pumping first drains posts queued before the event was disabled, so before counts them.
    dispatcher.pump();
    const int before = host.count(NOTIFY_HPR);
    const std::uint32_t frames = io->counters().framesTaken;
    // Waiting for three more parsed frames gives any HPR post time to be queued before the second
    // pump.
    ASSERT_TRUE(testkit::waitUntil([&] { return io->counters().framesTaken >= frames + 3; }));
    dispatcher.pump();
    EXPECT_EQ(host.count(NOTIFY_HPR), before) << "a disabled event is not posted";
    EXPECT_EQ(put(ID_cHPRrateIndex, 0), TUNE_SUCCESS);
}

TEST_F(SimTest, AlertsAndResetsFromTheStatusByte)
{
    ASSERT_EQ(io->request(REQ_VERSION, 0, kWaitParamMs), TUNE_SUCCESS);  // takes the power-on bit
    dispatcher.pump();
    host.kinds.clear();
    sim.raiseAlert(0x01);
    // The alert is raised in the simulator before this write. The host must then receive exactly
    // one NOTIFY_ALERT and no reset, and statusByte must read 0x01.
    ASSERT_EQ(put(ID_cHDGrateIndex, 0), TUNE_SUCCESS);
    pumpUntil([&] { return !host.kinds.empty(); });
    EXPECT_EQ(host.kinds, std::vector<int>{NOTIFY_ALERT});
    EXPECT_EQ(io->statusByte(), 0x01);
}

TEST_F(SimTest, CalibrationSetUpAndRestoreLeaveTheCompassAsItWas)
{
    sim.setParameter(ID_cHDTrateIndex, 5);
    sim.setParameter(ID_cMagTC, 4);
    sim.setParameter(ID_fRunStop, 0);
    // The full memory snapshot catches any row that set-up changed and restore missed, not just
    // the four checked.
    const auto before = sim.memory();
    CalSettingsSave save;
    calibrationSetup(*io, calibrationRateIndex(1), save);
    ASSERT_EQ(save.state, CAL_CONTINUE);
    EXPECT_EQ(sim.parameter(ID_cCCDrateIndex), 14);
    EXPECT_EQ(sim.parameter(ID_cHDTrateIndex), 0);
    EXPECT_EQ(sim.parameter(ID_cMagTC), 0);
    EXPECT_EQ(sim.parameter(ID_fRunStop), 1);
    EXPECT_EQ(restoreCompassSettings(*io, save, nullptr), CAL_CONTINUE);
    EXPECT_EQ(sim.parameter(ID_cCCDrateIndex), 0);
    EXPECT_EQ(sim.parameter(ID_cHDTrateIndex), 5);
    EXPECT_EQ(sim.parameter(ID_cMagTC), 4);
    EXPECT_EQ(sim.parameter(ID_fRunStop), 0);
    EXPECT_TRUE(sim.memory() == before);
}

TEST_F(SimTest, LineFaultsAreCountedAndTheRestStillParses)
{
    ASSERT_EQ(put(ID_fRunStop, 1), TUNE_SUCCESS);
    tarsel_sim::Faults faults;
    faults.garbageEvery = 3;
    faults.badChecksumEvery = 4;
    faults.unknownSentenceEvery = 5;
    // Garbage, bad checksums and unknown sentences recur at intervals of 3, 4 and 5. At 600 per
    // minute, 20 HPRs must still arrive within 10 s, and each fault kind must show in its counter.
    sim.setFaults(faults);
    ASSERT_EQ(put(ID_cHPRrateIndex, 13), TUNE_SUCCESS);  // 600 per minute
    pumpUntil([&] { return host.count(NOTIFY_HPR) >= 20; }, 10s);
    sim.setFaults({});
    EXPECT_GE(host.count(NOTIFY_HPR), 20);
    const StreamCounters c = io->counters();
    EXPECT_GT(c.badChecksums, 0);
    EXPECT_GT(c.unknownSentences, 0);
    EXPECT_GT(c.orphanChars, 0);
}

TEST_F(SimTest, APulledCableEndsTheSessionCleanly)
{
    ASSERT_EQ(io->request(REQ_VERSION, 0, kWaitParamMs), TUNE_SUCCESS);
    sim.hangUp();
    // A hang-up at the simulator ends the I/O thread with TUNE_PORT_READ_ERROR. Any later request
    // then returns TUNE_THREAD_EXIT_ERROR.
    ASSERT_TRUE(testkit::waitUntil([&] { return io->threadState() == THREAD_QUITTING; }));
    EXPECT_EQ(io->result(), TUNE_PORT_READ_ERROR);
    EXPECT_EQ(io->request(REQ_HDG, 0, kWaitDataMs), TUNE_THREAD_EXIT_ERROR);
}

TEST(SimSlowBaud, BreakStartAt2400AgainstACompassSetTo2400)
{
    testkit::ScopedTestHome home;
    tarsel_sim::CompassSimulator sim;
    sim.setParameter(ID_cBaudIndex, 1);  // 2400 baud from its next start
    for (int id = ID_cHDGrateIndex; id <= ID_cASCIIrateIndex; ++id)
        sim.setParameter(id, 0);
    ASSERT_TRUE(sim.start(11));
    // A power-on restart makes the simulator take the new baud index, and the test waits until its
    // line runs at 2400.
    sim.restart(tarsel_sim::ResetCause::PowerOn);
    ASSERT_TRUE(testkit::waitUntil([&] { return sim.lineBaud() == 2400; }));

    CompassIoOptions o;
    o.commPort = 11;
    o.commBaud = 600;  // 600 or less: 2400 baud, line held in break
    CCompassIo io(o);
    ASSERT_EQ(io.threadState(), THREAD_IDLE) << io.openError();
    EXPECT_TRUE(io.breakHeld());
    // The compass comes back from its restart; the first request then releases the break.
    ASSERT_TRUE(testkit::waitUntil([&] { return io.request(REQ_VERSION, 0, kWaitParamMs) == TUNE_SUCCESS; }, 5s));
    EXPECT_FALSE(io.breakHeld());
    EXPECT_EQ(io.firmware().name, "Tarsel");
    // Reading ID_cBaudIndex back as 1 confirms the exchange runs at the compass's 2400 baud.
    EXPECT_EQ(io.request(REQ_GET_PARAM, ID_cBaudIndex, kWaitParamMs), TUNE_SUCCESS);
    EXPECT_EQ(io.params().current(ID_cBaudIndex), 1);
}
