#include "tuning/windows/calibration/calibration_window.h"

#include "core/shell/child_window.h"

namespace vantor {

ChildWindow* buildCalibrationWindow(const WindowServices& services)
{
    return new PlaceholderWindow(services.frame, services.messages, ChildKind::Calibration);
}

}  // namespace vantor
