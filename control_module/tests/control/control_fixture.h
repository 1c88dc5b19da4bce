/*
 * Gives each control test a fresh control that reports to a Recorder, with the compass simulator
 * listening on port kPort. SetUp silences the simulator, starts it, registers the library and
 * creates the control. It then hands the control the QueueDispatcher, plus the Recorder as both
 * event sink and UI service. open() sets baud and port so the port opens, then empties the log and
 * the simulator's record of received lines. Events reach the Recorder only when the test thread
 * pumps the dispatcher, which pumpUntil does in short slices. The order of the members fixes the
 * order of teardown.
 */
#pragma once
// A host of the Tarsel control for tests: the control created by its ProgID
// from the built libTarsel.so, registered in a private registry, its events
// recorded, and the compass simulator on a virtual port.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tarsel/dispatcher.h"
#include "tarsel/loader.h"
#include "tarsel/tarsel_control.h"
#include "tarsel_sim/compass_simulator.h"
#include "test_home.h"

namespace tarsel::test {

// Path of the built library, supplied by the build as TARSEL_LIBRARY; SetUp registers it and the
// loader tests load it directly.
inline constexpr const char* kLibrary = TARSEL_LIBRARY;

// One recorded event: its name, its arguments, the thread it came on.
struct Event {
    std::string name;
    std::vector<long> args;
    std::thread::id thread;
};

// Stands in for the host: it records every event the control fires, in arrival order, and serves
// as its UI service by turning each dialog request into one text line in `shown`.
class Recorder : public ITarselEvents, public ITarselUi {
public:
    // Arguments are widened to long, so one vector type holds the fields of every kind of event.
    std::vector<Event> events;
    std::function<void(const Event&)> after;  // runs after each event is recorded

    // Returns a copy of the events with this name, in the order they fired; count() builds on it,
    // so each call rescans the whole list.
    std::vector<Event> named(const std::string& name) const
    {
        std::vector<Event> out;
        std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                     [&](const Event& e) { return e.name == name; });
        return out;
    }
    int count(const std::string& name) const { return static_cast<int>(named(name).size()); }

    void CompassWasReset() override { add("CompassWasReset", {}); }
    void CompassSerialAlert(std::int16_t code) override { add("CompassSerialAlert", {code}); }
    void RCD(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d, std::int16_t e, std::int16_t f,
             std::int16_t g, std::int16_t h, std::int16_t i, std::int16_t j) override
    {
        add("RCD", {a, b, c, d, e, f, g, h, i, j});
    }
    void CCD(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d, std::int16_t e, std::int16_t f,
             std::int16_t g, std::int16_t h) override
    {
        add("CCD", {a, b, c, d, e, f, g, h});
    }
    void HDG(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d) override { add("HDG", {a, b, c, d}); }
    void HDT(std::int16_t a, std::int16_t b) override { add("HDT", {a, b}); }
    // Flattened as the statistics type followed by the data values, so channel values start at
    // index 1.
    void Statistics(std::int32_t type, std::span<const std::int16_t> data) override
    {
        std::vector<long> args{type};
        args.insert(args.end(), data.begin(), data.end());
        add("Statistics", args);
    }
    void CalibProgress(std::int32_t state, std::int16_t n, std::int32_t rotation, std::int16_t x, std::int16_t y,
                       std::int16_t magH) override
    {
        add("CalibProgress", {state, n, rotation, x, y, magH});
    }
    // The integer compensation data come first, then each fit value scaled to thousandths with
    // lround, which rounds halves away from zero: 0.5 becomes 500 and -0.25 becomes -250.
    void CalibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) override
    {
        std::vector<long> args(compData.begin(), compData.end());
        for (double f : fitData)
            args.push_back(std::lround(f * 1000));  // thousandths
        add("CalibResults", args);
    }
    void HPR(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d, std::int16_t e, std::int16_t f) override
    {
        add("HPR", {a, b, c, d, e, f});
    }
    void ASCII(std::int16_t a) override { add("ASCII", {a}); }
    void XDR(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d, std::int16_t e, std::int16_t f,
             std::int16_t g) override
    {
        add("XDR", {a, b, c, d, e, f, g});
    }

    // ITarselUi
    std::vector<std::string> shown;
    // Joins title, product line and size with '|', giving the size as width x height in dialog
    // units; this is the exact form the about-box test compares against.
    void ShowAboutBox(const AboutBoxInfo& a) override
    {
        shown.push_back(std::string(a.title) + "|" + a.productLine + "|" + std::to_string(a.widthDlu) + "x" +
                        std::to_string(a.heightDlu));
    }
    // Same form for a property page: ProgID, caption, help text, help file, then size.
    void ShowPropertyPage(const PropertyPageInfo& p) override
    {
        shown.push_back(std::string(p.progId) + "|" + p.caption + "|" + p.helpText + "|" + p.helpFile + "|" +
                        std::to_string(p.widthDlu) + "x" + std::to_string(p.heightDlu));
    }
    // Every question the control asks the host is answered Cancel.
    Answer ask(const char*) override { return Answer::Cancel; }

private:
    // The event is stored before the after hook runs, so a hook that throws still leaves its event
    // counted; the throwing-handler test relies on this.
    void add(const char* name, std::vector<long> args)
    {
        events.push_back({name, std::move(args), std::this_thread::get_id()});
        if (after)
            after(events.back());
    }
};

class ControlTest : public ::testing::Test {
protected:
    // Port the simulator listens on and open() selects.
    static constexpr int kPort = 4;

    // A failed ASSERT here ends SetUp, and Google Test then skips the test body.
    void SetUp() override
    {
        // A quiet line: no sentence until a test asks for one.
        for (int id = ID_cHDGrateIndex; id <= ID_cASCIIrateIndex; ++id)
            sim.setParameter(id, 0);
        // The simulator must already be listening when open() makes the control open this port.
        ASSERT_TRUE(sim.start(kPort));
        std::int32_t hr = -1;
        // The control is created by ProgID, so the library must be registered in the test home's
        // registry before createControl can find it.
        const LoadStatus reg = registerServer(kLibrary, &hr);
        ASSERT_TRUE(reg) << reg.message;
        LoadStatus why;
        control = createControl(kControlProgId, &why);
        ASSERT_TRUE(control) << why.message;
        // The dispatcher receives the posted events and the Recorder serves as both event sink and
        // UI service; without a site no event reaches the host.
        control->SetClientSite({&dispatcher, &host, &host});
    }

    void open()
    {
        // The port opens only once both port and baud are set, so CommPort reads kPort afterwards
        // only if the open worked.
        control->SetCommBaud(KVX_BAUD_19200);
        control->SetCommPort(kPort);
        ASSERT_EQ(control->CommPort(), kPort) << control->PortOpenError();
        control->GetCommLog();  // start every test's log afresh
        // Later sent() counts then see only what the test itself made the control send.
        sim.clearReceivedLines();
    }

    // Delivers events on this (the host's) thread until `done` holds.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        // Pumps in 20 ms slices and checks `done` between them; the final check after the deadline
        // lets a condition met during the last slice still count, so a wait can run up to one
        // slice past the timeout.
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < end)
            dispatcher.pumpFor(std::chrono::milliseconds(20));
        return done();
    }

    // Lines the host sent that start with `prefix`.
    int sent(const std::string& prefix) const
    {
        const auto lines = sim.receivedLines();
        // rfind(prefix, 0) == 0 tests for a prefix, so sent("#BAA=1*") counts every received line
        // that begins with that text.
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    testkit::ScopedTestHome home;
    tarsel_sim::CompassSimulator sim;
    QueueDispatcher dispatcher;
    Recorder host;
    // Declared last, so it is destroyed first: the control is released while the Recorder,
    // dispatcher, simulator and test home it may still reach are alive.
    ControlHandle control;  // goes first
};

}  // namespace tarsel::test
