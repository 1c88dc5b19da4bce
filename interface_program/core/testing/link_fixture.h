#pragma once
// A compass link on a scripted control with everything it needs and nothing
// more: the texts (the shipped store), scripted message boxes, the
// communication log in a private home, the unit slots and a recording host.
// A window's test that needs the link starts here instead of a Program.

#include <string>
#include <vector>

#include "core/capture/capture_specs.h"
#include "core/config/config_file.h"
#include "core/config/program_state.h"
#include "core/config/startup_settings.h"
#include "core/link/compass_link.h"
#include "core/logs/log_files.h"
#include "core/testing/fake_control.h"
#include "core/testing/test_files.h"
#include "core/texts/messages.h"
#include "core/texts/text_store.h"
#include "platform/clock.h"
#include "test_home.h"

namespace vantor::test {

// The program's side of the link, recording what it is asked.
struct RecordingHost final : LinkHost {
    void processEvents() override { ++events; }
    void pushBusyCursor() override { ++busy; }
    void popBusyCursor() override { --busy; }
    void showNotice(const std::string& text) override { notices.push_back(text); }
    void refreshCommandStates() override { ++refreshes; }
    void shutdown() override { ++shutdowns; }
    bool introOpen() const override { return intro; }
    int events = 0, busy = 0, refreshes = 0, shutdowns = 0;
    bool intro = false;
    std::vector<std::string> notices;
};

// Unit 0 on port 3 at 19200 baud; connect() makes the link to a factory
// compass (FakeControl) and identifies it.
class LinkFixture {
public:
    LinkFixture()
    {
        TextError error;
        m_store.load(SHIPPED_TEXT_STORE, error);
        m_messages.setProgramTitle("Tarsel");
        m_log.setDateFormatter([](auto) { return std::string("D"); });
        m_log.open();
        m_messages.setCommLog(&m_log);
        m_units[0].port = 3;
        m_units[0].baudIndex = 4;
        m_state.startingUp = false;
        m_fakes.prepare = factoryCompass;
    }

    FakeControl& fake() { return *m_fakes.latest; }
    std::string logText() { return readFile(m_log.path()); }
    bool connect() { return m_link.createLink(0) && m_link.identify(0); }
    UnitState& unit() { return m_units[0].state; }

    testkit::ScopedTestHome m_home;
    platform::ManualClock m_clock{0};
    ConfigFile m_config{m_home.configDir() / "Vantor32.INI"};
    CommLog m_log{m_config, m_home.dataDir() / "LogFiles", "Vantor32", m_clock};
    TextStore m_store;
    ScriptedMessages m_boxes;
    Messages m_messages{m_boxes, m_store};
    ProgramState m_state;
    StartupSettings m_settings;
    std::vector<UnitSlot> m_units = std::vector<UnitSlot>(1);
    CaptureSpecs m_capture;
    RecordingHost m_host;
    FakeFactory m_fakes;
    CompassLink m_link{{m_state, m_settings, m_messages, m_log, m_units, m_capture, m_host, m_fakes.factory(), nullptr}};
};

}  // namespace vantor::test
