#pragma once
// frmCalMag: the magnetic calibration workflow (a CalibrationClient).
//
// Not built yet: the builder opens the placeholder. The window goes here as
// a plain class beside a thin ChildWindow view, with its tests in tests/.

#include "core/shell/child_frame.h"

namespace vantor {

// The builder registered for ChildKind::Calibration (app/window_builders.cpp).
ChildWindow* buildCalibrationWindow(const WindowServices& services);

}  // namespace vantor
