#pragma once
// The one place that says who builds each child window of the main window.

#include "core/shell/child_frame.h"

namespace vantor {

// One builder per ChildKind.
WindowBuilders windowBuilders();

}  // namespace vantor
