#pragma once
// frmCompass: the live attitude display, heading, pitch and roll on the
// aircraft instruments, driven by HPR sentences (a LiveDisplayClient).
//
// Not built yet: the builder opens the placeholder. The window goes here as
// a plain class beside a thin ChildWindow view, with its tests in tests/.

#include "core/shell/child_frame.h"

namespace vantor {

// The builder registered for ChildKind::LiveDisplay (app/window_builders.cpp).
ChildWindow* buildLiveDisplayWindow(const WindowServices& services);

}  // namespace vantor
