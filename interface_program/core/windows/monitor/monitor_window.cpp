#include "core/windows/monitor/monitor_window.h"

#include "core/shell/child_window.h"

namespace vantor {

ChildWindow* buildMonitorWindow(const WindowServices& services)
{
    return new PlaceholderWindow(services.frame, services.messages, ChildKind::NmeaMonitor);
}

}  // namespace vantor
