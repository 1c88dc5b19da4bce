#pragma once
// frmSettingsLog: the tune log window, a LogView over TuneLog. Loaded hidden
// with the main window, its list holds the changes made since the program
// started, under the heading line; it is not read back from the file.

#include "core/shell/log_window.h"

namespace vantor {

struct StartupSettings;

class TuneLogWindow final : public LogWindow {
    Q_OBJECT
public:
    // `log` may be null (no tune log could be made); the window then stays empty.
    TuneLogWindow(ChildFrame& frame, Messages& messages, ProgramState& state, StartupSettings& settings,
                  TuneLog* log);
    ~TuneLogWindow() override;

protected:
    void onLoad() override;
    void onUnload() override;
    void newLogFile() override;

private:
    void detach();

    TuneLog* m_log;
};

// The builder registered for ChildKind::TuneLog (app/window_builders.cpp).
ChildWindow* buildTuneLogWindow(const WindowServices& services);

}  // namespace vantor
