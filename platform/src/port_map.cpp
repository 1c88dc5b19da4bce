/*
 * Maps serial port numbers, counting from 1, to device paths. Lookup tries four sources in order:
 * the VANTOR_PORTS environment variable, a live virtual-port registration file in the user config
 * directory, the [Ports] section of serial-ports.ini, and finally /dev/ttyS with the number minus
 * one. describe also reports which source answered and whether the device exists and can be
 * opened. registerVirtual and unregisterVirtual maintain the per-number registration files that
 * fromVirtual reads back.
 */
#include "platform/port_map.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/locations.h"
#include "platform/profile_file.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path virtualDir() { return userConfigDir() / "virtual-ports"; }

fs::path virtualFile(int number) { return virtualDir() / std::to_string(number); }

// "3=/dev/ttyUSB0,5=/dev/pts/4" (commas or semicolons between entries).
std::string fromEnvironment(int number)
{
    const char* v = std::getenv("VANTOR_PORTS");
    if (!v)
        return {};
    std::string all(v);
    for (char& c : all)
        if (c == ';')
            c = ',';
    std::istringstream in(all);
    std::string entry;
    while (std::getline(in, entry, ',')) {
        const auto eq = entry.find('=');
        if (eq == std::string::npos)
            continue;
        // leadingNumber trims the key and ignores trailing text, so " 3 " and "3x" both match port
        // 3. The first matching entry wins, and an entry with nothing after '=' is skipped so a
        // later one may still match.
        if (leadingNumber(entry.substr(0, eq)) == number && eq + 1 < entry.size())
            return entry.substr(eq + 1);
    }
    return {};
}

// A registration counts only while its process lives and its device exists.
std::string fromVirtual(int number)
{
    std::ifstream in(virtualFile(number));
    std::string path;
    long pid = 0;
    // The file holds the device path and then the owning pid, separated by whitespace, as
    // registerVirtual writes them.
    if (!(in >> path >> pid) || pid <= 0)
        return {};
    // Signal 0 only probes the process. Only ESRCH means it is gone; an EPERM from another user's
    // live process still counts as alive.
    if (::kill(static_cast<pid_t>(pid), 0) < 0 && errno == ESRCH)
        return {};
    std::error_code ec;
    if (!fs::exists(path, ec))
        return {};
    return path;
}

std::string fromUserFile(int number)
{
    ProfileFile file(userConfigDir() / "serial-ports.ini");
    return file.readString("Ports", std::to_string(number));
}

bool tryOpen(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The device must be a terminal that no other process holds an exclusive flock on; the lock
    // taken here is released by the close.
    bool ok = ::isatty(fd) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

const char* PortMap::sourceName(PortSource source)
{
    switch (source) {
    case PortSource::Environment: return "environment";
    case PortSource::Virtual: return "virtual";
    case PortSource::UserFile: return "user file";
    case PortSource::Default: return "default";
    }
    return "?";
}

PortInfo PortMap::describe(int number)
{
    PortInfo info;
    info.number = number;
    // Numbers below 1 leave every field but number at its default.
    if (number < 1)
        return info;
    if (auto p = fromEnvironment(number); !p.empty()) {
        info.devicePath = p;
        info.source = PortSource::Environment;
    } else if (auto v = fromVirtual(number); !v.empty()) {
        info.devicePath = v;
        info.source = PortSource::Virtual;
    } else if (auto u = fromUserFile(number); !u.empty()) {
        info.devicePath = u;
        info.source = PortSource::UserFile;
    } else {
        // Port 1 defaults to /dev/ttyS0, and port 4 to /dev/ttyS3.
        info.devicePath = "/dev/ttyS" + std::to_string(number - 1);
        info.source = PortSource::Default;
    }
    std::error_code ec;
    info.exists = fs::exists(info.devicePath, ec);
    // An open is attempted only for a path that exists.
    info.openable = info.exists && tryOpen(info.devicePath);
    return info;
}

std::string PortMap::devicePath(int number)
{
    if (number < 1)
        return {};
    if (auto p = fromEnvironment(number); !p.empty())
        return p;
    if (auto v = fromVirtual(number); !v.empty())
        return v;
    if (auto u = fromUserFile(number); !u.empty())
        return u;
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::vector<PortInfo> PortMap::list(int first, int last)
{
    std::vector<PortInfo> out;
    // Starts at 1 even when first is lower, and returns an empty vector when last is below that
    // start.
    for (int n = std::max(first, 1); n <= last; ++n)
        out.push_back(describe(n));
    return out;
}

bool PortMap::canOpen(int number)
{
    const std::string path = devicePath(number);
    return !path.empty() && tryOpen(path);
}

bool PortMap::registerVirtual(int number, const std::string& devicePath)
{
    if (number < 1 || !ensureDir(virtualDir()))
        return false;
    const fs::path file = virtualFile(number);
    // The pid in the temporary name keeps concurrent registrations from different processes apart.
    // rename swaps the file in one step, so a reader sees either the old content or the new, never
    // a partial write.
    const fs::path tmp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp);
        out << devicePath << '\n' << ::getpid() << '\n';
        if (!out)
            return false;
    }
    // Leaving the block above flushed and closed the stream, so the temporary file is complete
    // before it is renamed.
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

void PortMap::unregisterVirtual(int number, const std::string& devicePath)
{
    // Only our own registration: another simulator may have taken the number since.
    std::ifstream in(virtualFile(number));
    std::string path;
    long pid = 0;
    // Both the path and the pid must match what is stored in the file.
    if (in >> path >> pid && path == devicePath && pid == ::getpid()) {
        in.close();
        std::error_code ec;
        fs::remove(virtualFile(number), ec);
    }
}

}  // namespace platform
