#pragma once
// frmLog: the communication log window, a LogView over CommLog. Loaded
// hidden with the main window, it shows the tail of the current log file
// and every line written since; "Log all NMEA sentences" makes the controls
// hand every unsolicited sentence to the log as well.

#include "core/shell/log_window.h"

class QCheckBox;

namespace vantor {

class CommLog;
class CompassLink;
struct StartupSettings;

class CommLogWindow final : public LogWindow {
    Q_OBJECT
public:
    CommLogWindow(ChildFrame& frame, Messages& messages, ProgramState& state, StartupSettings& settings,
                  CompassLink& link, CommLog& log);
    ~CommLogWindow() override;

    void commandStatesChanged(const CommandStates& states) override;
    // Reload: the list again from the file (its last 5440 lines).
    void reload();

protected:
    void onLoad() override;
    void onUnload() override;
    void showFlags() override;
    void newLogFile() override;

private:
    void logAllToggled(bool on);

    CompassLink& m_link;
    CommLog& m_log;
    QCheckBox* m_logAll = nullptr;
};

// The builder registered for ChildKind::CommLog (app/window_builders.cpp).
ChildWindow* buildCommLogWindow(const WindowServices& services);

}  // namespace vantor
