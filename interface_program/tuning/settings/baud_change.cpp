/*
 * Follows the compass to a new baud selector: reset it, wait one second through pause, set the
 * control's rate, then store the selector in the unit and in [Application] BaudIndex and refresh
 * the command states.
 */
#include "tuning/settings/baud_change.h"

#include <string>

#include "core/config/config_file.h"
#include "core/config/fixed_tables.h"
#include "core/link/compass_link.h"

namespace vantor {

bool followBaudChange(CompassLink& link, ConfigFile& config, int unit, int selector,
                      const std::function<void(double)>& pause)
{
    const auto baud = baudForIndex(selector);
    if (!baud)
        return false;
    link.forceReset(unit);
    // The compass is silent while it restarts.
    pause(1);
    // Without a control the stored selector still changes.
    if (tarsel::ITarselControl* control = link.control(unit))
        control->SetCommBaud(*baud);
    link.unit(unit).baudIndex = selector;
    config.write("Application", "BaudIndex", std::to_string(selector));
    link.host().refreshCommandStates();
    return true;
}

}  // namespace vantor
