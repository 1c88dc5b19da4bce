#include "core/windows/tune_log/tune_log_window.h"

#include "core/shell/child_window.h"

namespace vantor {

ChildWindow* buildTuneLogWindow(const WindowServices& services)
{
    return new PlaceholderWindow(services.frame, services.messages, ChildKind::TuneLog);
}

}  // namespace vantor
