#include "tuning/windows/z_reference/z_reference_window.h"

#include "core/shell/child_window.h"

namespace vantor {

ChildWindow* buildZReferenceWindow(const WindowServices& services)
{
    return new PlaceholderWindow(services.frame, services.messages, ChildKind::ZReference);
}

}  // namespace vantor
