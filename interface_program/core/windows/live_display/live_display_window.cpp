#include "core/windows/live_display/live_display_window.h"

#include "core/shell/child_window.h"

namespace vantor {

ChildWindow* buildLiveDisplayWindow(const WindowServices& services)
{
    return new PlaceholderWindow(services.frame, services.messages, ChildKind::LiveDisplay);
}

}  // namespace vantor
