#pragma once
// frmNMEA: the sentence monitor, one panel per sentence type, with the
// query buttons (a MonitorClient).
//
// Not built yet: the builder opens the placeholder. The window goes here as
// a plain class beside a thin ChildWindow view, with its tests in tests/.

#include "core/shell/child_frame.h"

namespace vantor {

// The builder registered for ChildKind::NmeaMonitor (app/window_builders.cpp).
ChildWindow* buildMonitorWindow(const WindowServices& services);

}  // namespace vantor
