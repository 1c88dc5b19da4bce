#pragma once
// frmSettingsLog: the tune log window, a LogView over TuneLog.
//
// Not built yet: the builder opens the placeholder. The window goes here as
// a plain class beside a thin ChildWindow view, with its tests in tests/.

#include "core/shell/child_frame.h"

namespace vantor {

// The builder registered for ChildKind::TuneLog (app/window_builders.cpp).
ChildWindow* buildTuneLogWindow(const WindowServices& services);

}  // namespace vantor
