#pragma once
// The window's and the dialogs' time-outs.
//
// Each timer has a fixed identity and fires once after it was started
// (starting it again restarts it). The windowed program runs them on Qt
// timers; tests use ManualTimers and fire them when they choose, so no
// test waits for a time-out to pass.

#include <functional>
#include <map>

namespace orbisk {

enum class TimerId {
    Reply = 11,            // the main window's request, 2000 ms
    Throttle = 13,         // orientation display, 80 ms
    InitialValues = 22,    // "Initializations" echo, 1000 ms
    StartupDefaults = 23,  // "Start-Up Defaults" reply, 1000 ms
    Wmm = 77,              // "Magnetic Declination (WMM)" reply, 2000 ms
};

class TimerService {
public:
    virtual ~TimerService() = default;
    virtual void start(TimerId id, int ms, std::function<void()> onFire) = 0;
    virtual void stop(TimerId id) = 0;
};

class ManualTimers final : public TimerService {
public:
    void start(TimerId id, int ms, std::function<void()> onFire) override;
    void stop(TimerId id) override;

    bool running(TimerId id) const { return m_running.count(id) != 0; }
    int interval(TimerId id) const;
    // Fires a running timer (which stops it first); false when it was not running.
    bool fire(TimerId id);

private:
    struct Entry {
        int ms = 0;
        std::function<void()> onFire;
    };
    std::map<TimerId, Entry> m_running;
};

}  // namespace orbisk
