#pragma once
// frmLog: the communication log window, a LogView over CommLog.
//
// Not built yet: the builder opens the placeholder. The window goes here as
// a plain class beside a thin ChildWindow view, with its tests in tests/.

#include "core/shell/child_frame.h"

namespace vantor {

// The builder registered for ChildKind::CommLog (app/window_builders.cpp).
ChildWindow* buildCommLogWindow(const WindowServices& services);

}  // namespace vantor
