#pragma once
// The interface program: its start-up sequence, the services every window
// uses, and Shutdown.
//
// Program owns the model objects (settings, texts, logs, the compass link)
// and the windows that always exist (splash, main window, notice window).
// The frame's own windows (main window, notice, dialogs) work with the
// Program; child windows get only the services their builder hands them
// (WindowServices) and never see the Program.

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/capture_control.h"
#include "core/capture/capture_specs.h"
#include "core/shell/child_frame.h"
#include "core/shell/child_windows.h"
#include "core/link/compass_link.h"
#include "core/link/connection.h"
#include "core/config/config_file.h"
#include "core/config/extended_catalogue.h"
#include "core/link/link_clients.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"
#include "core/config/program_state.h"
#include "core/config/startup_settings.h"
#include "core/texts/text_store.h"
#include "core/link/unit_state.h"

class QWidget;

namespace platform {
class Clock;
}
namespace tarsel {
class IDispatcher;
}
namespace suite_help {
class Help;
}

namespace vantor {

class ChildWindows;
class HiddenWindow;
class IntroDialog;
class MainWindow;
class NoticeWindow;
class SplashWindow;

struct ProgramOptions {
    std::filesystem::path programDir;     // where the text store and the default INI are shipped
    std::string baseName;                 // the executable's base name ("Vantor32")
    std::filesystem::path userConfigDir;  // looked in first for the INI
    std::filesystem::path dataDir;        // LogFiles/ and CapturedData/ live here
    MessageService* messages = nullptr;   // null: real message boxes
    ControlFactory controls;              // null: the loader, by ProgID
    double splashSeconds = 1.0;
    std::function<void()> exitProgram;    // null: leave the event loop
    const platform::Clock* clock = nullptr;
    WindowBuilders windows;               // the child windows (app/window_builders.cpp)

    // The defaults of the running executable.
    static ProgramOptions forThisExecutable();
};

class Program final : public QObject, public LinkHost, public ChildFrame {
    Q_OBJECT
public:
    explicit Program(ProgramOptions options);
    ~Program() override;

    enum class StartResult { Running, Ended };
    // Runs the start-up sequence up to the open main window. Ended: a fatal
    // check failed, or the user cancelled the connection (the program has
    // been shut down).
    StartResult start();
    int exitCode() const { return m_exitCode; }
    bool shuttingDown() const { return m_shuttingDown; }
    // Shutdown: stops everything and ends the program through the exit timer.
    void shutdown() override;

    // ---- services
    ProgramState& state() { return m_state; }
    Messages& messages() { return *m_messages; }
    std::string text(TextId id) { return m_messages->text(id); }
    QString qtext(TextId id);
    ConfigFile& config() override { return *m_config; }
    StartupSettings& settings() { return m_settings; }
    CompassLink& link() { return *m_link; }
    ConnectionService& connection() { return *m_connection; }
    CommLog& commLog() { return *m_commLog; }
    TuneLog* tuneLog() { return m_tuneLog.get(); }
    std::vector<UnitSlot>& units() { return m_units; }
    UnitSlot& currentUnit() { return m_units.at(static_cast<std::size_t>(m_state.currentUnit)); }
    CaptureSpecs& capture() { return m_capture; }
    CaptureControl& captureControl() { return *m_captureControl; }
    // Replaces the capture engine (before start()); the link then feeds no capture.
    void setCaptureControl(std::unique_ptr<CaptureControl> control);
    const std::vector<ExtCategory>& extCategories() const { return m_extCategories; }
    const std::vector<ExtProperty>& extProperties() const { return m_extProperties; }
    ChildWindows& children() { return *m_children; }
    // What a child window's builder may hand on; valid once start() has read the configuration.
    WindowServices windowServices();
    HiddenWindow& hidden() { return *m_hidden; }
    const ProgramOptions& options() const { return m_options; }
    std::filesystem::path helpFile() const { return m_helpFile; }
    // The help: its viewer, context help and F1; set once start() has read the configuration.
    suite_help::Help* help() const { return m_help.get(); }
    bool hiColor() const { return m_hiColor; }
    std::string versionText() const;  // "2.05"

    MainWindow* mainWindow() const;
    IntroDialog* introDialog() const;
    NoticeWindow* noticeWindow() const;

    // Opens the main window's tune log (its load does this).
    bool openTuneLog();

    // The intro dialog, modal. True when it ended with a connection (or the
    // choice to go on without the compass).
    bool runIntroDialog();
    // The Connect command of the main window.
    void connectCommand();
    // Waits while window events run.
    void pauseSeconds(double seconds) override;
    // ---- ChildFrame
    OpenWindows& openWindows() override { return m_state.windows; }
    // Closes the notice window, which most commands do first.
    void closeNotice() override;
    void openHelp() override;

    // ---- LinkHost
    void processEvents() override;
    void pushBusyCursor() override;
    void popBusyCursor() override;
    void showNotice(const std::string& text) override;
    void refreshCommandStates() override;
    bool introOpen() const override;

signals:
    // The main window has finished loading.
    void mainWindowLoaded();

private:
    bool fatal(const std::string& message);
    bool loadTextStore();
    void readConfiguration();
    void readExtendedCatalogue();
    bool connectAtStart();
    void showMainWindow();

    ProgramOptions m_options;
    std::unique_ptr<MessageService> m_ownMessages;
    TextStore m_store;
    std::unique_ptr<Messages> m_messages;
    std::unique_ptr<ConfigFile> m_config;
    ProgramState m_state;
    StartupSettings m_settings;
    std::unique_ptr<CommLog> m_commLog;
    std::unique_ptr<TuneLog> m_tuneLog;
    std::vector<UnitSlot> m_units{1};
    CaptureSpecs m_capture;
    std::unique_ptr<CaptureControl> m_captureControl;  // the capture engine unless a test set another
    CaptureClient* m_captureClient = nullptr;           // the engine's side that the link feeds
    std::vector<ExtCategory> m_extCategories;
    std::vector<ExtProperty> m_extProperties;
    std::unique_ptr<tarsel::IDispatcher> m_dispatcher;
    std::unique_ptr<CompassLink> m_link;
    std::unique_ptr<ConnectionService> m_connection;
    std::unique_ptr<ChildWindows> m_children;
    std::filesystem::path m_helpFile;
    std::unique_ptr<suite_help::Help> m_help;
    bool m_hiColor = true;
    int m_busy = 0;
    int m_exitCode = 0;
    bool m_shuttingDown = false;

    QPointer<SplashWindow> m_splash;
    QPointer<IntroDialog> m_intro;
    QPointer<MainWindow> m_main;
    std::unique_ptr<HiddenWindow> m_hidden;
};

}  // namespace vantor
