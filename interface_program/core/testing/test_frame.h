#pragma once
// A frame for one child window under test: its own set of open windows, a
// configuration file in a private home for the placement, and a count of the
// notice closings, pauses and help topics it was asked for. With a Messages (or a LinkFixture) this
// is all a window's test builds; no Program, no main window.

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "core/config/config_file.h"
#include "core/config/open_windows.h"
#include "core/shell/child_frame.h"
#include "test_home.h"

namespace vantor::test {

class TestFrame final : public ChildFrame {
public:
    OpenWindows& openWindows() override { return windows; }
    ConfigFile& config() override { return configFile; }
    void closeNotice() override { ++noticeClosings; }
    // Pauses are recorded, then waited for (`pause` may stand in, e.g. to run events).
    void pauseSeconds(double seconds) override
    {
        pauses.push_back(seconds);
        if (pause)
            pause(seconds);
        else
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }

    testkit::ScopedTestHome home;
    OpenWindows windows;
    ConfigFile configFile{home.configDir() / "Vantor32.INI"};
    int noticeClosings = 0;
    std::vector<double> pauses;
    std::function<void(double)> pause;
};

}  // namespace vantor::test
