/*
 * Implements the shared sensor helpers that need platform code. The baud check and port lookup go
 * to the platform layer, numbers print with %g, and the stop loop polls the signals in 200 ms
 * steps.
 */
#include "sim_common/sensor_options.h"

#include <chrono>

#include "platform/port_map.h"
#include "platform/serial_port.h"

namespace sim_common {

bool IsSupportedBaud(int baud) { return platform::isSupportedBaud(baud); }

std::string FormatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void WarnIfPortTaken(const char* program, int port)
{
    const platform::PortInfo taken = platform::PortMap::describe(port);
    if (taken.source == platform::PortSource::Virtual)
        std::fprintf(stderr, "%s: port %d was registered to another simulator (%s); this one takes it over\n",
                     program, port, taken.devicePath.c_str());
}

void RunUntilStopped(StopSignals& stop, bool verbose, const std::function<void()>& showNew)
{
    for (;;) {
        const bool stopping = stop.wait(std::chrono::milliseconds(200));
        if (verbose) {
            showNew();
            std::fflush(stdout);
        }
        // Checked only after showNew, so commands that arrived just before the stop are still
        // printed.
        if (stopping)
            return;
    }
}

}  // namespace sim_common
