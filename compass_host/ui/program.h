#pragma once
// The running Orbisk: the link with its receive thread, the profile, the
// host and the main window, and the services they share. Tests build one
// with scripted message boxes and a scripted log-file chooser.

#include <filesystem>
#include <memory>

#include <QString>

#include "model/compass_host.h"
#include "ui/main_window.h"
#include "ui/qt_services.h"
#include "wmm/magnetic_model.h"

namespace suite_help {
class Help;
}

namespace orbisk {

struct ProgramOptions {
    // The coefficient file for Orbisk's own declination; empty: the shipped one.
    std::filesystem::path wmmFile;
    // Where log files are proposed; empty: $VANTOR_DATA_HOME/LogFiles.
    std::filesystem::path logDirectory;
    // A port to use at start-up instead of the stored one (0: the stored one).
    int startPort = 0;
    // The help file; empty: the Orbisk.qch shipped with the program.
    QString helpFile;
    // Tests: message boxes and the log-file dialog.
    MessageService* messages = nullptr;
    MainWindow::LogFileChooser chooseLogFile;
};

class Program {
public:
    explicit Program(ProgramOptions options = {});
    ~Program();

    MainWindow& window() { return *m_window; }
    CompassHost& host() { return *m_host; }
    CModuleLink& link() { return m_link; }
    suite_help::Help* help() const { return m_help.get(); }
    // Why the magnetic model could not be loaded; empty when it was.
    const std::string& modelError() const { return m_modelError; }

private:
    ProgramOptions m_options;
    QtMessageService m_qtMessages;
    QtTimers m_timers;
    QtDispatcher m_dispatcher;
    CModuleLink m_link;  // after the dispatcher: its thread ends before the dispatcher goes
    HostProfile m_profile;
    std::unique_ptr<CompassHost> m_host;
    std::shared_ptr<wmm::MagneticModel> m_model;
    std::string m_modelError;
    std::unique_ptr<suite_help::Help> m_help;
    std::unique_ptr<MainWindow> m_window;
};

}  // namespace orbisk
