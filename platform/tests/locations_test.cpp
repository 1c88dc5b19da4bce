// Where machine-wide settings and shipped files are looked for.

#include "platform/locations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "test_home.h"

namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, unsets) one variable and puts it back afterwards.
class ScopedEnv {
public:
    // The old value is kept as an optional, so a variable that was unset is unset again rather
    // than restored as empty.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(LocationsTest, MachineWideSettingsFollowTheBaseDirectoryRules)
{
    struct Case {
        const char* what;
        std::optional<std::string> own, xdg;
        std::vector<fs::path> expected;
    };
    // Without our own variable, each absolute entry of XDG_CONFIG_DIRS gets "vantor" appended:
    // "conf" (relative) and the empty entry are dropped, and "/b/" gives "/b/vantor". Our own
    // variable is used as it stands, and set but empty yields no directories.
    const std::vector<Case> cases = {
        {"nothing set", std::nullopt, std::nullopt, {"/etc/xdg/vantor"}},
        {"XDG_CONFIG_DIRS empty", std::nullopt, "", {"/etc/xdg/vantor"}},
        {"XDG_CONFIG_DIRS in order, relative and empty entries ignored", std::nullopt, "/opt/a:conf::/b/",
         {"/opt/a/vantor", "/b/vantor"}},
        {"our own variable wins, taken as it is", "/srv/one:/srv/two", "/opt/a", {"/srv/one", "/srv/two"}},
        {"our own variable set but empty: no machine-wide settings", "", "/opt/a", {}},
    };
    for (const Case& c : cases) {
        // Both variables are restored at the end of each iteration, so one case never sees
        // another's values.
        ScopedEnv own("VANTOR_SYSTEM_CONFIG_DIRS", c.own);
        ScopedEnv xdg("XDG_CONFIG_DIRS", c.xdg);
        EXPECT_EQ(platform::systemConfigDirs(), c.expected) << c.what;
    }
}

TEST(LocationsTest, ATestHomeHidesTheMachinesOwnSettings)
{
    testkit::ScopedTestHome home;
    // ScopedTestHome sets VANTOR_SYSTEM_CONFIG_DIRS to a single directory, and that directory is
    // returned even though it does not exist.
    EXPECT_EQ(platform::systemConfigDirs(), std::vector<fs::path>{home.systemConfigDir()});
}

TEST(LocationsTest, InABuildTreeShippedFilesAreBesideTheProgram)
{
    // build/bin has no ../share/vantor; the installed layout is tested on an installed tree.
    EXPECT_EQ(platform::shippedDataDir(), platform::programDir());
    EXPECT_EQ(platform::shippedLibraryDir(), platform::programDir());
}

}  // namespace
