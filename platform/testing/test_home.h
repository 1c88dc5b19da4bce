#pragma once
// Test helpers shared by every subsystem's tests.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace testkit {

// A fresh settings and data home for one test: sets VANTOR_CONFIG_HOME and
// VANTOR_DATA_HOME to new temporary directories, and the machine-wide
// settings (VANTOR_SYSTEM_CONFIG_DIRS) to one that does not exist yet, so an
// installation on the machine changes no result; puts the old values back
// (and removes the directories) when it goes.
class ScopedTestHome {
public:
    ScopedTestHome();
    ~ScopedTestHome();
    ScopedTestHome(const ScopedTestHome&) = delete;
    ScopedTestHome& operator=(const ScopedTestHome&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path configDir() const { return m_root / "config"; }
    std::filesystem::path dataDir() const { return m_root / "data"; }
    std::filesystem::path systemConfigDir() const { return m_root / "system-config"; }

private:
    std::filesystem::path m_root;
    std::string m_oldConfig, m_oldData, m_oldSystem;
    bool m_hadConfig = false, m_hadData = false, m_hadSystem = false;
};

// Waits until `condition` holds or `timeout` passes; true when it held.
// For conditions that no event announces (a file appearing, another
// process's output): checks every few milliseconds.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A new empty temporary directory.
std::filesystem::path makeTempDir(const std::string& prefix = "vantor-test");

}  // namespace testkit
