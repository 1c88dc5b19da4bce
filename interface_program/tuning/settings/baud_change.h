#pragma once
// Following the compass to a new baud rate, the same way from every window
// that writes the baud selector.
//
// ID_cBaudIndex holds the rate's position in BaudTable (0 = 1200 …
// 4 = 19200), as [Application] BaudIndex does. The compass takes a new
// selector when it restarts: ForceReset restarts it, the control's CommBaud
// moves to the new rate, and the unit's baud index and the stored BaudIndex
// follow, so the next start connects at the rate the compass now talks.

#include <functional>

namespace vantor {

class CompassLink;
class ConfigFile;

// False (and nothing done) for a selector outside BaudTable.
bool followBaudChange(CompassLink& link, ConfigFile& config, int unit, int selector,
                      const std::function<void(double seconds)>& pause);

}  // namespace vantor
