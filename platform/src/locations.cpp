/*
 * Resolves the directories the program uses: per-user config and data directories under the XDG
 * base directory rules, with VANTOR_* variables taking precedence, the system config search list,
 * and the shipped data and library trees located relative to the running executable. Each lookup
 * reads the environment or /proc on every call, and nothing is cached. A failed step falls back
 * instead of failing: the home directory comes from HOME, then the password entry, then the temp
 * directory, and the executable's directory falls back to the current directory.
 */
#include "platform/locations.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path homeDir()
{
    if (auto h = env("HOME"); !h.empty())
        return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return fs::temp_directory_path();
}

// An override variable wins as given, even if it is relative. The XDG variable counts only when it
// is absolute and gets the vantor subdirectory appended. For example, with XDG_CONFIG_HOME unset
// and HOME=/home/u, userConfigDir gives /home/u/.config/vantor.
fs::path xdgDir(const char* override, const char* xdgVar, const char* fallback)
{
    if (auto v = env(override); !v.empty())
        return v;
    if (auto v = env(xdgVar); !v.empty() && fs::path(v).is_absolute())
        return fs::path(v) / "vantor";
    return homeDir() / fallback / "vantor";
}

// Colon-separated absolute directories; relative and empty entries are
// ignored, as the base directory rules ask.
std::vector<fs::path> pathList(const std::string& text, const char* append)
{
    std::vector<fs::path> dirs;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        // For the last entry, find returns npos, which is clamped to the size. The begin <= size
        // test lets a trailing colon yield one empty entry, which is then dropped as not absolute.
        // For example, "/a::rel:/b" gives /a and /b.
        const std::size_t end = std::min(text.find(':', begin), text.size());
        const fs::path dir = text.substr(begin, end - begin);
        if (dir.is_absolute())
            dirs.push_back(append ? dir / append : dir);
        begin = end + 1;
    }
    return dirs;
}

// Where the installed tree keeps shipped files and the control library, seen
// from its bin directory; the build passes the install layout in.
#ifndef VANTOR_BIN_TO_DATA
#define VANTOR_BIN_TO_DATA "../share/vantor"
#endif
#ifndef VANTOR_BIN_TO_LIBRARY
#define VANTOR_BIN_TO_LIBRARY "../lib/vantor"
#endif

fs::path installedOrProgramDir(const char* fromBin)
{
    const fs::path dir = programDir();
    std::error_code ec;
    const fs::path installed = fs::weakly_canonical(dir / fromBin, ec);
    // Falls back to the program directory when the installed path cannot be resolved or is not a
    // directory, so a build tree still finds files beside the executable.
    return !ec && fs::is_directory(installed, ec) ? installed : dir;
}

}  // namespace

fs::path userConfigDir() { return xdgDir("VANTOR_CONFIG_HOME", "XDG_CONFIG_HOME", ".config"); }

fs::path userDataDir() { return xdgDir("VANTOR_DATA_HOME", "XDG_DATA_HOME", ".local/share"); }

std::vector<fs::path> systemConfigDirs()
{
    // A set VANTOR_SYSTEM_CONFIG_DIRS, even an empty one, replaces the XDG list entirely, and its
    // entries get no vantor suffix.
    if (const char* own = std::getenv("VANTOR_SYSTEM_CONFIG_DIRS"))
        return pathList(own, nullptr);
    const std::string xdg = env("XDG_CONFIG_DIRS");
    return pathList(xdg.empty() ? "/etc/xdg" : xdg, "vantor");
}

fs::path shippedDataDir() { return installedOrProgramDir(VANTOR_BIN_TO_DATA); }

fs::path shippedLibraryDir() { return installedOrProgramDir(VANTOR_BIN_TO_LIBRARY); }

fs::path programDir()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the /proc link cannot be read, the current directory is used; if that also fails,
    // current_path(ec) gives an empty path.
    return ec ? fs::current_path(ec) : exe.parent_path();
}

fs::path moduleDir(const void* addressInside)
{
    Dl_info info{};
    // dladdr maps an address to the loaded object holding it, and canonical resolves symlinks so
    // the real directory is returned.
    if (addressInside && ::dladdr(addressInside, &info) && info.dli_fname && *info.dli_fname) {
        std::error_code ec;
        const fs::path p = fs::canonical(info.dli_fname, ec);
        if (!ec)
            return p.parent_path();
    }
    return programDir();
}

std::string programBaseName()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.filename().string();
}

bool ensureDir(const fs::path& dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    // An existing directory is not an error. Success is judged by is_directory afterwards, so a
    // path occupied by a regular file gives false.
    return fs::is_directory(dir, ec);
}

}  // namespace platform
