// The four settings dialogs without their windows, against the module
// simulator: what each sends, what the module then holds, and how each
// ends on a reply, a refusal or silence. The port dialog's rules too.

#include <cmath>
#include <cstdlib>

#include "host_fixture.h"
#include "model/compensation_run.h"
#include "model/initial_values_run.h"
#include "model/port_chooser.h"
#include "model/startup_defaults_run.h"
#include "model/wmm_run.h"
#include "platform/port_map.h"

using namespace orbisk;
using namespace hosttest;

namespace {

constexpr int kPort = 6;

// Builds the module settings that every run here starts from. Setting the orientation and NMEA
// intervals to 0 stops the unsolicited traffic, so the host mostly sees replies to its own
// requests. The 720°/s turn rate and the short compensation sample, report and compute times let a
// full compensation finish well inside the 10 s waits below.
nav_sim::ModuleConfig quietModule()
{
    nav_sim::ModuleConfig c;
    c.defaults.orientIntervalMs = 0;
    c.nmeaIntervalMs = 0;
    c.resetSilenceMs = 100;
    c.magneticModelFile = WMM_FILE;
    c.vehicle.turnRateDegPerS = 720;
    c.compensation.sampleHz = 200;
    c.compensation.reportMs = 50;
    c.compensation.computeMs = 300;
    return c;
}

// Puts a simulated module on kPort and a host that opens the same port. Members are destroyed in
// reverse order, so the simulator goes before the host parts.
class DialogsWithModule : public ::testing::Test {
protected:
    // Loads the magnetic model and starts the simulator first. Waiting for exactly one power-up
    // means the module is running before the host opens the port. Each ASSERT returns from start()
    // only, so a failed step leaves sim or the host half set up for the calling test.
    void start(const nav_sim::ModuleConfig& config = quietModule())
    {
        sim = std::make_unique<nav_sim::Simulator>(config);
        std::string error;
        ASSERT_TRUE(sim->loadMagneticModel(error)) << error;
        ASSERT_TRUE(sim->start(kPort));
        ASSERT_TRUE(testkit::waitUntil([&] { return sim->state().powerUps == 1; }));
        parts.make();
        ASSERT_TRUE(host().openPort(kPort));
    }

    CompassHost& host() { return *parts.host; }
    // Runs the host's message loop until done() holds. It returns false when the timeout passes
    // first.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s)
    {
        return parts.pumpUntil(done, timeout);
    }

    HostParts parts{kPort};
    std::unique_ptr<nav_sim::Simulator> sim;
};

// Uses EXPECT, not ASSERT, so a load failure is recorded and the test goes on with the model that
// was not loaded.
std::shared_ptr<wmm::MagneticModel> loadModel()
{
    auto model = std::make_shared<wmm::MagneticModel>();
    std::string error;
    EXPECT_TRUE(model->load(WMM_FILE, error)) << error;
    return model;
}

}  // namespace

// Declination and pitch are both edited, so two groups are due. The run sends declination first
// and moves to the offsets only after the module echoes it.
TEST_F(DialogsWithModule, InitializationsSendTheLoadedGroupsOneAfterAnother)
{
    start();
    InitialValuesRun run(host(), {1, 2, 3, 4, 100});
    int ended = 0;
    run.onEnded = [&] { ++ended; };
    // focusLeft commits a field after its edit. Pitch is left unfocused and still goes out, so a
    // field's load flag comes from edited().
    ASSERT_TRUE(run.form().edited(Field::Declination, "-3.5"));
    run.form().focusLeft(Field::Declination);
    ASSERT_TRUE(run.form().edited(Field::Pitch, "20"));
    ASSERT_TRUE(run.form().edited(Field::Rate, "7"));
    run.form().focusLeft(Field::Rate);
    Field focus{};
    ASSERT_EQ(run.ok(std::nullopt, focus), SettingsForm::OkCheck::Proceed);
    EXPECT_EQ(run.sendingGroup(), "magnetic declination");
    // Each group waits 1000 ms for its echo on the InitialValues timer.
    EXPECT_EQ(parts.timers.interval(TimerId::InitialValues), 1000);
    ASSERT_TRUE(pumpUntil([&] { return ended == 1; }));
    EXPECT_TRUE(run.accepted());
    // The timer stops once the last echo has been accepted.
    EXPECT_FALSE(parts.timers.running(TimerId::InitialValues));

    const nav_sim::ModuleState s = sim->state();
    // The module keeps declination and offsets in its own count units, not in degrees.
    EXPECT_EQ(s.declination, -637);
    EXPECT_EQ(s.pitchOffset, 3640);
    // Only the pitch was flagged: the others keep what the module had.
    EXPECT_EQ(s.azimuthOffset, 0);
    EXPECT_EQ(s.rollOffset, 0);
    EXPECT_EQ(s.orientIntervalMs, 145);
    // Once all groups are acknowledged, no field is left flagged for loading.
    for (Field f : kAllFields)
        EXPECT_FALSE(run.form().load(f));
}

// With only an offsets field flagged, the declination group is skipped and the first group sent is
// the offsets.
TEST_F(DialogsWithModule, InitializationsWithOnlyThePitchSendOneOffsetsMessage)
{
    start();
    InitialValuesRun run(host(), {0, 10, -5, 0, 0});
    bool ended = false;
    run.onEnded = [&] { ended = true; };
    ASSERT_TRUE(run.form().edited(Field::Pitch, "-12.5"));
    Field focus{};
    ASSERT_EQ(run.ok(std::nullopt, focus), SettingsForm::OkCheck::Proceed);
    EXPECT_EQ(run.sendingGroup(), "offsets");
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_TRUE(run.accepted());
    // Compared through the same conversion the host uses, so the test does not depend on the count
    // scale.
    EXPECT_EQ(sim->state().pitchOffset, degreesToSignedCounts(-12.5));
    EXPECT_EQ(sim->state().azimuthOffset, 0);  // sent as 10 but not flagged
    EXPECT_EQ(sim->state().rollOffset, 0);
}

// A silent module never echoes. Firing the timer by hand stands in for the 1000 ms passing.
TEST_F(DialogsWithModule, InitializationsGiveUpWhenTheModuleDoesNotEcho)
{
    nav_sim::ModuleConfig c = quietModule();
    c.faults.silent = true;
    start(c);
    InitialValuesRun run(host(), {0, 0, 0, 0, 0});
    bool ended = false;
    run.onEnded = [&] { ended = true; };
    ASSERT_TRUE(run.form().edited(Field::Declination, "2"));
    run.form().focusLeft(Field::Declination);
    ASSERT_TRUE(run.form().edited(Field::Azimuth, "1"));
    Field focus{};
    // The result of ok() is not checked here. Only the timeout path matters.
    run.ok(std::nullopt, focus);
    ASSERT_TRUE(parts.timers.fire(TimerId::InitialValues));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(run.accepted());
    // The failure box names the group that went unacknowledged.
    EXPECT_EQ(parts.boxes.last().title, "Too Bad");
    EXPECT_EQ(parts.boxes.last().text, "Compass failed to acknowledge\ninitialization of magnetic declination.");
    // The offsets were never sent.
    EXPECT_TRUE(run.form().load(Field::Azimuth));
}

// Reading the defaults fills the form. The edits the user flags are then written to flash.
TEST_F(DialogsWithModule, StartupDefaultsAreReadAndWrittenToFlash)
{
    nav_sim::ModuleConfig c = quietModule();
    // Declination and pitch are built with degreesToSignedCounts, so the form's text can be
    // checked in degrees.
    c.defaults = {degreesToSignedCounts(2.5), 0, degreesToSignedCounts(-1), 0, 200};
    start(c);
    {
        StartupDefaultsRun run(host());
        run.start();
        EXPECT_EQ(run.state(), StartupDefaultsRun::State::Reading);
        // The field stays empty until the module's reply arrives.
        EXPECT_EQ(run.form().text(Field::Declination), "");
        ASSERT_TRUE(pumpUntil([&] { return run.state() == StartupDefaultsRun::State::Idle; }));
        EXPECT_EQ(run.form().text(Field::Declination), "2.5");
        EXPECT_EQ(run.form().eastWest(), SettingsForm::East::East);
        // Pitch shows one decimal and rate shows two, so -1 reads as "-1.0".
        EXPECT_EQ(run.form().text(Field::Pitch), "-1.0");
        EXPECT_EQ(run.form().text(Field::Rate), "5.00");
        ASSERT_TRUE(run.form().edited(Field::Roll, "4"));
        // Choosing West flips the declination's sign. That is why flash ends up holding -2.5 for a
        // value read as +2.5.
        run.form().westClicked();
        bool ended = false;
        run.onEnded = [&] { ended = true; };
        Field focus{};
        ASSERT_EQ(run.ok(std::nullopt, focus), SettingsForm::OkCheck::Proceed);
        EXPECT_EQ(run.state(), StartupDefaultsRun::State::Writing);
        ASSERT_TRUE(pumpUntil([&] { return ended; }));
        EXPECT_TRUE(run.accepted());
        // A successful write shows no message box.
        EXPECT_TRUE(parts.boxes.shown().empty());
    }
    const nav_sim::StartupDefaults flash = sim->state().flash;
    EXPECT_EQ(flash.declination, degreesToSignedCounts(-2.5));
    EXPECT_EQ(flash.rollOffset, degreesToSignedCounts(4));
    // Pitch was not edited, so the flash keeps the module's own value.
    EXPECT_EQ(flash.pitchOffset, degreesToSignedCounts(-1));  // not flagged: kept
    EXPECT_EQ(flash.orientIntervalMs, 200);

    // Nothing flagged: the dialog ends without writing.
    StartupDefaultsRun run(host());
    run.start();
    ASSERT_TRUE(pumpUntil([&] { return run.state() == StartupDefaultsRun::State::Idle; }));
    // Taken before ok() so the test can show that ok() caused no module traffic.
    const auto answered = sim->state().requestsAnswered;
    Field focus{};
    run.ok(std::nullopt, focus);
    // With no field flagged, ok() ends the run at once. It starts no timer and sends nothing.
    EXPECT_EQ(run.state(), StartupDefaultsRun::State::Ended);
    EXPECT_FALSE(parts.timers.running(TimerId::StartupDefaults));
    EXPECT_EQ(sim->state().requestsAnswered, answered);
}

// The flash write reports failure. A second run against a silent module then shows the retry path.
TEST_F(DialogsWithModule, StartupDefaultsReportAFailedFlashWriteAndSilence)
{
    nav_sim::ModuleConfig c = quietModule();
    c.faults.flashFailure = true;
    start(c);
    StartupDefaultsRun run(host());
    bool ended = false;
    run.onEnded = [&] { ended = true; };
    run.start();
    ASSERT_TRUE(pumpUntil([&] { return run.state() == StartupDefaultsRun::State::Idle; }));
    ASSERT_TRUE(run.form().edited(Field::Azimuth, "1"));
    Field focus{};
    run.ok(std::nullopt, focus);
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_EQ(parts.boxes.last().title, "Too bad!");
    EXPECT_EQ(parts.boxes.last().text, "Compass reports failure loading\nchanges to flash.");

    // A silent module: Retry asks again, Cancel ends.
    sim->setFaults({.silent = true});
    StartupDefaultsRun silent(host());
    bool silentEnded = false;
    silent.onEnded = [&] { silentEnded = true; };
    silent.start();
    // The Retry answer is scripted before the timeout, so the first "Compass Silent" box restarts
    // the read.
    parts.boxes.answer(MessageAnswer::Retry);
    ASSERT_TRUE(parts.timers.fire(TimerId::StartupDefaults));
    EXPECT_EQ(parts.boxes.last().title, "Compass Silent");
    EXPECT_EQ(parts.boxes.last().text, "No reply to request\nfor current values.");
    EXPECT_TRUE(parts.timers.running(TimerId::StartupDefaults));
    EXPECT_FALSE(silentEnded);
    // No further Retry is scripted, so this second timeout ends the run.
    ASSERT_TRUE(parts.timers.fire(TimerId::StartupDefaults));
    EXPECT_TRUE(silentEnded);
}

// Runs without a simulator or an open port. The test feeds the reply straight into the host's
// dispatcher.
TEST(StartupDefaults, AReplyOfTheWrongLengthIsIncompatible)
{
    HostParts parts(7);
    CompassHost& host = parts.make();
    StartupDefaultsRun run(host);
    bool ended = false;
    run.onEnded = [&] { ended = true; };
    run.start();
    // The run takes id 102 as its reply. A 10-byte payload is not the length the run expects, so
    // the run ends with an incompatibility box instead of filling the form.
    host.dispatch(message(102, Bytes(10, 0)));
    EXPECT_TRUE(ended);
    EXPECT_EQ(parts.boxes.last().title, "Incompatibility");
}

// A compensation run through its states against the module: the bins fill
// while the vehicle turns, the computation runs, and the result is shown.
TEST_F(DialogsWithModule, CompensationRunsToItsResult)
{
    // A compensation run goes from filling the bins, through computing, to showing the module's
    // result.
    start();
    CompensationRun run(host());
    // Building the run is already enough to mark the host as compensating, before start().
    EXPECT_TRUE(host().compensationRunning());
    EXPECT_EQ(run.buttonText(), "&Abort");
    int maxBin = 0, maxComputation = 0;
    // onChanged fires on each update. It keeps the highest bin count and computation figure seen,
    // because the final values alone cannot show that progress was reported.
    run.onChanged = [&] {
        for (int b : run.bins())
            maxBin = std::max(maxBin, b);
        maxComputation = std::max(maxComputation, run.computation());
    };
    run.start();
    // Allows 10 s, since the bins fill only while the simulated vehicle turns.
    ASSERT_TRUE(pumpUntil([&] { return run.state() == CompensationRun::State::Ended; }, 10s));
    // Every bin tops out at 16 in this run.
    EXPECT_EQ(maxBin, 16);
    EXPECT_GT(maxComputation, 0);
    // The text comes from compensationResultText for success with the module's quality figure.
    EXPECT_EQ(run.resultText(), "Success (88)");
    EXPECT_EQ(run.computation(), 100);
    for (int b : run.bins())
        EXPECT_EQ(b, 16);
    // After the end, the button changes from Abort to OK.
    EXPECT_EQ(run.buttonText(), "&OK");
    EXPECT_TRUE(sim->state().compensated);
    bool closed = false;
    run.onClosed = [&] { closed = true; };
    // Taken before close() so the test can show that the module answers nothing new afterward.
    const auto answered = sim->state().requestsAnswered;
    run.close();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(host().compensationRunning());
    // Closing after the end sends no abort.
    EXPECT_FALSE(testkit::waitUntil([&] { return sim->state().requestsAnswered > answered; }, 200ms));
}

// Each case sets the module's vehicle, script and faults, then expects one result text. The same
// host is reused across the cases.
TEST_F(DialogsWithModule, CompensationEndsInEachOfTheModulesOutcomes)
{
    start();
    struct Case {
        const char* name;
        nav_sim::CompensationScript script;
        double turnRate;
        bool flashFailure;
        std::string result;
    };
    nav_sim::CompensationScript quick = quietModule().compensation;
    nav_sim::CompensationScript failing = quick;
    // A quality of 0 makes the module report a failed computation.
    failing.quality = 0;
    nav_sim::CompensationScript worse = quick;
    worse.quality = 12;
    worse.storedQuality = 50;
    nav_sim::CompensationScript slow = quick;
    // Combined with a turn rate of 0, the bins never fill, so the module's 300 ms limit expires
    // and it reports Timeout.
    slow.timeLimitMs = 300;
    const Case cases[] = {
        {"computation failure", failing, 720, false, "Computation failure"},
        {"old better", worse, 720, false, "Old better (New=12)"},
        {"timeout", slow, 0, false, "Timeout"},
        {"flash", quick, 720, true, "Failure writing to flash"},
    };
    for (const Case& c : cases) {
        nav_sim::VehicleScript v = quietModule().vehicle;
        v.turnRateDegPerS = c.turnRate;
        sim->setVehicle(v);
        sim->setCompensation(c.script);
        // Each case sets the flash fault afresh, so it does not carry over from the case before.
        sim->setFaults({.flashFailure = c.flashFailure});
        // Only the "old better" case has a stored quality. A good run with quality 50 is written
        // first, so the new quality of 12 loses against it.
        if (c.script.storedQuality) {
            // The quality in flash comes from an earlier good run.
            nav_sim::CompensationScript good = quick;
            good.quality = c.script.storedQuality;
            sim->setCompensation(good);
            CompensationRun earlier(host());
            earlier.start();
            ASSERT_TRUE(pumpUntil([&] { return earlier.state() == CompensationRun::State::Ended; }, 10s));
            // Puts the case's own script back after the earlier run.
            sim->setCompensation(c.script);
        }
        CompensationRun run(host());
        run.start();
        ASSERT_TRUE(pumpUntil([&] { return run.state() == CompensationRun::State::Ended; }, 10s)) << c.name;
        EXPECT_EQ(run.resultText(), c.result) << c.name;
        EXPECT_EQ(run.buttonText(), "&OK");
        // Each run is closed before the next case starts another.
        run.close();
    }
}

TEST_F(DialogsWithModule, ClosingARunningCompensationAbortsIt)
{
    nav_sim::ModuleConfig c = quietModule();
    // With the vehicle still, the run stays in its collecting state until it is aborted.
    c.vehicle.turnRateDegPerS = 0;  // the bins never fill
    start(c);
    CompensationRun run(host());
    run.start();
    // compensationState 1 shows that the module has begun, so close() has a running compensation
    // to abort.
    ASSERT_TRUE(testkit::waitUntil([&] { return sim->state().compensationState == 1; }));
    run.close();
    EXPECT_EQ(run.state(), CompensationRun::State::Closed);
    // The module going back to 0 shows that the abort reached it.
    ASSERT_TRUE(testkit::waitUntil([&] { return sim->state().compensationState == 0; }));
    // The module's answer to the abort is no longer the dialog's.
    EXPECT_FALSE(host().compensationRunning());
}

TEST(CompensationResult, Texts)
{
    EXPECT_EQ(compensationResultText(1, 88), "Success (88)");
    EXPECT_EQ(compensationResultText(4, 0), "Timeout");
    EXPECT_EQ(compensationResultText(5, 0), "Computation failure");
    EXPECT_EQ(compensationResultText(6, 12), "Old better (New=12)");
    EXPECT_EQ(compensationResultText(7, 0), "Failure writing to flash");
    EXPECT_EQ(compensationResultText(9, 0), "??? (9)");
}

// The module's declination and Orbisk's own, for places and dates of the
// model's published check values, agree with those values.
TEST_F(DialogsWithModule, WorldMagneticModelAgreesWithThePublishedValues)
{
    // Checks the host's own WMM evaluation and the module's declination against each other and
    // against fixed expected values.
    start();
    const auto model = loadModel();
    struct Place {
        int day, month, year;
        double lat, lon, heightKm, declination;
    };
    // Mid-2025 is 2 July.
    const Place places[] = {{1, 1, 2025, 89, -121, 28, -99.77},
                            {1, 1, 2025, 43, 93, 65, 0.50},
                            {2, 7, 2025, 38, -144, 69, 12.93}};
    for (const Place& p : places) {
        // WmmQuery takes altitude in metres, while evaluate() below takes the height in
        // kilometres.
        const WmmQuery q{p.day, p.month, p.year, p.lat, p.lon, p.heightKm * 1000};
        const double own =
            model->evaluate({q.latitudeDeg, q.longitudeDeg, p.heightKm}, wmm::decimalYear(p.year, p.month, p.day))
                .declinationDeg();
        // The host's own evaluation must match the published value to 0.01°.
        EXPECT_NEAR(own, p.declination, 0.01);
        const int before = parts.view.lines;
        // send() returns a negative value on failure.
        ASSERT_GE(host().send(request::worldMagneticModel(q)), 0);
        // The reply shows up as a new line in the view's list.
        ASSERT_TRUE(parts.pumpUntil([&] { return parts.view.lines > before; }));
        EXPECT_EQ(host().list().newest().name, "DWMM");
        // The DWMM entry's text must contain "state=1" for the module to have taken the request.
        EXPECT_NE(host().list().newest().text.find("state=1"), std::string::npos) << host().list().newest().text;
        // The module now uses it.
        EXPECT_NEAR(countsToDegrees(sim->state().declination), p.declination, 0.01);
        // The module stores declination in whole counts, so the test allows one count of 45/8192°
        // against the host's figure.
        EXPECT_NEAR(countsToDegrees(sim->state().declination), own, 45.0 / 8192);
    }
}

// The dialog: the fields, the request it sends, the module's answer beside
// Orbisk's own evaluation, and silence.
TEST_F(DialogsWithModule, WmmDialogSubmitsThePlaceAndShowsBothDeclinations)
{
    start();
    WmmRun run(host(), loadModel());
    // New dialogs start at North, West and altitude 0. Submit is disabled until every field has
    // been validated.
    EXPECT_TRUE(run.north());
    EXPECT_FALSE(run.east());
    EXPECT_EQ(run.altitude(), "0");
    EXPECT_FALSE(run.submitEnabled());
    // The date comes from HostParts' ManualClock, set to kMorning. The year shows two digits and
    // the day is zero-padded.
    EXPECT_EQ(run.year(), "25");  // the test clock's date: 4 March 2025
    EXPECT_EQ(run.day(), "04");
    EXPECT_EQ(run.month(), 3);

    run.latitudeEdited("-45");
    // A negative latitude flips the hemisphere to South and leaves the magnitude in the field.
    ASSERT_TRUE(run.latitudeLeft());
    EXPECT_FALSE(run.north());
    EXPECT_EQ(run.latitude(), "45");
    run.longitudeEdited("170.5");
    ASSERT_TRUE(run.longitudeLeft());
    // A positive longitude does not change the E/W choice. The sign in the query comes from
    // setEast below.
    EXPECT_FALSE(run.east());  // "W" stays chosen
    run.altitudeEdited("1000");
    ASSERT_TRUE(run.altitudeLeft());
    EXPECT_TRUE(run.submitEnabled());
    run.setEast(true);
    const WmmQuery q = run.query();
    EXPECT_EQ(q.day, 4);
    EXPECT_EQ(q.month, 3);
    EXPECT_EQ(q.year, 2025);
    EXPECT_DOUBLE_EQ(q.latitudeDeg, -45);
    EXPECT_DOUBLE_EQ(q.longitudeDeg, 170.5);
    // Altitude is entered in feet: 1000 × 1200/3937 m gives 304.8006096012 m.
    EXPECT_NEAR(q.altitudeM, 304.8006096012, 1e-9);
    EXPECT_NE(run.ownEvaluation().find("Orbisk's own WMM-2025: "), std::string::npos) << run.ownEvaluation();

    bool ended = false;
    run.onEnded = [&] { ended = true; };
    run.submit();
    EXPECT_EQ(run.state(), WmmRun::State::Awaiting);
    // After submit, the run waits 2000 ms for the module's reply.
    EXPECT_EQ(parts.timers.interval(TimerId::Wmm), 2000);
    // cancel() returns false and does nothing while a reply is pending.
    EXPECT_FALSE(run.cancel());  // ignored while a reply is awaited
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_FALSE(parts.timers.running(TimerId::Wmm));
    const MessageRequest& box = parts.boxes.last();
    EXPECT_EQ(box.title, "WMM Result");
    EXPECT_EQ(box.icon, MessageIcon::Information);
    const double module = countsToDegrees(sim->state().declination);
    char expected[100];
    // Expects the module's figure with two decimals, labelled east when it is 0 or more and west
    // below 0.
    std::snprintf(expected, sizeof expected, "Magnetic declination has been\nset to %.2f (%s).", module,
                  module >= 0 ? "east" : "west");
    EXPECT_EQ(box.text, expected);
    // Orbisk's own figure stands beside it, within the module's resolution.
    double own = 1000;
    // The box's detail starts with the host's own figure, so it can be parsed back and compared.
    ASSERT_EQ(std::sscanf(box.detail.c_str(), "Orbisk's own WMM-2025: %lf", &own), 1) << box.detail;
    EXPECT_NEAR(own, module, 0.01);
}

TEST_F(DialogsWithModule, WmmDialogFieldRulesAndSilence)
{
    start();
    WmmRun run(host(), loadModel());
    // Each rejected value shows a box and makes the left-handler return false.
    run.latitudeEdited("91");
    EXPECT_FALSE(run.latitudeLeft());
    EXPECT_EQ(parts.boxes.last().title, "Tsk, Tsk");
    EXPECT_EQ(parts.boxes.last().text, "This latitude is out\nof this world.");
    run.latitudeEdited("+12.5");
    EXPECT_TRUE(run.latitudeLeft());
    EXPECT_TRUE(run.north());
    run.longitudeEdited("181");
    EXPECT_FALSE(run.longitudeLeft());
    EXPECT_EQ(parts.boxes.last().title, "Tsk, Tsk!");
    EXPECT_EQ(parts.boxes.last().text, "This longitude is out\nof this world.");
    run.longitudeEdited("1x");
    EXPECT_FALSE(run.longitudeLeft());
    EXPECT_EQ(parts.boxes.last().text, "Numbers only, please.");
    // A run of leading signs is accepted, and the field then reads as East.
    run.longitudeEdited("+-+3");
    EXPECT_TRUE(run.longitudeLeft());
    EXPECT_TRUE(run.east());
    run.altitudeEdited("30001");
    EXPECT_FALSE(run.altitudeLeft());
    EXPECT_EQ(parts.boxes.last().title, "C'mon, now!");
    EXPECT_EQ(parts.boxes.last().text, "You won't have the compass\nat this altitude.");
    EXPECT_FALSE(run.submitEnabled());
    // Altitude takes whole numbers only, so 12.5 is rejected even though 30001 failed on range.
    run.altitudeEdited("12.5");
    EXPECT_FALSE(run.altitudeLeft());
    EXPECT_EQ(parts.boxes.last().text, "Numbers only, please.");
    run.altitudeEdited(" +-1000");
    EXPECT_TRUE(run.altitudeLeft());
    // A valid altitude enables Submit again.
    EXPECT_TRUE(run.submitEnabled());

    // Day 31 in February becomes 29; 0 becomes 1; a month chosen later does not limit it again.
    run.monthChosen(2);
    run.dayEdited("31");
    // February's limit is 29 whatever the year.
    run.dayLeft();
    EXPECT_EQ(run.day(), "29");
    run.dayEdited("0");
    run.dayLeft();
    EXPECT_EQ(run.day(), "1");
    run.dayEdited("31");
    // The month is chosen before dayLeft, so April's limit of 30 applies when the day is checked.
    run.monthChosen(4);
    run.dayLeft();
    EXPECT_EQ(run.day(), "30");
    run.yearEdited("7");
    run.yearLeft();
    // A one-digit year is padded to two digits. "07" falls outside WMM-2025.
    EXPECT_EQ(run.year(), "07");

    // A date outside the model: Orbisk says so, and the module refuses.
    EXPECT_NE(run.ownEvaluation().find("outside"), std::string::npos) << run.ownEvaluation();
    run.submit();
    // The module records the refusal as a DWMM entry, but the run does not take that as its
    // answer.
    ASSERT_TRUE(parts.pumpUntil([&] { return !host().list().empty() && host().list().newest().name == "DWMM"; }));
    EXPECT_EQ(run.state(), WmmRun::State::Awaiting);  // a refusal is not the answer
    // Only the timeout ends the wait. It returns the run to Editing and puts the refusal text in
    // the Silence box's detail.
    ASSERT_TRUE(parts.timers.fire(TimerId::Wmm));
    EXPECT_EQ(run.state(), WmmRun::State::Editing);
    EXPECT_EQ(parts.boxes.last().title, "Silence");
    EXPECT_EQ(parts.boxes.last().text, "Compass failed to reply.");
    EXPECT_NE(parts.boxes.last().detail.find("date outside WMM-2025"), std::string::npos) << parts.boxes.last().detail;
    // cancel() works again once the run is back in Editing.
    EXPECT_TRUE(run.cancel());
}

TEST(WmmWithoutModel, SaysItCannotCompare)
{
    HostParts parts(7);
    CompassHost& host = parts.make();
    // With a null model, the dialog still runs and only says that it cannot compare.
    WmmRun run(host, nullptr);
    EXPECT_NE(run.ownEvaluation().find("no magnetic model"), std::string::npos);
}

// ---- the port dialog

TEST(PortChooser, ListsOpenablePortsAndFollowsOpenAndClose)
{
    HostParts parts(3);
    // Two virtual ports give the chooser something it can open.
    platform::VirtualPort three, six;
    ASSERT_TRUE(three.create(3));
    ASSERT_TRUE(six.create(6));
    CompassHost& host = parts.make();
    PortChooser chooser(host);
    ASSERT_TRUE(chooser.start());
    std::vector<int> listed;
    for (const auto& e : chooser.entries())
        listed.push_back(e.port);
    EXPECT_NE(std::find(listed.begin(), listed.end(), 3), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), 6), listed.end());
    // Each label is the port number with " COM" in front.
    EXPECT_EQ(chooser.entries()[0].label, " COM" + std::to_string(chooser.entries()[0].port));
    EXPECT_FALSE(chooser.selected());
    EXPECT_EQ(chooser.statusText(), "No COM port open.");
    EXPECT_FALSE(chooser.canOpen());
    EXPECT_FALSE(chooser.canClose());

    // Returns the index of a port's entry, or entries().size() if the port is not listed.
    const auto at = [](const PortChooser& c, int port) {
        for (std::size_t i = 0; i < c.entries().size(); ++i)
            if (c.entries()[i].port == port)
                return i;
        return c.entries().size();
    };
    chooser.select(at(chooser, 3));
    EXPECT_TRUE(chooser.canOpen());
    ASSERT_TRUE(chooser.open());
    EXPECT_EQ(chooser.statusText(), "COM3 is open.");
    // Opening a port stores it in the profile, and closing stores 0.
    EXPECT_EQ(parts.profile.comPort(), 3);
    EXPECT_TRUE(chooser.canClose());
    EXPECT_FALSE(chooser.canOpen());

    // Opened again, the dialog lists the open port even though it cannot be opened twice.
    PortChooser again(host);
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.selected());
    EXPECT_EQ(again.entries()[*again.selected()].port, 3);
    // Double-clicking the open port just ends the dialog.
    EXPECT_TRUE(again.doubleClick(*again.selected()));
    EXPECT_EQ(host.port(), 3);

    again.close();
    EXPECT_FALSE(host.portOpen());
    EXPECT_FALSE(again.selected());
    EXPECT_EQ(again.statusText(), "No COM port open.");
    EXPECT_EQ(parts.profile.comPort(), 0);

    // A port that went away meanwhile fails to open.
    six.destroy();
    again.select(at(again, 6));
    EXPECT_FALSE(again.open());
    EXPECT_EQ(again.statusText(), "COM6 failed to open.");
    EXPECT_FALSE(again.failureReason().empty());
    // The failed open leaves no port open, and the status pane says so.
    EXPECT_EQ(portPaneText(host.port()), " No COM Port Open ");
}

TEST(PortChooser, NoPortsEndsTheDialog)
{
    HostParts parts(3);
    std::string none;
    // Maps ports 1 to 8 to device paths that do not exist, so the host finds no port it can open.
    for (int p = 1; p <= 8; ++p)
        none += std::to_string(p) + "=/nonexistent/tty" + std::to_string(p) + (p < 8 ? "," : "");
    ::setenv("VANTOR_PORTS", none.c_str(), 1);
    CompassHost& host = parts.make();
    PortChooser chooser(host);
    EXPECT_FALSE(chooser.start());
    ::unsetenv("VANTOR_PORTS");
    // Exactly one box is shown, the one saying there are no ports.
    ASSERT_EQ(parts.boxes.count(), 1u);
    EXPECT_EQ(parts.boxes.last().title, "No Ports");
    EXPECT_EQ(parts.boxes.last().text, "There are no available COM ports.");
}
