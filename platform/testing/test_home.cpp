/*
 * Implements the shared test helpers. makeTempDir makes a unique temporary directory.
 * ScopedTestHome saves three environment variables, points them into a fresh directory and puts
 * them back when it is destroyed. waitUntil polls a condition until it holds or a deadline passes.
 */
#include "test_home.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace testkit {

namespace fs = std::filesystem;

fs::path makeTempDir(const std::string& prefix)
{
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place with a unique name and creates the directory; failure
    // throws.
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

namespace {
// had records whether the variable was set at all, so restore unsets a variable that was unset
// rather than setting it empty.
void remember(const char* name, std::string& old, bool& had)
{
    const char* v = std::getenv(name);
    had = v != nullptr;
    if (v)
        old = v;
}
void restore(const char* name, const std::string& old, bool had)
{
    if (had)
        ::setenv(name, old.c_str(), 1);
    else
        ::unsetenv(name);
}
}  // namespace

ScopedTestHome::ScopedTestHome() : m_root(makeTempDir())
{
    remember("VANTOR_CONFIG_HOME", m_oldConfig, m_hadConfig);
    remember("VANTOR_DATA_HOME", m_oldData, m_hadData);
    remember("VANTOR_SYSTEM_CONFIG_DIRS", m_oldSystem, m_hadSystem);
    // system-config is not created, so the machine-wide settings point at a directory that does
    // not exist.
    fs::create_directories(configDir());
    fs::create_directories(dataDir());
    ::setenv("VANTOR_CONFIG_HOME", configDir().c_str(), 1);
    ::setenv("VANTOR_DATA_HOME", dataDir().c_str(), 1);
    ::setenv("VANTOR_SYSTEM_CONFIG_DIRS", systemConfigDir().c_str(), 1);
}

ScopedTestHome::~ScopedTestHome()
{
    restore("VANTOR_CONFIG_HOME", m_oldConfig, m_hadConfig);
    restore("VANTOR_DATA_HOME", m_oldData, m_hadData);
    restore("VANTOR_SYSTEM_CONFIG_DIRS", m_oldSystem, m_hadSystem);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_root, ec);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The condition is checked before the time, so even a zero timeout evaluates it once;
        // after that it is checked every 2 ms.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace testkit
