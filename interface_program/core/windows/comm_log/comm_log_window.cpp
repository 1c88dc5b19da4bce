#include "core/windows/comm_log/comm_log_window.h"

#include "core/shell/child_window.h"

namespace vantor {

ChildWindow* buildCommLogWindow(const WindowServices& services)
{
    return new PlaceholderWindow(services.frame, services.messages, ChildKind::CommLog);
}

}  // namespace vantor
