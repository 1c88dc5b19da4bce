#pragma once
// The main window of Orbisk without the window: what it asks the module,
// what it does with each message, its time-outs, the attitude log and the
// state the title, status bar and menus show.
//
// The Qt window (ui/main_window) is a thin view over this class: it turns
// menu commands into calls here and repaints when told through HostView.
// Tests drive it without a screen, with ManualTimers and ScriptedMessages.
//
// Requests and replies. A request with a time-out (Serial No, Self Test and
// the Initialize sequence) is awaited: the module's message of the same ID
// ends the wait; after 2000 ms "Compass Silent" offers Retry or Cancel.
// Requests the host sends on its own (the version after a port opens, the
// offsets after a version, the declination after the offsets) await
// nothing. The awaited request and these are kept apart, so a reply the
// host did not ask for never cancels one it is waiting for.
//
// Dispatch of each message, in order: the awaited reply; DORIENT into the
// log (every one) and on the displays (at most one per 80 ms, the others
// are neither listed nor shown); the decoded line into the list and the
// messages file; then by ID: DPOWER asks for the version again, DINICAL
// for the declination, DVRSN is shown and the offsets are asked for, and
// the replies the open dialog waits for are passed to it.
//
// Threading: everything here runs on the window's thread; only the link's
// receive thread is elsewhere, and it reaches this class solely through the
// message-arrived and line-lost notices that the window posts.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/attitude_log.h"
#include "model/host_profile.h"
#include "model/host_texts.h"
#include "model/message_service.h"
#include "model/timers.h"
#include "orbisk/message_list.h"
#include "orbisk/module_link.h"
#include "orbisk/requests.h"
#include "platform/clock.h"

namespace orbisk {

// The values the Initialize sequence collects, for the initial-values dialog.
struct InitialValues {
    double declination = 0;  // degrees, east positive
    double azimuthOffset = 0;
    double rollOffset = 0;
    double pitchOffset = 0;
    int intervalMs = 0;
};

// An orientation as shown, in degrees.
struct Attitude {
    double azimuth = 0;
    double pitch = 0;
    double roll = 0;
};

// What the host asks of its window.
class HostView {
public:
    virtual ~HostView() = default;
    // The port dialog, modal; returns when it has ended.
    virtual void runPortDialog() {}
    // Opens the initial-values dialog once control is back in the event loop.
    virtual void postInitialValues(const InitialValues&) {}
    // The log file dialog, starting in `directory` with `proposed` as the
    // name; the file chosen, or nothing when the user cancels.
    virtual std::optional<std::filesystem::path> chooseLogFile(const std::filesystem::path& directory,
                                                               const std::string& proposed)
    {
        (void)directory;
        (void)proposed;
        return std::nullopt;
    }
    // A line was added to the message list.
    virtual void lineAdded() {}
    // An orientation is to be shown (Nav Console, Status View, plot).
    virtual void attitudeShown(const Attitude&) {}
    // The Status View goes blank (Reset Module).
    virtual void statusViewBlanked() {}
    // Title, status panes or command states may have changed.
    virtual void stateChanged() {}
    // A new version arrived: a shown Status View is closed and opened again.
    virtual void versionShown() {}
};

// A dialog that wants the replies addressed to it.
class ReplyHandler {
public:
    virtual ~ReplyHandler() = default;
    virtual void onReply(const ModuleMessage& message) = 0;
};

enum class DialogSlot { InitialValues, StartupDefaults, Compensation, Wmm };

class CompassHost {
public:
    static constexpr int kReplyTimeoutMs = 2000;
    static constexpr int kThrottleMs = 80;
    static constexpr int kBauds[] = {4800, 9600, 19200, 38400};

    CompassHost(CModuleLink& link, HostProfile& profile, MessageService& messages, TimerService& timers,
                const platform::Clock& clock, std::filesystem::path logDirectory);
    ~CompassHost();
    CompassHost(const CompassHost&) = delete;
    CompassHost& operator=(const CompassHost&) = delete;

    void setView(HostView* view) { m_view = view; }

    // ---- events
    // The stored port is opened, or the port dialog shown; then the version is asked for.
    void startUp();
    // The link's notice: takes the waiting message and dispatches it.
    void onMessageArrived();
    // The link's receive thread ended on its own: the line went away.
    void onLineLost();
    // What happens to one received message (public for tests that inject messages).
    void dispatch(const ModuleMessage& message);

    // ---- commands of the menus and the toolbar
    void portDialog();
    void requestSerialNumber();
    void initialize();
    void resetModule();
    void selfTest();
    void compensationStatus();
    void compensationAbort();
    void compensationRevert();
    void setBaud(int baud);
    void logOpen();
    void logClose();
    void logBump();
    void exit();
    void setStatusViewShown(bool shown);
    void setNavConsoleShown(bool shown);
    void setPlotShown(bool shown);

    // ---- for the port dialog
    // Opens `port` at the current baud rate (closing any other); true on success.
    bool openPort(int port);
    void closePort();
    // The port dialog ended: with a port open, the version is asked for.
    void portDialogEnded();

    // ---- for the settings dialogs
    // Sends a request that awaits no reply here; -1 when it could not be sent.
    std::int64_t send(const Request& request);
    void registerDialog(DialogSlot slot, ReplyHandler* handler);
    void setCompensationRunning(bool running);
    bool compensationRunning() const { return m_compensationRunning; }

    // ---- state
    CModuleLink& link() { return m_link; }
    HostProfile& profile() { return m_profile; }
    MessageService& messages() { return m_messages; }
    TimerService& timers() { return m_timers; }
    const platform::Clock& clock() const { return m_clock; }
    const MessageList& list() const { return m_list; }
    AttitudeLog& log() { return m_log; }
    const std::optional<VersionRecord>& version() const { return m_version; }
    int baud() const { return m_baud; }
    bool portOpen() const { return m_link.IsOpen(); }
    int port() const { return m_link.Port(); }
    // The request whose reply is awaited (Serial No, Self Test, Initialize), if any.
    const std::optional<Request>& awaited() const { return m_awaited; }
    bool initializing() const { return m_initializing; }
    bool throttled() const { return m_throttled; }
    // The Status View shows this once an orientation has been shown.
    const std::optional<Attitude>& shownAttitude() const { return m_shownAttitude; }
    // Messages the receive thread dropped because the window did not take them in time.
    std::uint64_t lostMessages() const;
    CommandInputs commandInputs() const;

private:
    void sendAwaited(const Request& request, const std::string& name);
    void replyTimedOut();
    void endAwait();
    void continueInitialize(const ModuleMessage& reply);
    void incompatible();
    void showOrientation(const ModuleMessage& message);
    void forgetVersion();
    void showVersion(const VersionRecord& version);
    void checkLost();
    void noteLogFailure();
    void changed();

    CModuleLink& m_link;
    HostProfile& m_profile;
    MessageService& m_messages;
    TimerService& m_timers;
    const platform::Clock& m_clock;
    HostView* m_view = nullptr;

    std::optional<VersionRecord> m_version;
    int m_baud = 9600;
    std::optional<Request> m_awaited;
    std::string m_awaitedName;
    bool m_initializing = false;
    InitialValues m_collected;
    bool m_throttled = false;
    std::optional<Attitude> m_shownAttitude;
    bool m_statusViewShown = false;
    bool m_navConsoleShown = false;
    bool m_plotShown = false;
    bool m_compensationRunning = false;
    ReplyHandler* m_initialValues = nullptr;
    ReplyHandler* m_startupDefaults = nullptr;
    ReplyHandler* m_compensation = nullptr;
    ReplyHandler* m_wmm = nullptr;

    MessageList m_list;
    AttitudeLog m_log;
    std::uint64_t m_lostBefore = 0;  // dropped on earlier openings of the port
    std::uint64_t m_lostLogged = 0;  // lost messages already noted in the messages file
};

}  // namespace orbisk
