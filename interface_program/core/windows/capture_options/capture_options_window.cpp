#include "core/windows/capture_options/capture_options_window.h"

#include "core/shell/child_window.h"

namespace vantor {

ChildWindow* buildCaptureOptionsWindow(const WindowServices& services)
{
    return new PlaceholderWindow(services.frame, services.messages, ChildKind::CaptureOptions);
}

}  // namespace vantor
