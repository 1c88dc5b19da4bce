/*
 * Tests SerialPort against a VirtualPort pseudo-terminal that stands in for the device. The
 * SerialPair fixture creates the line as port 3 and opens the program's side by number, so PortMap
 * resolves 3 to the line. Tests cover raw transfer in both directions, waiting with timeouts and
 * an event, purging, line settings that reach the peer and are restored on close, exclusive open,
 * hang-up, errors on a closed port, and reading on one thread while writing on another. Standalone
 * tests check how open failures are classified and that the virtual line drops bytes when nobody
 * reads.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "platform/port_map.h"
#include "platform/virtual_port.h"
#include "test_home.h"

using namespace std::chrono_literals;
using namespace platform;

namespace {

// A program's port opened on a simulator's virtual line.
class SerialPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The line must be created first: it registers number 3, which openNumber then resolves to
        // this line.
        ASSERT_TRUE(line.create(3)) << "virtual port";
        ASSERT_TRUE(port.openNumber(3));
        // Gives every test a known 9600 8N1 starting point.
        ASSERT_TRUE(port.configure({9600, 8, Parity::None, 1}));
    }

    // Everything the port receives within `timeout`, waiting on the port rather than sleeping.
    std::string receiveOnPort(std::size_t want, std::chrono::milliseconds timeout = 2s)
    {
        // read returns at once with n = 0 when nothing is held, so the loop ends when want bytes
        // have arrived or the deadline passes. A short result shows in the caller's EXPECT_EQ as
        // exactly what arrived.
        std::string got;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (got.size() < want && std::chrono::steady_clock::now() < end) {
            port.wait(100ms);
            char buf[256];
            std::size_t n = 0;
            EXPECT_TRUE(port.read(buf, sizeof buf, n));
            got.append(buf, n);
        }
        return got;
    }

    // The same loop, run from the simulator's side of the line.
    std::string receiveOnLine(std::size_t want, std::chrono::milliseconds timeout = 2s)
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (got.size() < want && std::chrono::steady_clock::now() < end) {
            line.wait(100ms);
            char buf[256];
            std::size_t n = 0;
            EXPECT_TRUE(line.read(buf, sizeof buf, n));
            got.append(buf, n);
        }
        return got;
    }

    // Members are destroyed in reverse order, so the port closes before the line goes away and the
    // home is removed last.
    testkit::ScopedTestHome home;
    VirtualPort line;
    SerialPort port;
};

}  // namespace

TEST_F(SerialPair, BytesTravelBothWaysUnchanged)
{
    // Raw mode: CR, LF, XON/XOFF, DEL and high bytes pass untouched.
    const std::string toDevice = std::string("#X?*5C\r\n\x11\x13\x7f\xff", 12);
    std::size_t written = 0;
    ASSERT_TRUE(port.write(toDevice.data(), toDevice.size(), written));
    EXPECT_EQ(written, toDevice.size());
    EXPECT_EQ(receiveOnLine(toDevice.size()), toDevice);

    // The explicit length of 23 is needed because the text contains a NUL byte; without it the
    // string would end there.
    const std::string fromDevice = std::string("$HCHDG,123.4,,,,*62\r\n\x00\x03", 23);
    ASSERT_TRUE(line.write(fromDevice));
    EXPECT_EQ(receiveOnPort(fromDevice.size()), fromDevice);
}

TEST_F(SerialPair, BytesWaitingAndPurge)
{
    ASSERT_TRUE(line.write("12345"));
    // The bytes may arrive in pieces, so the count is polled until all 5 are held, not read once.
    ASSERT_TRUE(port.wait(2s).readable);
    std::size_t waiting = 0;
    ASSERT_TRUE(testkit::waitUntil([&] { return port.bytesWaiting(waiting) && waiting == 5; }));

    ASSERT_TRUE(port.purge(PurgeWhat::Receive));
    ASSERT_TRUE(port.bytesWaiting(waiting));
    EXPECT_EQ(waiting, 0u);
    char buf[8];
    // n starts at 99 so the test proves that read sets it to 0.
    std::size_t n = 99;
    ASSERT_TRUE(port.read(buf, sizeof buf, n));
    EXPECT_EQ(n, 0u) << "a read with nothing held returns at once with nothing";

    // Purging the transmit side, or both sides, succeeds even when nothing is queued.
    EXPECT_TRUE(port.purge(PurgeWhat::Transmit));
    EXPECT_TRUE(port.purge(PurgeWhat::Both));
}

TEST_F(SerialPair, WaitTimesOutWakesOnDataAndOnEvent)
{
    const auto t0 = std::chrono::steady_clock::now();
    WaitResult r = port.wait(50ms);
    EXPECT_TRUE(r.timedOut());
    // The 1 ms below the requested 50 ms allows for clock granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 49ms);

    AutoResetEvent request;
    // The event may be set before or after the wait starts. It stays set until consumed, so the
    // wait reports signalled either way.
    std::thread signaller([&] { request.set(); });
    r = port.wait(5s, &request);
    signaller.join();
    EXPECT_TRUE(r.signalled);
    EXPECT_FALSE(r.readable);
    EXPECT_FALSE(request.tryWait()) << "the wait consumed the event";

    // With only data pending, the wait reports readable and not signalled.
    ASSERT_TRUE(line.write("x"));
    r = port.wait(5s, &request);
    EXPECT_TRUE(r.readable);
    EXPECT_FALSE(r.signalled);
}

TEST_F(SerialPair, ModemLinesBreakAndErrorsAreAcceptedOnALineWithout)
{
    // A pseudo-terminal has no modem lines, no break and no error counters.
    EXPECT_TRUE(port.setDtr(true));
    EXPECT_TRUE(port.setRts(false));
    // The line has no real break, but breakHeld still reports what was last set.
    EXPECT_TRUE(port.setBreak(true));
    EXPECT_TRUE(port.breakHeld());
    EXPECT_TRUE(port.setBreak(false));
    EXPECT_FALSE(port.breakHeld());
    LineErrors errors;
    EXPECT_TRUE(port.lineErrors(errors));
    EXPECT_FALSE(errors.any());
}

TEST_F(SerialPair, LineSettingsReachTheOtherSideAndAreRestoredOnClose)
{
    // peerSettings reads the pseudo-terminal's settings from the simulator's side, so each rate is
    // checked where the device would see it.
    for (int baud : {1200, 2400, 4800, 9600, 19200, 38400}) {
        ASSERT_TRUE(port.configure({baud, 8, Parity::None, 1})) << baud;
        LineSettings seen;
        ASSERT_TRUE(line.peerSettings(seen));
        EXPECT_EQ(seen, (LineSettings{baud, 8, Parity::None, 1})) << baud;
    }
    // A pseudo-terminal always carries 8 data bits without parity; stop bits do travel.
    ASSERT_TRUE(port.configure({4800, 8, Parity::None, 2}));
    LineSettings seen;
    ASSERT_TRUE(line.peerSettings(seen));
    EXPECT_EQ(seen, (LineSettings{4800, 8, Parity::None, 2}));

    // Close restores the settings found at open, and those read as 9600 baud and 8 data bits.
    port.close();
    ASSERT_TRUE(line.peerSettings(seen));
    EXPECT_EQ(seen.baud, 9600) << "close puts back what open found";
    EXPECT_EQ(seen.dataBits, 8);
}

TEST_F(SerialPair, RejectsRatesTheLayerCannotSet)
{
    // A non-standard rate and 9 data bits are refused as invalid rather than rounded or cut down.
    EXPECT_EQ(port.configure({12345, 8, Parity::None, 1}).code(), ErrorCode::InvalidArgument);
    EXPECT_EQ(port.configure({9600, 9, Parity::None, 1}).code(), ErrorCode::InvalidArgument);
}

TEST_F(SerialPair, SecondOpenIsBusyUntilTheFirstCloses)
{
    SerialPort second;
    // Opens are exclusive: the second open reports DeviceBusy and succeeds once the first port has
    // closed.
    Status st = second.openNumber(3);
    EXPECT_EQ(st.code(), ErrorCode::DeviceBusy) << st.message();
    port.close();
    EXPECT_TRUE(second.openNumber(3));
}

TEST_F(SerialPair, HangUpIsReportedNotSpun)
{
    line.hangUp();
    // The wait reports hangUp rather than readable, so a caller's wait-then-read loop stops
    // instead of spinning on zero-byte reads.
    const WaitResult r = port.wait(2s);
    EXPECT_TRUE(r.hangUp);
    char buf[8];
    std::size_t n = 0;
    EXPECT_EQ(port.read(buf, sizeof buf, n).code(), ErrorCode::Disconnected);
    std::size_t written = 0;
    EXPECT_FALSE(port.write("x", 1, written));
}

TEST_F(SerialPair, OperationsOnAClosedPortAreCallerErrors)
{
    port.close();
    std::size_t n = 0;
    char buf[4];
    EXPECT_EQ(port.read(buf, 4, n).code(), ErrorCode::InvalidArgument);
    EXPECT_EQ(port.write("a", 1, n).code(), ErrorCode::InvalidArgument);
    EXPECT_EQ(port.purge(PurgeWhat::Both).code(), ErrorCode::InvalidArgument);
    EXPECT_EQ(port.setBreak(true).code(), ErrorCode::InvalidArgument);
    // Waiting on a closed port returns hangUp at once, so loops waiting on it end.
    EXPECT_TRUE(port.wait(10ms).hangUp);
}

TEST_F(SerialPair, OneThreadReadsWhileAnotherWrites)
{
    // The line echoes whatever reaches it; a reader thread collects the
    // echo from the port while this thread keeps writing to it.
    std::string sent;
    // Because 7 and 256 have no common factor, i*7 runs through every byte value, and 4000 bytes
    // cover each one.
    for (int i = 0; i < 4000; ++i)
        sent.push_back(static_cast<char>(i * 7));
    std::atomic<bool> done{false};
    std::thread echo([&] {
        while (!done) {
            // The short wait lets the echo thread see done soon after it is set.
            line.wait(20ms);
            char buf[256];
            std::size_t n = 0;
            if (line.read(buf, sizeof buf, n) && n > 0)
                line.write(buf, n);
        }
    });
    std::string echoed;
    std::thread reader([&] {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (echoed.size() < sent.size() && std::chrono::steady_clock::now() < end) {
            port.wait(100ms);
            char buf[256];
            std::size_t n = 0;
            // Stops on a read error instead of spinning until the 5 s deadline.
            if (!port.read(buf, sizeof buf, n))
                break;
            echoed.append(buf, n);
        }
    });
    // Less than the line buffers in each direction, so the echo never drops.
    for (std::size_t at = 0; at < sent.size(); at += 100) {
        std::size_t written = 0;
        EXPECT_TRUE(port.write(sent.data() + at, 100, written));
    }
    // The reader is joined before done is set, so the echo keeps running until everything is back
    // or the deadline passes.
    reader.join();
    done = true;
    echo.join();
    EXPECT_EQ(echoed, sent);
}

TEST(SerialPortOpen, NoSuchDevice)
{
    SerialPort port;
    // A missing device is reported as NoSuchDevice, with the path in the message, and leaves the
    // port closed.
    const Status st = port.open("/dev/ttyNOSUCHDEVICE99");
    EXPECT_EQ(st.code(), ErrorCode::NoSuchDevice);
    EXPECT_NE(st.message().find("/dev/ttyNOSUCHDEVICE99"), std::string::npos);
    EXPECT_FALSE(port.isOpen());
}

TEST(SerialPortOpen, NotASerialDevice)
{
    testkit::ScopedTestHome home;
    const auto file = home.root() / "plain.txt";
    std::ofstream(file) << "x";
    SerialPort port;
    // The same object is reused because a failed open leaves it closed. A regular file and
    // /dev/null both open but are classified as not serial.
    for (const std::string& path : {file.string(), std::string("/dev/null")}) {
        const Status st = port.open(path);
        EXPECT_EQ(st.code(), ErrorCode::NotSerialDevice) << path << ": " << st.message();
    }
}

TEST(SerialPortOpen, PermissionDeniedSaysWhatToDo)
{
    testkit::ScopedTestHome home;
    VirtualPort line;
    ASSERT_TRUE(line.create());
    // Mode 0: not even the owner may open it, unless privileged.
    ASSERT_EQ(::chmod(line.devicePath().c_str(), 0), 0);

    // Open as an unprivileged user in a child process (root opens anything).
    int pipeFds[2];
    // The child reports its result through this pipe.
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        SerialPort port;
        const Status st = port.open(line.devicePath());
        // Sends the error code, a '|' and the message so the parent can split them.
        const std::string msg = std::to_string(static_cast<int>(st.code())) + "|" + st.message();
        [[maybe_unused]] auto w = ::write(pipeFds[1], msg.data(), msg.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string msg;
    char buf[512];
    ssize_t n;
    // Reads until end of file. That comes once the child exits, because the parent has already
    // closed its own write end.
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
        msg.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child could not drop privileges";
    const auto bar = msg.find('|');
    ASSERT_NE(bar, std::string::npos) << msg;
    EXPECT_EQ(std::stoi(msg.substr(0, bar)), static_cast<int>(ErrorCode::PermissionDenied)) << msg;
    // A permission failure must tell the user how to get access: the message mentions the group
    // and usermod.
    EXPECT_NE(msg.find("group"), std::string::npos) << msg;
    EXPECT_NE(msg.find("usermod"), std::string::npos) << msg;
}

TEST(VirtualPortLine, WritesWithNobodyReadingAreDroppedNotBlocked)
{
    testkit::ScopedTestHome home;
    VirtualPort line;
    ASSERT_TRUE(line.create());
    const std::string chunk(1024, 'x');
    // 200 writes of 1 KiB with no reader. Each must succeed at once, and the bytes past what the
    // line holds are counted as dropped.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(line.write(chunk));
    EXPECT_GT(line.droppedBytes(), 0u);
}
