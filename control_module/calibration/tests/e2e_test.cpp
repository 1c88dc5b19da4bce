// Whole calibrations in real time: the simulated compass on a virtual
// serial line, CCompassIo with its I/O thread, the engine attached to it,
// NOTIFY_CALIB pumped on this (the host's) thread as the control does. The
// set-up switches the compass to CCD at 825 per minute, the engine
// collects, the results restore the compass; the new offsets written to
// the compass reduce its heading error.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "cal_settings.h"
#include "cal_engine.h"
#include "calib_setup.h"
#include "compass_io.h"
#include "platform/registry.h"
#include "tarsel/dispatcher.h"
#include "tarsel_sim/compass_simulator.h"
#include "test_home.h"

using namespace std::chrono_literals;
using namespace tarsel;
using namespace tarsel::cal;
namespace sim = tarsel_sim;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Test host that is both the notify target of CCompassIo and the engine's event sink. NOTIFY_CALIB
// arrives through the dispatcher, which the test thread pumps, and each one runs a progress step.
// The host records every event and checks which thread delivered it.
class Host : public INotifyTarget, public ICalEventSink {
public:
    // Only NOTIFY_CALIB does anything, and only while an engine exists. After abort() resets the
    // engine, notifications still queued are dropped here instead of reaching a destroyed engine.
    void onNotify(int kind) override
    {
        if (kind == NOTIFY_CALIB && engine)
            engine->progressStep();
    }
    // Keeps only the state and the vector count; E2E checks nothing else from progress events.
    void calibProgress(std::int32_t state, std::int16_t n, std::int32_t, std::int16_t, std::int16_t, std::int16_t) override
    {
        states.push_back(state);
        lastCount = n;
        onThread = onThread && std::this_thread::get_id() == thread;
    }
    // Copies both spans into vectors so the results can still be read after the callback returns.
    void calibResults(std::span<const std::int16_t> c, std::span<const double> f) override
    {
        comp.assign(c.begin(), c.end());
        fit.assign(f.begin(), f.end());
        ++results;
        onThread = onThread && std::this_thread::get_id() == thread;
    }

    std::unique_ptr<CCalEngine> engine;
    std::vector<int> states;
    int lastCount = 0;
    std::vector<std::int16_t> comp;
    std::vector<double> fit;
    int results = 0;
    // Captured when the fixture builds Host, which happens on the test thread that later pumps the
    // dispatcher.
    std::thread::id thread = std::this_thread::get_id();
    // Stays true only if every progress and results callback ran on that same thread.
    bool onThread = true;
};

class E2E : public ::testing::Test {
protected:
    // Brings up the simulator with the given hard iron on its own port, then opens CCompassIo on
    // that port. Each test uses a different port number.
    void startCompass(int port, sim::Vec3 hardIron)
    {
        sim.setHardIron(hardIron);
        // A compass in everyday use: HDG and XDR on, a little filtering.
        sim.setParameter(ID_cHDGrateIndex, 8);
        sim.setParameter(ID_cMagTC, 3);
        sim.setAttitude({0, 0, 0});
        ASSERT_TRUE(sim.start(port));
        CompassIoOptions o;
        o.commPort = port;
        o.commBaud = KVX_BAUD_19200;
        o.dispatcher = &dispatcher;
        o.notifyTarget = &host;
        // Giving the I/O the dispatcher and the host routes its notifications through the queue.
        // They then reach the engine only when pumpUntil pumps on the test thread.
        io = std::make_unique<CCompassIo>(o);
        // IDLE means the port opened and the I/O thread is waiting. Otherwise the open error is
        // printed.
        ASSERT_EQ(io->threadState(), THREAD_IDLE) << io->openError();
    }
    // The engine goes first because it holds a raw pointer to io (ctx.io = io.get()). Destroying
    // it restores the compass through that pointer.
    void TearDown() override
    {
        host.engine.reset();
        io.reset();
    }
    // Must be called before start(), since start() reads the settings only once, when it builds
    // the engine.
    void setting(const char* name, std::uint32_t value)
    {
        platform::Registry().writeDword(platform::Hive::LocalMachine, kCalSettingsKey, name, value);
    }
    // The engine is stored in host, so that onNotify can reach it. Returns the state the engine
    // entered on construction.
    int start(int mode)
    {
        CalEngineContext ctx;
        ctx.io = io.get();
        ctx.sink = &host;
        ctx.settings = readCalSettings();
        host.engine = std::make_unique<CCalEngine>(mode, ctx);
        return host.engine->state();
    }
    int command(int cmd) { return host.engine->command(cmd); }
    // CAL_ABORT: the engine goes, restoring the compass.
    void abort() { host.engine.reset(); }
    // Pumps in 50 ms slices until the condition holds or time runs out. The final check means a
    // condition met during the last slice still counts. For example, a 3 s timeout allows about 60
    // slices.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
    {
        const auto end = SteadyClock::now() + timeout;
        while (!done() && SteadyClock::now() < end)
            dispatcher.pumpFor(50ms);
        return done();
    }
    // The largest error of the compass's heading over a full turn, level,
    // read from its HDG sentences (five a second, unfiltered, while measuring).
    double headingError()
    {
        // Saves the current rate and filter so they can be put back afterwards and later checks
        // still see the everyday values.
        const int rate = sim.parameter(ID_cHDGrateIndex), magTC = sim.parameter(ID_cMagTC);
        sim.setParameter(ID_cHDGrateIndex, 11);
        sim.setParameter(ID_cMagTC, 0);
        double worst = 0;
        // Twelve headings, 30 degrees apart, level.
        for (int h = 0; h < 360; h += 30) {
            sim.setAttitude({double(h), 0, 0});
            const auto sent = sim.sentCount(sim::SentenceType::HDG);
            // Waiting for two new sentences makes sure at least one was produced after the
            // attitude change.
            EXPECT_TRUE(testkit::waitUntil([&] { return sim.sentCount(sim::SentenceType::HDG) >= sent + 2; }));
            // remainder folds the difference into -180..180. A reading of 359 at heading 0
            // therefore counts as 1 degree of error, not 359.
            worst = std::max(worst, std::fabs(std::remainder(sim.lastReading().sensorHeading - h, 360.0)));
        }
        sim.setParameter(ID_cHDGrateIndex, rate);
        sim.setParameter(ID_cMagTC, magTC);
        return worst;
    }
    // Only meaningful after calibResults has filled host.comp. It writes the three new offsets
    // into the compass.
    void writeOffsets()
    {
        ASSERT_TRUE(engineWrite(*io, ID_iMagXoffset, host.comp[CD_NEW_X_OFFSET]));
        ASSERT_TRUE(engineWrite(*io, ID_iMagYoffset, host.comp[CD_NEW_Y_OFFSET]));
        ASSERT_TRUE(engineWrite(*io, ID_iMagZoffset, host.comp[CD_NEW_Z_OFFSET]));
    }
    // These are the values set in startCompass, with CCD output off and its events enabled again.
    // No collector is left attached to the I/O.
    void expectRestored()
    {
        EXPECT_EQ(sim.parameter(ID_cHDGrateIndex), 8);
        EXPECT_EQ(sim.parameter(ID_cMagTC), 3);
        EXPECT_EQ(sim.parameter(ID_cCCDrateIndex), 0);
        EXPECT_FALSE(io->eventDisabled(NMEA_CCD));
        EXPECT_FALSE(io->hasCollector());
    }

    testkit::ScopedTestHome home;
    sim::CompassSimulator sim;
    QueueDispatcher dispatcher;
    Host host;
    std::unique_ptr<CCompassIo> io;
};

}  // namespace

TEST_F(E2E, ContinuousTurnThroughTheSerialLine)
{
    const sim::Vec3 hard{400, -300, 0};
    const auto matrix = home.dataDir() / "matrix.txt";
    // The matrix file path goes into the registry before start(), so readCalSettings picks it up.
    platform::Registry().writeString(platform::Hive::LocalMachine, kCalSettingsKey, "CalMatrixFile", matrix.string());
    startCompass(21, hard);
    // Measured with the hard iron still uncorrected, as a baseline for the final comparison.
    const double before = headingError();
    // The host has read the serial number (Vantor32 does when it connects): it heads the matrix line.
    ASSERT_TRUE(engineRead(*io, ID_wUnitSerialNum));

    // Continuous mode switches the compass to CCD output and turns HDG off before collecting.
    ASSERT_EQ(start(CAL_MODE_CONTINUOUS), CAL_COLLECT_START);
    EXPECT_EQ(sim.parameter(ID_cCCDrateIndex), 14);
    EXPECT_EQ(sim.parameter(ID_cHDGrateIndex), 0);
    // Continuous mode takes no manual samples.
    EXPECT_EQ(command(CAL_TRIGGER_SAMPLE), CAL_BAD_COMMAND);
    sim.setMotion(sim::MotionScript::rotate(8));
    // The 80 s limit covers a full turn at the scripted rate. On failure, the last state reported
    // is printed.
    ASSERT_TRUE(pumpUntil([&] { return host.results > 0; }, 80s)) << "last state " << host.states.back();
    EXPECT_TRUE(host.onThread);
    EXPECT_EQ(host.engine->state(), CAL_RESULTS_READY);
    expectRestored();
    // With the simulated hard iron at (400, -300), the new offsets must land within 3 counts of
    // it.
    EXPECT_NEAR(host.comp[CD_NEW_X_OFFSET], hard.x, 3);
    EXPECT_NEAR(host.comp[CD_NEW_Y_OFFSET], hard.y, 3);
    std::ifstream lines(matrix);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_TRUE(line.starts_with("1001\t")) << line;  // the compass's serial number
    // Thirty-one tabs means 32 fields, with the serial number first.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 31) << line;

    // The results are already in, so dropping the engine now only releases it.
    abort();
    // Stops the rotation script so headingError can set each attitude itself.
    sim.setMotion(sim::MotionScript::still({0, 0, 0}));
    writeOffsets();
    const double after = headingError();
    std::printf("[ evidence ] serial line, continuous: new offsets %d, %d (hard iron %g, %g); largest heading "
                "error %.2f deg before, %.2f deg after\n",
                host.comp[CD_NEW_X_OFFSET], host.comp[CD_NEW_Y_OFFSET], hard.x, hard.y, before, after);
    // The written offsets must bring the worst heading error under half a degree, where it was
    // over 3 degrees before.
    EXPECT_LT(after, 0.5);
    EXPECT_GT(before, 3);
}

TEST_F(E2E, ManualStops)
{
    const sim::Vec3 hard{-800, 650, 0};
    // Twenty readings per manual sample.
    setting("CalSampleNum", 20);
    startCompass(22, hard);
    // Manual mode starts idle and waits for a trigger. Finish is refused while there are no
    // points.
    ASSERT_EQ(start(CAL_MODE_SAMPLE_MANUAL), CAL_SAMPLE_IGNORE);
    EXPECT_EQ(command(CAL_FINISH), CAL_BAD_COMMAND);
    CCalEngine* engine = host.engine.get();
    // Eight stops 45 degrees apart cover the whole circle.
    for (double h : {10.0, 55.0, 100.0, 145.0, 190.0, 235.0, 280.0, 325.0}) {
        sim.setAttitude({h, 0, 0});
        const int points = engine->snapshot().points;
        // Waits until more than three events have arrived and the last one is idle, so the trigger
        // lands in the ignore state.
        ASSERT_TRUE(pumpUntil([&] { return host.states.size() > 3 && host.states.back() == CAL_SAMPLE_IGNORE; }, 3s));
        ASSERT_EQ(command(CAL_TRIGGER_SAMPLE), CAL_COMMAND_ASSERTED);
        // The point count rises once the 20-reading sample completes at this heading.
        ASSERT_TRUE(pumpUntil([&] { return engine->snapshot().points > points; }, 5s)) << h;
    }
    ASSERT_EQ(command(CAL_FINISH), CAL_COMMAND_ASSERTED);
    ASSERT_TRUE(pumpUntil([&] { return host.results > 0; }, 3s));
    expectRestored();
    EXPECT_NEAR(host.comp[CD_NEW_X_OFFSET], hard.x, 3);
    EXPECT_NEAR(host.comp[CD_NEW_Y_OFFSET], hard.y, 3);
    // Notifications still queued after the results fire nothing more.
    const std::size_t events = host.states.size();
    dispatcher.pumpFor(200ms);
    EXPECT_EQ(host.results, 1);
    EXPECT_EQ(host.states.size(), events);
}

TEST_F(E2E, TumblingIn3D)
{
    const sim::Vec3 hard{900, 500, -400};
    // The 3D run ends by itself once 300 vectors have been kept.
    setting("MagCalVectors", 300);
    startCompass(23, hard);
    // 3D mode starts straight in COLLECT_OK, with no start state.
    ASSERT_EQ(start(CAL_MODE_3D_MOVING), CAL_COLLECT_OK);
    sim.setMotion(sim::MotionScript::tumble(30));
    ASSERT_TRUE(pumpUntil([&] { return host.results > 0; }, 60s)) << "last state " << host.states.back();
    EXPECT_EQ(host.lastCount, 300);
    EXPECT_NEAR(host.comp[CD_NEW_X_OFFSET], hard.x, 3);
    EXPECT_NEAR(host.comp[CD_NEW_Y_OFFSET], hard.y, 3);
    // Tumbling moves the field through all three axes, so the Z offset can be checked as well.
    EXPECT_NEAR(host.comp[CD_NEW_Z_OFFSET], hard.z, 3);
    expectRestored();
}

TEST_F(E2E, AbortBeforeTheEndRestoresTheCompass)
{
    startCompass(24, {0, 0, 0});
    // The vertical reference mode streams levelled readings and never ends by itself. Every event
    // carries CAL_CALCULATE.
    ASSERT_EQ(start(CAL_MODE_VREF), CAL_CALCULATE);
    ASSERT_TRUE(pumpUntil([&] { return host.states.size() >= 5; }, 3s));
    for (int s : host.states)
        EXPECT_EQ(s, CAL_CALCULATE);
    abort();
    expectRestored();
    // An undeclared mode touches nothing.
    sim.clearReceivedLines();
    // Mode 9 is refused before anything is sent, so the simulator receives no lines.
    EXPECT_EQ(start(9), CAL_SETUP_ERR);
    EXPECT_TRUE(sim.receivedLines().empty());
}
