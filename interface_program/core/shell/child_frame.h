#pragma once
// What a child window needs of the frame it lives in, and what the program
// hands the builder of each child window.
//
// A child window takes only the pieces it uses (the frame, the messages, the
// link, the unit state …), so its test builds only those, not a Program.

#include <functional>
#include <map>
#include <vector>

#include "core/shell/child_windows.h"

namespace vantor {

class CaptureControl;
class CaptureSpecs;
class ChildWindow;
class CommLog;
class CompassLink;
class ConfigFile;
class Messages;
class OpenWindows;
class TuneLog;
struct ExtCategory;
struct ExtProperty;
struct ProgramState;
struct StartupSettings;
struct UnitSlot;

// The frame of the child windows: placement is read and written in its
// configuration file, open windows are marked in its set, and a click on a
// child's background closes its notice window.
class ChildFrame {
public:
    virtual ~ChildFrame() = default;
    virtual OpenWindows& openWindows() = 0;
    virtual ConfigFile& config() = 0;
    virtual void closeNotice() = 0;
    // PauseSeconds: waits while window events run.
    virtual void pauseSeconds(double seconds) = 0;
    // The help topic of the active child window. A window's own "&Help"
    // button uses ChildWindow::showHelp(), which knows whose topic it is.
    virtual void openHelp() {}
};

// Everything a child window's builder may hand on to the window it builds.
struct WindowServices {
    ChildFrame& frame;
    Messages& messages;  // numbered texts and message boxes
    CompassLink& link;
    ProgramState& state;  // UpdatingControls, AbortFlag, the current unit, open windows
    std::vector<UnitSlot>& units;
    ConfigFile& config;
    StartupSettings& settings;  // LogFlags and TuneLogFlags change from the log windows
    CaptureSpecs& capture;
    CaptureControl& captureControl;
    CommLog& commLog;
    TuneLog* tuneLog;  // null until the main window has opened it
    const std::vector<ExtCategory>& extCategories;
    const std::vector<ExtProperty>& extProperties;
};

// Builds one child window; the caller puts it into a sub-window of the frame.
using WindowBuilder = std::function<ChildWindow*(const WindowServices&)>;
using WindowBuilders = std::map<ChildKind, WindowBuilder>;

}  // namespace vantor
