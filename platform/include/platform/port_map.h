#pragma once
// Serial ports by number.
//
// The programs know ports by number (port 1, port 2, …). A number becomes a
// device path by the first of these that names it:
//   1. the environment: VANTOR_PORTS="3=/dev/ttyUSB0,5=/dev/serial/by-id/…";
//   2. a virtual port registered by a running simulator (see VirtualPort);
//   3. the user's port file, userConfigDir()/serial-ports.ini:
//        [Ports]
//        1=/dev/ttyUSB0
//   4. the default: port n is /dev/ttyS(n-1).

#include <string>
#include <vector>

namespace platform {

enum class PortSource { Environment, Virtual, UserFile, Default };

struct PortInfo {
    int number = 0;
    std::string devicePath;
    PortSource source = PortSource::Default;
    bool exists = false;    // the device node is there
    bool openable = false;  // it could be opened for reading and writing just now
};

class PortMap {
public:
    // Device path of a port number (>= 1); empty for numbers below 1.
    static std::string devicePath(int number);
    static PortInfo describe(int number);
    // Ports first … last, each with whether it exists and can be opened now.
    static std::vector<PortInfo> list(int first, int last);
    // Whether the device of a port number could be opened at this moment.
    static bool canOpen(int number);

    // Registration of virtual ports (a simulator's pseudo-terminal) under a
    // number; seen by every process of the same user until unregistered or
    // until the registering process ends.
    static bool registerVirtual(int number, const std::string& devicePath);
    static void unregisterVirtual(int number, const std::string& devicePath);

    static const char* sourceName(PortSource source);
};

}  // namespace platform
