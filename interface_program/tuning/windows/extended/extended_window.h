#pragma once
// frmExtendedProperties: the extended settings of the [Extended Properties]
// catalogue, by category.
//
// Not built yet: the builder opens the placeholder. The window goes here as
// a plain class beside a thin ChildWindow view, with its tests in tests/.

#include "core/shell/child_frame.h"

namespace vantor {

// The builder registered for ChildKind::Extended (app/window_builders.cpp).
ChildWindow* buildExtendedWindow(const WindowServices& services);

}  // namespace vantor
