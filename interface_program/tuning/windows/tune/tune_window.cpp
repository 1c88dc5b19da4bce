#include "tuning/windows/tune/tune_window.h"

#include "core/shell/child_window.h"

namespace vantor {

ChildWindow* buildTuneWindow(const WindowServices& services)
{
    return new PlaceholderWindow(services.frame, services.messages, ChildKind::Tune);
}

}  // namespace vantor
