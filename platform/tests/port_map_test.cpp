/*
 * Tests how a port number becomes a device path, and the order in which the sources override each
 * other: the default /dev/ttyS(n-1), then serial-ports.ini in the config directory, then a virtual
 * port registered by a live process, then the VANTOR_PORTS variable. It also checks listing and
 * the difference between a device that exists and one that can be opened now. Each test gets its
 * own scoped home, so the user file and the registrations start empty.
 */
#include "platform/port_map.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/virtual_port.h"
#include "test_home.h"

using namespace platform;

namespace {

class PortMapTest : public ::testing::Test {
protected:
    // Runs even when a test stops on a failed ASSERT, so a value set mid-test never leaks into the
    // next test.
    void TearDown() override { ::unsetenv("VANTOR_PORTS"); }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before PortMap reads it.
    void writeUserFile(const std::string& text) { std::ofstream(home.configDir() / "serial-ports.ini") << text; }
    testkit::ScopedTestHome home;
};

}  // namespace

TEST_F(PortMapTest, DefaultIsTtySOfNumberMinusOne)
{
    EXPECT_EQ(PortMap::devicePath(1), "/dev/ttyS0");
    EXPECT_EQ(PortMap::devicePath(8), "/dev/ttyS7");
    EXPECT_EQ(PortMap::describe(4).source, PortSource::Default);
    // Numbers below 1 have no default device, so they map to an empty path rather than
    // /dev/ttyS-1.
    EXPECT_EQ(PortMap::devicePath(0), "");
    EXPECT_EQ(PortMap::devicePath(-2), "");
}

TEST_F(PortMapTest, EachSourceOverridesTheOnesBelowIt)
{
    // Shows that the user file accepts ';' comments and optional blanks around '='.
    writeUserFile("; my adapters\n[Ports]\n2 = /dev/ttyUSB0\n3=/dev/serial/by-id/usb-FTDI\n");
    VirtualPort sim;
    // Registers the simulator under number 3, so three sources now claim port 3.
    ASSERT_TRUE(sim.create(3));
    ::setenv("VANTOR_PORTS", "3=/dev/ttyACM9;4=/dev/ttyACM4", 1);

    struct Case {
        int number;
        std::string path;
        PortSource source;
    };
    const Case cases[] = {
        {1, "/dev/ttyS0", PortSource::Default},
        {2, "/dev/ttyUSB0", PortSource::UserFile},
        {3, "/dev/ttyACM9", PortSource::Environment},
        {4, "/dev/ttyACM4", PortSource::Environment},
    };
    for (const auto& c : cases) {
        const PortInfo info = PortMap::describe(c.number);
        EXPECT_EQ(info.devicePath, c.path) << c.number;
        EXPECT_EQ(info.source, c.source) << c.number;
    }
    ::unsetenv("VANTOR_PORTS");
    // With the variable cleared, port 3 falls from Environment to the simulator's registration,
    // which still sits above the user file's entry.
    EXPECT_EQ(PortMap::devicePath(3), sim.devicePath()) << "a running simulator beats the user file";
    sim.destroy();
    EXPECT_EQ(PortMap::devicePath(3), "/dev/serial/by-id/usb-FTDI") << "registration withdrawn";
}

TEST_F(PortMapTest, RegistrationOfADeadProcessIsIgnored)
{
    VirtualPort sim;
    ASSERT_TRUE(sim.create());
    // Register from a child that then ends, as a simulator that was killed.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ::_exit(PortMap::registerVirtual(5, sim.devicePath()) ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The registration was stored but its process is gone, so lookup falls back to the default
    // ttyS4.
    EXPECT_EQ(PortMap::devicePath(5), "/dev/ttyS4");
}

TEST_F(PortMapTest, ListTellsWhatExistsAndWhatCanBeOpenedNow)
{
    VirtualPort sim;
    ASSERT_TRUE(sim.create(2));
    writeUserFile("[Ports]\n1=/dev/ttyNOSUCH\n");

    // The range is inclusive, so 1..3 gives three entries. Port 3's default ttyS2 depends on the
    // host and is not checked.
    auto ports = PortMap::list(1, 3);
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_FALSE(ports[0].exists);
    EXPECT_FALSE(ports[0].openable);
    EXPECT_TRUE(ports[1].exists);
    EXPECT_TRUE(ports[1].openable);
    EXPECT_TRUE(PortMap::canOpen(2));

    SerialPort holder;
    // Opening port 2 here makes it busy for canOpen and describe, while exists stays true because
    // the device is still there.
    ASSERT_TRUE(holder.openNumber(2));
    EXPECT_FALSE(PortMap::canOpen(2)) << "held by another program";
    EXPECT_FALSE(PortMap::describe(2).openable);
    EXPECT_TRUE(PortMap::describe(2).exists);
}
