// CCalEngine without a compass: readings fed straight into the collector
// on a manual clock, the progress step run after each as NOTIFY_CALIB
// would. The states of every mode, the commands, the results event, the
// settings and offline processing.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <vector>

#include "cal_engine.h"
#include "cal_settings.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "test_home.h"

using namespace tarsel;
using namespace tarsel::cal;

namespace {

constexpr double kPi = std::numbers::pi;

// The arguments of one calibProgress call, kept in order.
struct Progress {
    std::int32_t state;
    std::int16_t numVectors;
    std::int32_t rotation;
    std::int16_t graphX, graphY, magH;
};

// Drives an engine with no compass. Each reading advances a manual clock, goes straight to
// collect, and is followed by one progress step. The Rig records every event.
class Rig : public ICalEventSink {
public:
    // Records the event, then runs the optional hook.
    void calibProgress(std::int32_t state, std::int16_t n, std::int32_t rot, std::int16_t gx, std::int16_t gy,
                       std::int16_t mh) override
    {
        progress.push_back({state, n, rot, gx, gy, mh});
        if (onProgress)
            onProgress();
    }
    // Copies the results and counts the calls, so tests can check that results arrive only once.
    void calibResults(std::span<const std::int16_t> c, std::span<const double> f) override
    {
        comp.assign(c.begin(), c.end());
        fit.assign(f.begin(), f.end());
        ++results;
        if (onResults)
            onResults();
    }

    // Assigning to engine destroys any earlier engine first. The context has a manual clock and
    // detachedSetup instead of compass I/O, which supplies the current offsets and serial number.
    CCalEngine& make(int mode, CalSettings s = {}, SetupValues setup = {})
    {
        CalEngineContext ctx;
        ctx.sink = this;
        ctx.clock = &clock;
        ctx.settings = s;
        ctx.detachedSetup = setup;
        engine = std::make_unique<CCalEngine>(mode, ctx);
        return *engine;
    }

    // One reading: heading in degrees, horizontal field h, vertical v, hard iron (hx, hy).
    void feed(double headingDeg, int ms = 73, double h = 5000, double hx = 0, double hy = 0, double v = 8000)
    {
        // X and Y lie on a circle of radius h at the heading, shifted by the hard iron. For
        // example, at heading 90 with h 5000 and no hard iron, X is 0 and Y is 5000. magT is the
        // total field of h and v.
        const double a = headingDeg * kPi / 180;
        CcdData c;
        c.magX = static_cast<std::int16_t>(std::lround(h * std::cos(a) + hx));
        c.magY = static_cast<std::int16_t>(std::lround(h * std::sin(a) + hy));
        c.magZ = static_cast<std::int16_t>(std::lround(v));
        c.magT = static_cast<std::int16_t>(std::lround(std::hypot(h, v)));
        feedRaw(c, ms);
    }
    void feedRaw(const CcdData& c, int ms = 73)
    {
        // The clock moves before collect, so the engine sees the gap as elapsed time. The progress
        // step then runs as NOTIFY_CALIB would.
        clock.advance(ms);
        engine->collect(c);
        engine->progressStep();
    }
    // Turning at `degPerGroup` per 8 readings for `n` readings from `start`.
    double turn(double start, double degPerGroup, int n, double hx = 0, double hy = 0)
    {
        for (int i = 0; i < n; ++i) {
            start += degPerGroup / 8;
            feed(start, 73, 5000, hx, hy);
        }
        return start;
    }
    int state() const { return engine->state(); }

    platform::ManualClock clock{100000};
    std::unique_ptr<CCalEngine> engine;
    std::vector<Progress> progress;
    std::vector<std::int16_t> comp;
    std::vector<double> fit;
    int results = 0;
    std::function<void()> onProgress, onResults;
};

}  // namespace

TEST(ContinuousMode, StatesFollowTheTurnRate)
{
    // d per group of 8 readings in 16-bit units: 1 deg = 182.
    struct Case {
        double degPerGroup;
        int state;
    };
    // Two degrees per group suits the engine. Six is too fast (SLOWER), one is too slow (FASTER),
    // and minus two shows that a clockwise turn is accepted too.
    const Case cases[] = {{2, CAL_COLLECT_OK}, {6, CAL_COLLECT_SLOWER}, {1, CAL_COLLECT_FASTER}, {-2, CAL_COLLECT_OK}};
    for (const Case& c : cases) {
        Rig rig;
        rig.make(CAL_MODE_CONTINUOUS);
        EXPECT_EQ(rig.state(), CAL_COLLECT_START);
        // A single reading leaves the run in its start state.
        rig.turn(10, c.degPerGroup, 1);
        EXPECT_EQ(rig.state(), CAL_COLLECT_START);
        // This makes 41 readings in all. The last 40 form five groups, so the rotation comes to
        // about 5 × degPerGroup × 182. For example, 2 degrees per group gives 1820.
        rig.turn(10, c.degPerGroup, 40);
        EXPECT_EQ(rig.state(), c.state) << c.degPerGroup;
        EXPECT_EQ(rig.progress.back().state, c.state);
        EXPECT_EQ(rig.progress.back().numVectors, 41);
        // The rotation counts the turn in its own direction.
        EXPECT_NEAR(rig.progress.back().rotation, 5 * std::fabs(c.degPerGroup) * 182, 3 * 182);
    }
}

TEST(ContinuousMode, TooSlowForCalFastSlowMaxChecksResets)
{
    Rig rig;
    rig.make(CAL_MODE_CONTINUOUS);
    // One degree per group is too slow at every check.
    double h = rig.turn(0, 1, 64 + 199 * 8);
    EXPECT_EQ(rig.state(), CAL_COLLECT_FASTER);  // 200 slow checks: not yet below -200
    // The next group's check is the 201st slow one, which passes CalFastSlowMax (200) and resets.
    rig.turn(h, 1, 8);
    EXPECT_EQ(rig.state(), CAL_COLLECT_SLOW_RESET);
    // The next reading starts a new collection.
    rig.feed(h + 1);
    EXPECT_EQ(rig.state(), CAL_COLLECT_START);
    EXPECT_EQ(rig.engine->snapshot().readings, 1);
}

TEST(ContinuousMode, ReversalWithinThirtyTwoReadingsResets)
{
    Rig rig;
    rig.make(CAL_MODE_CONTINUOUS);
    double h = rig.turn(100, 3, 8);  // the direction is set at the 8th reading
    // Reversing before 32 readings discards the collection.
    rig.turn(h, -3, 8);
    EXPECT_EQ(rig.state(), CAL_COLLECT_DIRECTION_RESET);
    rig.feed(h);
    EXPECT_EQ(rig.state(), CAL_COLLECT_START);
    EXPECT_EQ(rig.engine->snapshot().readings, 1);

    // After 32 readings a reversal only slows the count.
    rig.make(CAL_MODE_CONTINUOUS);
    h = rig.turn(100, 3, 40);
    rig.turn(h, -3, 8);
    EXPECT_EQ(rig.state(), CAL_COLLECT_FASTER);
}

TEST(ContinuousMode, AGapOfSixTenthsOfASecondResets)
{
    Rig rig;
    rig.make(CAL_MODE_CONTINUOUS);
    double h = rig.turn(0, 3, 20);
    rig.feed(h + 0.4, 500);  // exactly the limit: still fine
    EXPECT_EQ(rig.state(), CAL_COLLECT_OK);
    // A 600 ms gap is over the limit that 500 ms just met.
    rig.feed(h + 0.8, 600);
    EXPECT_EQ(rig.state(), CAL_COLLECT_TIME_RESET);
    // After a time reset, the next reading starts over.
    rig.feed(h + 1.2);
    EXPECT_EQ(rig.state(), CAL_COLLECT_START);
}

TEST(ContinuousMode, AFieldJumpResets)
{
    Rig rig;
    rig.make(CAL_MODE_CONTINUOUS);
    double h = rig.turn(0, 3, 30);
    rig.feed(h + 0.4, 73, 5000 * 1.08);  // 8 % against CalMaxMagDev 50 per mille
    EXPECT_EQ(rig.state(), CAL_COLLECT_MAG_RESET);
}

TEST(ContinuousMode, AFullTurnComputesTheHardIron)
{
    Rig rig;
    CalSettings s;
    s.tiltAvgNum = 2;
    // The first three setup values are the current offsets and the fourth is the user Z offset.
    // The new offsets below are these plus the fitted centre.
    rig.make(CAL_MODE_CONTINUOUS, s, {10, -20, 30, 5, kNoVerticalReference, 77});
    // 100 readings at 4 degrees per group reach only 50 degrees.
    const double h = rig.turn(0, 4, 100, 400, -250);
    EXPECT_EQ(rig.engine->command(CAL_TRIGGER_SAMPLE), CAL_BAD_COMMAND);
    EXPECT_EQ(rig.engine->command(CAL_FINISH), CAL_BAD_COMMAND);  // under a quarter turn
    // 720 more readings carry the turn past a full circle, and the results come by themselves.
    rig.turn(h, 4, 720, 400, -250);
    ASSERT_EQ(rig.results, 1);
    EXPECT_EQ(rig.state(), CAL_RESULTS_READY);
    ASSERT_EQ(rig.comp.size(), 28u);
    ASSERT_EQ(rig.fit.size(), 13u);
    EXPECT_EQ(rig.comp[CD_CENTRE_X], 400);
    EXPECT_EQ(rig.comp[CD_CENTRE_Y], -250);
    // For example, the current X offset of 10 plus the centre of 400 gives 410, and -20 plus -250
    // gives -270.
    EXPECT_EQ(rig.comp[CD_NEW_X_OFFSET], 410);
    EXPECT_EQ(rig.comp[CD_NEW_Y_OFFSET], -270);
    EXPECT_EQ(rig.comp[CD_NEW_Z_OFFSET], 30);
    EXPECT_EQ(rig.comp[CD_USER_Z_OFFSET], 5);
    EXPECT_EQ(rig.comp[CD_VAR_XYZ], rig.comp[CD_VAR_XY]);
    EXPECT_NEAR(rig.fit[FD_RATIO], 1, 1e-3);
    // A turn (counted from the first reading of the group) plus CalTiltAvgNum readings.
    EXPECT_EQ(rig.engine->snapshot().readings, 91 * 8 + 2);
    // After the results nothing more happens.
    const std::size_t events = rig.progress.size();
    // Readings after the results produce neither events nor a second results call.
    rig.turn(0, 4, 20);
    EXPECT_EQ(rig.progress.size(), events);
    EXPECT_EQ(rig.results, 1);
}

TEST(ContinuousMode, FinishAfterAQuarterTurnComputesNow)
{
    Rig rig;
    rig.make(CAL_MODE_CONTINUOUS);
    // 200 readings at 4 degrees per group give 100 degrees, past a quarter turn.
    rig.turn(0, 4, 8 * 25, -100, 100);  // 100 degrees
    EXPECT_EQ(rig.engine->command(CAL_FINISH), CAL_COMMAND_ASSERTED);
    // FINISH is taken at the next progress step, so one more reading brings the results.
    rig.feed(101, 73, 5000, -100, 100);
    ASSERT_EQ(rig.results, 1);
    EXPECT_NEAR(rig.comp[CD_CENTRE_X], -100, 2);
    EXPECT_NEAR(rig.comp[CD_CENTRE_Y], 100, 2);
}

TEST(ContinuousMode, AZeroFieldNeverDividesByZero)
{
    Rig rig;
    rig.make(CAL_MODE_CONTINUOUS);
    // Three hundred all-zero readings: no field and no turn.
    for (int i = 0; i < 300; ++i)
        rig.feedRaw(CcdData{});
    for (const Progress& p : rig.progress) {
        EXPECT_EQ(p.magH, 0);
        EXPECT_EQ(p.graphX, 0);
        EXPECT_EQ(p.graphY, 0);
    }
    // Finishing on it is refused (no turn); the engine is still sound.
    EXPECT_EQ(rig.engine->command(CAL_FINISH), CAL_BAD_COMMAND);
}

TEST(ContinuousMode, RawVectorsWithIsMagCal)
{
    Rig rig;
    CalSettings s;
    // With IsMagCal 2, the engine returns raw vectors instead of a fit. Fifty vectors ends the
    // run, giving 5 × 50 values.
    s.isMagCal = 2;
    s.magCalVectors = 50;
    s.tiltAvgNum = 5;  // forced to 0
    rig.make(CAL_MODE_CONTINUOUS, s);
    rig.turn(0, 4, 60);
    ASSERT_EQ(rig.results, 1);
    ASSERT_EQ(rig.comp.size(), 5u * 50);
    // Each point is (tanP, -tanR, magX, magY, -magZ) of its reading.
    EXPECT_EQ(rig.comp[4], -8000);
    EXPECT_NEAR(std::hypot(rig.comp[2], rig.comp[3]), 5000, 1);
    // No fit runs, so the fit data stays neutral.
    EXPECT_EQ(rig.fit, std::vector<double>(kNeutralFitData.begin(), kNeutralFitData.end()));
}

TEST(ManualMode, SamplesCommandsAndSpacing)
{
    Rig rig;
    CalSettings s;
    s.sampleNum = 10;
    // X offset 1 is the value the final check adds to the centre.
    rig.make(CAL_MODE_SAMPLE_MANUAL, s, {1, 2, 3, 4, kNoVerticalReference, 5});
    EXPECT_EQ(rig.state(), CAL_SAMPLE_IGNORE);
    rig.feed(0);
    EXPECT_EQ(rig.engine->snapshot().readings, 1);
    // While ignoring, the reading count stays at one.
    rig.feed(0);
    EXPECT_EQ(rig.engine->snapshot().readings, 1) << "ignored readings are not kept";

    // Removing with no points asserts and changes nothing.
    EXPECT_EQ(rig.engine->command(CAL_REMOVE_LAST_SAMPLE), CAL_COMMAND_ASSERTED);
    rig.feed(0);
    EXPECT_EQ(rig.engine->snapshot().points, 0);
    EXPECT_EQ(rig.state(), CAL_SAMPLE_IGNORE);

    // Triggers, then feeds readings at one heading until a point appears, allowing up to 20. With
    // sampleNum 10, one sample finishes well within that.
    const auto sample = [&](double heading) {
        ASSERT_EQ(rig.engine->command(CAL_TRIGGER_SAMPLE), CAL_COMMAND_ASSERTED);
        rig.feed(heading, 73, 5000, 300, 200);  // the progress step takes the trigger
        ASSERT_EQ(rig.state(), CAL_SAMPLE_COLLECT);
        const int before = rig.engine->snapshot().points;
        for (int i = 0; i < 20 && rig.engine->snapshot().points == before; ++i)
            rig.feed(heading, 73, 5000, 300, 200);
        ASSERT_EQ(rig.engine->snapshot().points, before + 1);
        ASSERT_EQ(rig.state(), CAL_SAMPLE_IGNORE);
    };
    // Six points: too few; seven in a 30-degree arc: badly spaced.
    for (int i = 0; i < 6; ++i)
        sample(10 + 5 * i);
    // Six points are one too few.
    EXPECT_EQ(rig.engine->command(CAL_FINISH), CAL_BAD_COMMAND);
    sample(40);
    // The seventh point, at 40 degrees, makes seven points within a 30-degree arc, so the engine
    // reports a sample error instead of a fit.
    EXPECT_EQ(rig.engine->command(CAL_FINISH), CAL_SAMPLE_ERROR);
    // Take them back and go round instead.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rig.engine->command(CAL_REMOVE_LAST_SAMPLE), CAL_COMMAND_ASSERTED);
        // Each removal is carried out at the next progress step, so a reading follows each
        // command.
        rig.feed(0);
    }
    EXPECT_EQ(rig.engine->snapshot().points, 0);
    for (double h : {0, 45, 90, 135, 180, 225, 270, 315})
        sample(h);
    EXPECT_EQ(rig.engine->command(CAL_FINISH), CAL_COMMAND_ASSERTED);
    rig.feed(0);
    ASSERT_EQ(rig.results, 1);
    EXPECT_NEAR(rig.comp[CD_CENTRE_X], 300, 1);
    EXPECT_NEAR(rig.comp[CD_CENTRE_Y], 200, 1);
    // The new X offset is the setup X offset (1) plus the fitted centre.
    EXPECT_EQ(rig.comp[CD_NEW_X_OFFSET], 1 + rig.comp[CD_CENTRE_X]);
}

TEST(ManualMode, AGapDuringASampleStartsOverAtTheNextReading)
{
    Rig rig;
    CalSettings s;
    s.sampleNum = 10;
    rig.make(CAL_MODE_SAMPLE_MANUAL, s);
    rig.feed(0);
    ASSERT_EQ(rig.engine->command(CAL_TRIGGER_SAMPLE), CAL_COMMAND_ASSERTED);
    rig.feed(0);
    rig.feed(0);
    // The 600 ms gap interrupts the sample in progress.
    rig.feed(0, 600);
    EXPECT_EQ(rig.state(), CAL_COLLECT_TIME_RESET);
    // The next reading drops the partial sample and returns to ignoring, with no point kept.
    rig.feed(0);
    EXPECT_EQ(rig.state(), CAL_SAMPLE_IGNORE);
    EXPECT_EQ(rig.engine->snapshot().readings, 1);
    EXPECT_EQ(rig.engine->snapshot().points, 0);
    // A long wait between samples is no fault.
    ASSERT_EQ(rig.engine->command(CAL_TRIGGER_SAMPLE), CAL_COMMAND_ASSERTED);
    rig.feed(0);
    EXPECT_EQ(rig.state(), CAL_SAMPLE_COLLECT);
}

TEST(Mode3D, StillReadingsAreDroppedAndCounted)
{
    Rig rig;
    CalSettings s;
    s.magCalVectors = 40;
    // Forty kept vectors complete the 3D run.
    rig.make(CAL_MODE_3D_MOVING, s);
    EXPECT_EQ(rig.state(), CAL_COLLECT_OK);
    rig.feed(0);
    rig.feed(10);
    for (int i = 0; i < 10; ++i)
        rig.feed(10);  // within CalMaxNoise of the previous kept reading
    // Only the readings at 0 and 10 degrees were kept, since the ten repeats were too close to the
    // last kept one.
    EXPECT_EQ(rig.progress.back().numVectors, 2);
    EXPECT_EQ(rig.progress.back().rotation, 10);
    // In 3D mode, magH is the total field: the hypotenuse of 5000 and 8000, rounded.
    EXPECT_EQ(rig.progress.back().magH, static_cast<std::int16_t>(std::lround(std::hypot(5000, 8000))));
    EXPECT_EQ(rig.engine->command(CAL_FINISH), CAL_BAD_COMMAND);  // fewer than 20
    // Readings 9 degrees apart are each far enough from the last kept one, so the count reaches 40
    // and the results follow.
    for (int i = 0; i < 40; ++i)
        rig.feed(20 + 9 * i);
    EXPECT_EQ(rig.results, 1);
    EXPECT_EQ(rig.state(), CAL_RESULTS_READY);
    // A 3D run leaves the 2D fit data neutral.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(rig.fit[static_cast<std::size_t>(i)], kNeutralFitData[static_cast<std::size_t>(i)]);
}

TEST(VerticalReferenceMode, StreamsLevelledComponents)
{
    Rig rig;
    // User Z offset 100 and vertical reference 7900.
    rig.make(CAL_MODE_VREF, {}, {0, 0, 0, 100, 7900, 1});
    EXPECT_EQ(rig.state(), CAL_CALCULATE);
    CcdData c;
    c.tanP = 0;
    c.tanR = 0;
    c.magX = 3000;
    c.magY = -4000;
    c.magZ = 7800;
    rig.feedRaw(c);
    ASSERT_EQ(rig.progress.size(), 1u);
    const Progress& p = rig.progress[0];
    // (state, tanP, tanR, X, Y, -Z) with Z levelled from -(user Z offset + magZ).
    EXPECT_EQ(p.state, CAL_CALCULATE);
    EXPECT_EQ(p.graphX, 3000);
    EXPECT_EQ(p.graphY, -4000);
    // The levelled Z is -(100 + 7800) = -7900, reported negated as 7900.
    EXPECT_EQ(p.magH, 7900);
    EXPECT_EQ(rig.engine->command(CAL_FINISH), CAL_BAD_COMMAND);
    EXPECT_EQ(rig.results, 0);
}

TEST(CalSettingsTest, RegistryValuesTypesAndSixteenBits)
{
    // The settings are read from a fresh test home, so the defaults below apply.
    testkit::ScopedTestHome home;
    platform::Registry reg;
    CalSettings s = readCalSettings(reg);
    EXPECT_EQ(s.maxMagDev, 50);
    EXPECT_EQ(s.sampleNum, 50);
    EXPECT_EQ(s.magTC, 16);
    EXPECT_EQ(s.magCalVectors, 800);
    EXPECT_EQ(s.maxTiltForVx10, 15);
    EXPECT_EQ(s.varMinDiff, 3);
    EXPECT_EQ(s.fastSlowMax, 200);
    EXPECT_EQ(s.rotateTime, 1);
    EXPECT_EQ(s.maxNoise, 10);
    EXPECT_EQ(s.min3DzVar, 100);
    EXPECT_TRUE(s.matrixFile.empty());
    EXPECT_EQ(s.rawDataFile, home.dataDir() / "Calibration" / "RawCalData.txt");

    using platform::Hive;
    reg.writeDword(Hive::LocalMachine, kCalSettingsKey, "CalSampleNum", 0x12345);  // low 16 bits: 0x2345
    reg.writeString(Hive::LocalMachine, kCalSettingsKey, "CalMaxNoise", "25");      // wrong type: ignored
    reg.writeDword(Hive::LocalMachine, kCalSettingsKey, "CalMatrixFile", 3);        // wrong type: ignored
    reg.writeString(Hive::LocalMachine, kCalSettingsKey, "CalResultsFile", "/tmp/results.txt");
    // Value names match whatever their case: the lowercase name still sets rawDataFile.
    reg.writeString(Hive::LocalMachine, kCalSettingsKey, "calrawdatafile", "/data/raw.txt");
    reg.writeDword(Hive::LocalMachine, kCalSettingsKey, "IsMagCal", 3);
    s = readCalSettings(reg);
    EXPECT_EQ(s.sampleNum, 0x2345);
    EXPECT_EQ(s.maxNoise, 10);
    EXPECT_TRUE(s.matrixFile.empty());
    EXPECT_EQ(s.resultsFile, "/tmp/results.txt");
    EXPECT_EQ(s.rawDataFile, "/data/raw.txt");
    EXPECT_EQ(s.isMagCal, 3);
    // The process's own raw data file comes first.
    setenv(kRawDataEnv, "/elsewhere/raw.txt", 1);
    EXPECT_EQ(readCalSettings(reg).rawDataFile, "/elsewhere/raw.txt");
    unsetenv(kRawDataEnv);
}

TEST(OfflineMode, ProcessesTheRawDataFileAndWritesBothFiles)
{
    testkit::ScopedTestHome home;
    CalSettings s;
    s.rawDataFile = home.root() / "raw.txt";
    s.matrixFile = (home.root() / "matrix.txt").string();
    s.resultsFile = (home.root() / "results.txt").string();
    s.tiltAvgNum = 1;
    Rig rig;
    // A missing raw data file does nothing: no event, no results file.
    rig.make(3, s);
    EXPECT_EQ(rig.state(), CAL_SAMPLE_IGNORE);
    rig.engine->runOffline();
    EXPECT_EQ(rig.results, 0);
    rig.engine.reset();

    {
        std::ofstream raw(s.rawDataFile);
        // Two hundred level records lie on a circle of radius 5000 centred at (-250, 75).
        for (int i = 0; i < 200; ++i) {
            const double a = 2 * kPi * i / 200;
            raw << 0 << ' ' << 0 << ' ' << std::lround(5000 * std::cos(a) - 250) << ' '
                << std::lround(5000 * std::sin(a) + 75) << ' ' << 8000 << '\n';
        }
    }
    // A line already in the file shows that new lines are appended, not overwritten.
    std::ofstream(s.matrixFile) << "an earlier line\n";
    rig.make(3, s);
    rig.engine->runOffline();
    ASSERT_EQ(rig.results, 1);
    EXPECT_EQ(rig.comp[CD_CENTRE_X], -250);
    EXPECT_EQ(rig.comp[CD_CENTRE_Y], 75);
    std::ifstream matrix(s.matrixFile);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(matrix, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << "appended: the 3D line, then the 2D line";
    // The 2D line begins with the fixed serial number 1111.
    EXPECT_TRUE(lines[2].starts_with("1111\t"));
    std::ifstream results(s.resultsFile);
    int n = 0;
    while (std::getline(results, line))
        ++n;
    // Each point needs one record of tilt on either side, so 200 records give 200 - 2 = 198 result
    // lines.
    EXPECT_EQ(n, 198);

    // A live run leaves the offline results alone.
    rig.make(CAL_MODE_SAMPLE_MANUAL, s);
    rig.engine.reset();
    std::ifstream again(s.resultsFile);
    n = 0;
    while (std::getline(again, line))
        ++n;
    EXPECT_EQ(n, 198);
}

// Mean pitch and roll come out with the same signs whichever records hold them.
TEST(ManualMode, MeanTiltHasTheSignsOfContinuousMode)
{
    const auto tilted = [](double headingDeg) {
        const double a = headingDeg * kPi / 180;
        CcdData c;
        // Pitch and roll are the tangent of the angle scaled by 32768. Roll is stored as a
        // negative tangent.
        c.tanP = static_cast<std::int16_t>(std::lround(std::tan(2 * kPi / 180) * 32768));    // nose up 2 degrees
        c.tanR = static_cast<std::int16_t>(std::lround(-std::tan(1 * kPi / 180) * 32768));   // right side down 1 degree
        c.magX = static_cast<std::int16_t>(std::lround(5000 * std::cos(a)));
        c.magY = static_cast<std::int16_t>(std::lround(5000 * std::sin(a)));
        c.magZ = 8000;
        return c;
    };
    Rig manual;
    CalSettings s;
    s.sampleNum = 5;
    manual.make(CAL_MODE_SAMPLE_MANUAL, s);
    // One reading first, then a trigger and nine more: enough for a five-reading sample at each of
    // eight headings.
    for (double h : {0, 45, 90, 135, 180, 225, 270, 315}) {
        manual.feedRaw(tilted(h));
        ASSERT_EQ(manual.engine->command(CAL_TRIGGER_SAMPLE), CAL_COMMAND_ASSERTED);
        for (int i = 0; i < 9; ++i)
            manual.feedRaw(tilted(h));
    }
    ASSERT_EQ(manual.engine->command(CAL_FINISH), CAL_COMMAND_ASSERTED);
    manual.feedRaw(tilted(0));
    ASSERT_EQ(manual.results, 1);

    Rig continuous;
    continuous.make(CAL_MODE_CONTINUOUS);
    // Half a degree per reading is 4 degrees per group. Up to 800 readings allows more than a full
    // turn.
    for (int i = 0; i < 800 && continuous.results == 0; ++i)
        continuous.feedRaw(tilted(i * 0.5));
    ASSERT_EQ(continuous.results, 1);
    for (const Rig* r : {&manual, &continuous}) {
        // Both modes report pitch +2 and roll +1, even though tanR is negative.
        EXPECT_NEAR(r->fit[FD_MEAN_PITCH], 2, 0.01);
        EXPECT_NEAR(r->fit[FD_MEAN_ROLL], 1, 0.01);
    }
}

// Mode 6 keeps counting while the compass turns to the next heading; the
// sample must still hold only readings taken at that heading.
TEST(ManualMode, TheVariantSamplesOnlyWhatFollowsTheTrigger)
{
    Rig rig;
    CalSettings s;
    s.sampleNum = 5;
    // Mode 6 is the manual variant that counts readings between samples.
    rig.make(6, s);
    rig.feed(0);
    ASSERT_EQ(rig.engine->command(CAL_TRIGGER_SAMPLE), CAL_COMMAND_ASSERTED);
    for (int i = 0; i < 8; ++i)
        rig.feed(0);
    ASSERT_EQ(rig.engine->snapshot().points, 1);
    // After a sample, the variant waits in SAMPLE_ROTATE and keeps counting readings.
    EXPECT_EQ(rig.state(), CAL_SAMPLE_ROTATE);
    // 180 readings at 4 degrees per group end at 90 degrees, and all of them are counted.
    const double h = rig.turn(0, 4, 180);  // to 90 degrees, counted all the way
    EXPECT_GT(rig.engine->snapshot().readings, 100);
    ASSERT_EQ(rig.engine->command(CAL_TRIGGER_SAMPLE), CAL_COMMAND_ASSERTED);
    for (int i = 0; i < 8; ++i)
        rig.feed(h);
    ASSERT_EQ(rig.engine->snapshot().points, 2);
    const CalPoint p = rig.engine->points()[1];
    // The second point's angle matches the heading after the turn, so no reading taken during the
    // turn entered the sample.
    EXPECT_NEAR(std::atan2(p.y, p.x) * 180 / kPi, h, 0.1);
}
