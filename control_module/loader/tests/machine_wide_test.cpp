// A registration made for the whole machine (when the suite is installed)
// serves every user who has none of their own; the user's own one wins.

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tarsel/loader.h"
#include "test_home.h"

using ::testing::HasSubstr;

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using platform::Hive;

// Writes just the two keys lookupClass requires; an ASSERT failure here returns from this helper
// only, not from the test.
void registerByHand(const fs::path& registryFile, const std::string& clsid, const std::string& library)
{
    platform::Registry reg(registryFile);
    ASSERT_EQ(reg.writeString(Hive::ClassesRoot, std::string(kControlProgId) + "\\CLSID", "", clsid),
              platform::RegResult::Ok);
    ASSERT_EQ(reg.writeString(Hive::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32", "", library),
              platform::RegResult::Ok);
}

TEST(MachineWideRegistrationTest, TheUsersRegistrationComesFirstThenTheMachines)
{
    // Each case states which files register the class and the library path the lookup must then
    // report.
    struct Case {
        const char* what;
        bool user, machine;
        const char* library;  // expected; null: not registered
    };
    const std::vector<Case> cases = {
        {"neither", false, false, nullptr},
        {"the user's only", true, false, "/home/user/libTarsel.so"},
        {"the machine's only", false, true, "/usr/lib/vantor/libTarsel.so"},
        {"both: the user's wins", true, true, "/home/user/libTarsel.so"},
    };
    for (const Case& c : cases) {
        // A fresh home per case, so files written by an earlier case cannot leak into the next.
        testkit::ScopedTestHome home;
        const fs::path userFile = home.configDir() / "registry.ini";
        const fs::path machineFile = home.systemConfigDir() / "registry.ini";
        if (c.user)
            registerByHand(userFile, "{00000000-0000-0000-0000-0000000000AA}", "/home/user/libTarsel.so");
        if (c.machine)
            registerByHand(machineFile, "{00000000-0000-0000-0000-0000000000BB}", "/usr/lib/vantor/libTarsel.so");

        ClassRegistration reg;
        const LoadStatus st = lookupClass(kControlProgId, reg);
        // What hosts read the class's other keys from (Vantor32's about box).
        EXPECT_EQ(registrationFile(), c.machine && !c.user ? machineFile : userFile) << c.what;
        if (!c.library) {
            EXPECT_EQ(st.error, LoadError::NotRegistered) << c.what;
            EXPECT_THAT(st.message, HasSubstr(std::string(kControlProgId) + " is not registered")) << c.what;
            // The error must name every file searched and the command that registers the class.
            EXPECT_THAT(st.message, HasSubstr(userFile.string())) << c.what;
            EXPECT_THAT(st.message, HasSubstr(machineFile.string())) << c.what;
            EXPECT_THAT(st.message, HasSubstr("tarselctl register")) << c.what;
            continue;
        }
        ASSERT_TRUE(st) << c.what << ": " << st.message;
        EXPECT_EQ(reg.libraryPath, c.library) << c.what;
        EXPECT_EQ(reg.registryFile, c.user ? userFile : machineFile) << c.what;
    }
}

TEST(MachineWideRegistrationTest, ANewUserCreatesTheControlFromTheMachinesRegistration)
{
    testkit::ScopedTestHome home;
    // Registered as the package does it: the library's own registration,
    // written into the machine-wide directory.
    const std::string userHome = std::getenv("VANTOR_CONFIG_HOME");
    ::setenv("VANTOR_CONFIG_HOME", home.systemConfigDir().c_str(), 1);
    const LoadStatus registered = registerServer(TARSEL_LIBRARY);
    ::setenv("VANTOR_CONFIG_HOME", userHome.c_str(), 1);
    ASSERT_TRUE(registered) << registered.message;
    // Proves the lookup below can only succeed through the machine-wide file.
    ASSERT_FALSE(fs::exists(home.configDir() / "registry.ini")) << "nothing in the user's own file";

    LoadStatus st;
    ControlHandle control = createControl(kControlProgId, &st);
    ASSERT_TRUE(control) << st.message;
    EXPECT_EQ(control.registration().registryFile, home.systemConfigDir() / "registry.ini");
    // The test expects the path the library registers to equal its canonical form.
    EXPECT_EQ(control.registration().libraryPath, fs::canonical(TARSEL_LIBRARY).string());
    // Read from the class's Version key, written by the library's own registration.
    EXPECT_EQ(control.registration().version, "2.5");
}

TEST(MachineWideRegistrationTest, AnUnreadableOrMissingMachineFileIsNoRegistration)
{
    testkit::ScopedTestHome home;
    // A directory where the file should be: reads fail, nothing is found.
    fs::create_directories(home.systemConfigDir() / "registry.ini");
    ClassRegistration reg;
    EXPECT_EQ(lookupClass(kControlProgId, reg).error, LoadError::NotRegistered);
}

}  // namespace
}  // namespace tarsel
