#pragma once
// frmOptions: the capture options, which sentence types are captured to
// which files, and the calibration settings kept in the registry.
//
// Not built yet: the builder opens the placeholder. The window goes here as
// a plain class beside a thin ChildWindow view, with its tests in tests/.

#include "core/shell/child_frame.h"

namespace vantor {

// The builder registered for ChildKind::CaptureOptions (app/window_builders.cpp).
ChildWindow* buildCaptureOptionsWindow(const WindowServices& services);

}  // namespace vantor
