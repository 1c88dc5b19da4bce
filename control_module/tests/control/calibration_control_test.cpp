// A calibration driven through the control's public interface, as Vantor32
// drives it: the control created by ProgID, StartCalibrate and CalibrateCmd,
// CalibProgress and CalibResults on the host's thread, and the abort that
// Vantor32 sends from inside CalibResults. Built when the calibration
// engine is part of the tree.

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

#include "control_fixture.h"
#include "platform/registry.h"

using namespace std::chrono_literals;

namespace tarsel::test {
namespace {

// Positions of the new hard-iron offsets in compData.
constexpr std::size_t kNewXOffset = 15, kNewYOffset = 16;

TEST_F(ControlTest, AManualCalibrationThroughTheControlEndsWithAnAbortFromInsideItsResults)
{
    platform::Registry().writeDword(platform::Hive::LocalMachine, "Software\\Tarsel\\Control", "CalSampleNum", 20);
    sim.setHardIron({-800, 650, 0});
    sim.setParameter(ID_cHDGrateIndex, 8);
    open();
    EXPECT_EQ(control->CalibrateCmd(CAL_FINISH), CAL_NO_IO_OBJECT) << "no engine yet";
    ASSERT_EQ(control->StartCalibrate(CAL_MODE_SAMPLE_MANUAL), CAL_SAMPLE_IGNORE);
    EXPECT_EQ(control->StartCalibrate(CAL_MODE_CONTINUOUS), CAL_SAMPLE_IGNORE) << "one engine per control";
    EXPECT_EQ(sim.parameter(ID_cHDGrateIndex), 0);
    EXPECT_EQ(control->CalibrateCmd(CAL_FINISH), CAL_BAD_COMMAND);

    auto lastState = [&] {
        const auto p = host.named("CalibProgress");
        return p.empty() ? -1L : p.back().args[0];
    };
    int points = 0;
    for (double h : {10.0, 55.0, 100.0, 145.0, 190.0, 235.0, 280.0, 325.0}) {
        sim.setAttitude({h, 0, 0});
        ASSERT_TRUE(pumpUntil([&] { return lastState() == CAL_SAMPLE_IGNORE; }, 3s));
        ASSERT_EQ(control->CalibrateCmd(CAL_TRIGGER_SAMPLE), CAL_COMMAND_ASSERTED);
        ASSERT_TRUE(pumpUntil([&] { return lastState() == CAL_SAMPLE_COLLECT; }, 3s)) << h;
        ASSERT_TRUE(pumpUntil([&] { return lastState() == CAL_SAMPLE_IGNORE; }, 5s)) << h;
        ++points;
    }
    int abortResult = -1;
    int readingsState = -1;
    std::vector<std::int16_t> readings;
    host.after = [&](const Event& e) {
        if (e.name != "CalibResults")
            return;
        // The readings of the results, taken before the abort lets the engine go.
        readingsState = control->GetCalibrationReadings(&readings);
        abortResult = control->CalibrateCmd(CAL_ABORT);
    };
    ASSERT_EQ(control->CalibrateCmd(CAL_FINISH), CAL_COMMAND_ASSERTED);
    ASSERT_TRUE(pumpUntil([&] { return host.count("CalibResults") == 1; }, 5s));
    EXPECT_EQ(abortResult, CAL_DESTROYING_OBJECT);
    const Event results = host.named("CalibResults").front();
    ASSERT_GE(results.args.size(), 28u);
    EXPECT_NEAR(results.args[kNewXOffset], -800, 3);
    EXPECT_NEAR(results.args[kNewYOffset], 650, 3);
    for (const Event& e : host.events)
        EXPECT_EQ(e.thread, std::this_thread::get_id()) << e.name;

    // The compass is back as it was, and the control has no engine.
    EXPECT_EQ(sim.parameter(ID_cHDGrateIndex), 8);
    EXPECT_EQ(sim.parameter(ID_cCCDrateIndex), 0);
    EXPECT_FALSE(control->EnableNmeaEvent(NMEA_CCD));
    EXPECT_EQ(control->CalibrateCmd(CAL_ABORT), CAL_NO_IO_OBJECT);
    dispatcher.pumpFor(200ms);
    EXPECT_EQ(host.count("CalibResults"), 1);

    // One averaged reading per sample, as a raw data file holds them: level,
    // so tanP and tanR near 0 and the field's vertical in magZ.
    EXPECT_EQ(readingsState, CAL_RESULTS_READY);
    ASSERT_EQ(readings.size(), 5u * points);
    for (int k = 0; k < points; ++k) {
        EXPECT_NEAR(readings[5 * k], 0, 200) << k;
        EXPECT_NEAR(readings[5 * k + 1], 0, 200) << k;
        EXPECT_GT(readings[5 * k + 4], 5000) << k;
    }
    std::vector<std::int16_t> none{1, 2, 3};
    EXPECT_EQ(control->GetCalibrationReadings(&none), CAL_NO_IO_OBJECT);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(control->GetCalibrationReadings(nullptr), CAL_NO_IO_OBJECT);

    // Offline processing of those readings fits the same ellipse: the same
    // centre (the compass's offsets were 0, so the same offsets).
    const auto file = home.dataDir() / "readings.txt";
    {
        std::ofstream out(file);
        for (int k = 0; k < points; ++k)
            out << readings[5 * k] << ' ' << readings[5 * k + 1] << ' ' << readings[5 * k + 2] << ' '
                << readings[5 * k + 3] << ' ' << readings[5 * k + 4] << '\n';
    }
    ::setenv("VANTOR_CAL_RAW_DATA", file.c_str(), 1);
    host.after = {};
    EXPECT_EQ(control->StartCalibrate(3), CAL_SAMPLE_IGNORE);
    ::unsetenv("VANTOR_CAL_RAW_DATA");
    ASSERT_TRUE(pumpUntil([&] { return host.count("CalibResults") == 2; }, 3s));
    const Event offline = host.named("CalibResults").back();
    EXPECT_EQ(offline.args[kNewXOffset], results.args[kNewXOffset]);
    EXPECT_EQ(offline.args[kNewYOffset], results.args[kNewYOffset]);
}

}  // namespace
}  // namespace tarsel::test
