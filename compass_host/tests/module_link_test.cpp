// The link over a bare virtual line, where the test writes exactly the bytes
// a module would send and reads exactly what the link sends.

#include "orbisk/module_link.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <numeric>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "orbisk/message_text.h"
#include "platform/clock.h"
#include "platform/port_map.h"
#include "platform/virtual_port.h"
#include "test_home.h"

using namespace orbisk;
using namespace linktest;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPort = 4;

Bytes frame(std::uint8_t id, const Bytes& payload)
{
    Bytes f = {13, 10, '~', id, static_cast<std::uint8_t>(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(static_cast<std::uint8_t>(std::accumulate(f.begin(), f.end(), 0u)));
    return f;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class LinkOnLine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(line.create(kPort)); }

    void write(const Bytes& bytes) { ASSERT_TRUE(line.write(bytes.data(), bytes.size())); }

    // Everything the link sends, until `want` bytes came or the time is up.
    Bytes receiveOnLine(std::size_t want, std::chrono::milliseconds timeout = 2s)
    {
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (got.size() < want && std::chrono::steady_clock::now() < end) {
            line.wait(50ms);
            std::uint8_t buf[256];
            std::size_t n = 0;
            EXPECT_TRUE(line.read(buf, sizeof buf, n));
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }

    int peerBaud()
    {
        platform::LineSettings s;
        EXPECT_TRUE(line.peerSettings(s));
        return s.baud;
    }

    testkit::ScopedTestHome home;
    platform::VirtualPort line;
    RecordingDispatcher dispatcher;
    CModuleLink link{&dispatcher};
};

}  // namespace

TEST_F(LinkOnLine, OpenGivesThePortNumberAndSetsTheLine)
{
    EXPECT_EQ(link.Port(), -1);
    ASSERT_EQ(link.Open(kPort, 38400), kPort);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(link.Port(), kPort);
    EXPECT_TRUE(link.IsReceiving());
    platform::LineSettings s;
    ASSERT_TRUE(line.peerSettings(s));
    EXPECT_EQ(s, (platform::LineSettings{38400, 8, platform::Parity::None, 1}));
}

TEST_F(LinkOnLine, CloseRestoresTheLineSettingsFoundAtOpen)
{
    const int before = peerBaud();
    ASSERT_EQ(link.Open(kPort, 38400), kPort);
    EXPECT_EQ(peerBaud(), 38400);
    link.Close();
    EXPECT_EQ(peerBaud(), before);
    EXPECT_EQ(link.Port(), -1);
    EXPECT_FALSE(link.IsOpen());
    // And a failed open puts them back too.
    EXPECT_EQ(link.Open(kPort, 12345), -1);
    EXPECT_EQ(peerBaud(), before);
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(LinkOnLine, OpenFailuresLeaveThePortClosed)
{
    ::setenv("VANTOR_PORTS", "7=/dev/no-such-nav-module", 1);
    struct Unset {
        ~Unset() { ::unsetenv("VANTOR_PORTS"); }
    } unset;
    for (int port : {0, 9, -1, 7}) {
        EXPECT_EQ(link.Open(port, 9600), -1) << port;
        EXPECT_FALSE(link.IsOpen());
        EXPECT_EQ(link.Port(), -1);
        EXPECT_FALSE(link.LastError().empty());
    }
    // A port another program holds.
    CModuleLink other;
    ASSERT_EQ(other.Open(kPort, 9600), kPort);
    EXPECT_EQ(link.Open(kPort, 9600), -1);
    other.Close();
    EXPECT_EQ(link.Open(kPort, 9600), kPort);
}

TEST_F(LinkOnLine, OpeningAnotherPortReleasesTheFirst)
{
    platform::VirtualPort second;
    ASSERT_TRUE(second.create(kPort + 1));
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    ASSERT_EQ(link.Open(kPort + 1, 9600), kPort + 1);
    CModuleLink other;
    EXPECT_EQ(other.Open(kPort, 9600), kPort);
}

TEST_F(LinkOnLine, SendWritesOneFrameAndReturnsTheClock)
{
    platform::ManualClock clock(5000);
    CModuleLink timed(&dispatcher, clock);
    ASSERT_EQ(timed.Open(kPort, 9600), kPort);
    const Bytes zeros(7, 0);
    EXPECT_EQ(timed.Send(80, zeros), 5000);
    EXPECT_EQ(receiveOnLine(13), frame(80, zeros));

    // Received messages carry the same clock's time of their first byte.
    clock.set(7777);
    write(frame(72, {0, 0}));
    const auto got = awaitId(timed, dispatcher, 72);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->tick, 7777u);
}

TEST_F(LinkOnLine, SendRefusesAClosedPortAndLongPayloadsAndSendsNothing)
{
    const Bytes big(67, 0x55);
    EXPECT_EQ(link.Send(195, {}), -1);
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    EXPECT_EQ(link.Send(1, big), -1);
    EXPECT_EQ(link.Send(1, big.size(), big.data()), -1);
    EXPECT_EQ(link.Send(1, 3, nullptr), -1);
    EXPECT_GE(link.Send(1, Bytes(66, 0x55)), 0);
    EXPECT_GE(link.Send(195, 0, nullptr), 0);
    // Only the two good frames reached the line.
    Bytes expected = frame(1, Bytes(66, 0x55));
    const Bytes version = frame(195, {});
    expected.insert(expected.end(), version.begin(), version.end());
    EXPECT_EQ(receiveOnLine(expected.size() + 1, 300ms), expected);
    link.Close();
    EXPECT_EQ(link.Send(195, {}), -1);
}

TEST_F(LinkOnLine, BothRecognisersSeeEveryByte)
{
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    write(frame(112, {0, 4, 0, 8, 0, 64}));
    const auto orient = awaitId(link, dispatcher, 112);
    ASSERT_TRUE(orient);
    EXPECT_EQ(decodeMessage(*orient)->text, "Roll=5.6  Pitch=11.2  Azimuth=90.0");

    const std::string sentence = "$HCHDT,45.0,T*18";
    write(Bytes(sentence.begin(), sentence.end()) + Bytes{13, 10});
    const auto nmea = awaitId(link, dispatcher, msg::NMEA);
    ASSERT_TRUE(nmea);
    EXPECT_EQ(std::string(nmea->bytes().begin(), nmea->bytes().end()), sentence);
}

// The mailbox holds one message: a second one that the window does not make
// room for within the grace is lost, and the mailbox says so.
TEST_F(LinkOnLine, SecondFrameBeforeTheFirstIsTakenIsLostAndMarked)
{
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    Bytes two = frame(72, {1, 0});
    const Bytes second = frame(73, {1, 0, 2, 0, 3, 0});
    two.insert(two.end(), second.begin(), second.end());
    write(two);
    ASSERT_TRUE(testkit::waitUntil([&] { return link.DroppedMessages() == 1; }));
    EXPECT_EQ(dispatcher.posted(), 1);
    ModuleMessage m;
    ASSERT_TRUE(link.Take(m));
    EXPECT_EQ(m.id, 72);
    EXPECT_TRUE(link.TakeOverrun());
    EXPECT_FALSE(link.TakeOverrun());
    EXPECT_FALSE(link.Take(m));

    // Taken in time, the next one comes through with a notice of its own.
    write(frame(71, {2}));
    const auto next = awaitId(link, dispatcher, 71);
    ASSERT_TRUE(next);
    EXPECT_EQ(dispatcher.posted(), 2);
    EXPECT_FALSE(link.TakeOverrun());
}

// Messages that complete in the same read (a frame and a sentence sent back
// to back) all reach a window that takes each one when told, however many.
TEST_F(LinkOnLine, BackToBackMessagesWaitForTheWindowWithinTheGrace)
{
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    const std::string sentence = "$HCHDT,30.0,T*1A";
    Bytes all;
    for (int i = 0; i < 10; ++i)
        all = all + frame(112, {1, 0, 2, 0, static_cast<std::uint8_t>(i), 0}) + Bytes(sentence.begin(), sentence.end());
    write(all);
    int orientations = 0, sentences = 0;
    takeUntil(link, dispatcher, [&](const ModuleMessage& m) {
        orientations += m.id == 112;
        sentences += m.id == msg::NMEA;
        return orientations + sentences == 20;
    });
    EXPECT_EQ(orientations, 10);
    EXPECT_EQ(sentences, 10);
    EXPECT_EQ(link.DroppedMessages(), 0u);
    EXPECT_EQ(link.DeliveredMessages(), 20u);
    EXPECT_FALSE(link.TakeOverrun());
}

// A window that does not take its messages costs the thread one grace; it
// then drops what comes at once, and Close does not wait for the window.
TEST_F(LinkOnLine, AWindowThatFallsBehindLosesMessagesAndIsNotWaitedForAgain)
{
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    link.SetMailboxGrace(200ms);
    Bytes many;
    for (int i = 0; i < 30; ++i)
        many = many + frame(73, {static_cast<std::uint8_t>(i), 0, 0, 0, 0, 0});
    const auto start = std::chrono::steady_clock::now();
    write(many);
    ASSERT_TRUE(testkit::waitUntil([&] { return link.DroppedMessages() == 29; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    ModuleMessage m;
    ASSERT_TRUE(link.Take(m));
    EXPECT_EQ(m.payload[0], 0);
    EXPECT_TRUE(link.TakeOverrun());

    // Full again and a message waiting for room: Close ends the wait.
    link.SetMailboxGrace(60s);
    write(frame(73, Bytes(6, 1)) + frame(73, Bytes(6, 2)));
    ASSERT_TRUE(testkit::waitUntil([&] { return link.DeliveredMessages() == 2; }));
    const auto closing = std::chrono::steady_clock::now();
    link.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 1s);
}

TEST_F(LinkOnLine, WhatCameWhileClosedIsNotDelivered)
{
    write(frame(72, {9, 9}));
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    write(frame(71, {1}));
    const auto taken = takeUntil(link, dispatcher, [](const ModuleMessage& m) { return m.id == 71; });
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].id, 71);
}

TEST_F(LinkOnLine, CloseEndsTheReceiveThreadPromptly)
{
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(link.Open(kPort, 9600), kPort);
        write(frame(72, {0, 0}));
        const auto start = std::chrono::steady_clock::now();
        link.Close();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, 1000ms);
        EXPECT_FALSE(link.IsReceiving());
    }
    EXPECT_EQ(dispatcher.lineLost(), 0);
}

TEST_F(LinkOnLine, PulledCableEndsTheReceiveThread)
{
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    line.hangUp();
    EXPECT_TRUE(testkit::waitUntil([&] { return !link.IsReceiving(); }));
    EXPECT_TRUE(link.IsOpen());
    // The host is told once, so it can close the port and say so.
    EXPECT_TRUE(testkit::waitUntil([&] { return dispatcher.lineLost() == 1; }));
    link.Close();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(dispatcher.lineLost(), 1);
}
