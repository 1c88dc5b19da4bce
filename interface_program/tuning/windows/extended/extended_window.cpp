#include "tuning/windows/extended/extended_window.h"

#include "core/shell/child_window.h"

namespace vantor {

ChildWindow* buildExtendedWindow(const WindowServices& services)
{
    return new PlaceholderWindow(services.frame, services.messages, ChildKind::Extended);
}

}  // namespace vantor
