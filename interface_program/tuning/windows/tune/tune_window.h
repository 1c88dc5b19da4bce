#pragma once
// frmSettings: the tune-parameters window, the compass settings on tabs.
//
// Not built yet: the builder opens the placeholder. The window goes here as
// a plain class beside a thin ChildWindow view, with its tests in tests/.

#include "core/shell/child_frame.h"

namespace vantor {

// The builder registered for ChildKind::Tune (app/window_builders.cpp).
ChildWindow* buildTuneWindow(const WindowServices& services);

}  // namespace vantor
