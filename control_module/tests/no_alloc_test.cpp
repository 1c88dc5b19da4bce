// The I/O thread handles sentences without allocating: every operator new
// of this test program counts on its own thread, and the host's dispatcher
// (called on the I/O thread) reads the I/O thread's count at each post.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "io_fixture.h"

namespace {
thread_local long t_allocations = 0;
}

void* operator new(std::size_t size)
{
    ++t_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace tarsel;
using namespace tarsel::test;

namespace {

class CountingDispatcher : public IDispatcher {
public:
    void post(INotifyTarget*, int) noexcept override { counts[posts++ % kMax] = t_allocations; }
    void retract(INotifyTarget*) noexcept override {}
    static constexpr int kMax = 1024;
    long counts[kMax] = {};
    std::atomic<int> posts{0};
};

}  // namespace

TEST_F(IoTest, SentencesAreHandledWithoutAllocating)
{
    ScriptedPeer peer(line);
    CountingDispatcher counting;
    CompassIoOptions o;
    o.commPort = kPort;
    o.commBaud = 9600;
    o.dispatcher = &counting;
    o.notifyTarget = &host;
    CCompassIo io(o);
    ASSERT_EQ(io.threadState(), THREAD_IDLE);

    std::string burst;
    for (int i = 0; i < 50; ++i)
        burst += framed("$PKVXHPR," + std::to_string(i) + ".5,N,-1.2,N,0.5,N") +
                 framed("$PKVXCCD,1,2,3,4,5,6," + std::to_string(i)) + framed("$HCHDG,1.0,0.0,E,5.5,W") +
                 framed("$HCXDR,A,1.5,D,PITCH,A,-2.5,D,ROLL,G,7,,MAGX") + framed("$PKVXRCD,1,2,3,4,5,6,7,8,9,10") +
                 "123.4\r" + framed("$HCHDT,1.0,T");
    peer.send(burst);
    ASSERT_TRUE(testkit::waitUntil([&] { return counting.posts.load() == 350; }));
    // The first posts may still see the log's first growth; after that, none.
    EXPECT_EQ(counting.counts[349] - counting.counts[20], 0) << "allocations on the I/O thread while parsing";
}
