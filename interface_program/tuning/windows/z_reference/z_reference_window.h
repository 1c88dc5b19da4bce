#pragma once
// frmVRef: the Z-reference capture (a CalibrationClient).
//
// Not built yet: the builder opens the placeholder. The window goes here as
// a plain class beside a thin ChildWindow view, with its tests in tests/.

#include "core/shell/child_frame.h"

namespace vantor {

// The builder registered for ChildKind::ZReference (app/window_builders.cpp).
ChildWindow* buildZReferenceWindow(const WindowServices& services);

}  // namespace vantor
