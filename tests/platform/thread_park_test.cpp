// A parked thread sleeps until it is unparked, an unpark that comes
// before the sleep is not lost, and neither side waits for ever.
#include "platform/thread_park.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(ThreadPark, AnUnparkBeforeTheCommitMakesItReturnAtOnce)
{
    thread_parker p;
    park_prepare(p);
    unpark(p);
    park_commit(p);   // would sleep for ever if the unpark were lost
    EXPECT_EQ(p.state.load(), uint32_t(park_awake));
}

TEST(ThreadPark, TwoThreadsHandATokenBackAndForth)
{
    // Each side sleeps until the token is its own; the other gives it and
    // unparks. Every order of prepare, check, commit and unpark comes up
    // over the rounds; a lost wake-up hangs the test (and CTest's timeout
    // fails it).
    const int rounds = 20000;
    thread_parker parkers[2];
    std::atomic<int> token{0};
    auto side = [&](int me) {
        for (int i = 0; i < rounds; ++i) {
            while (token.load() != me) {
                park_prepare(parkers[me]);
                if (token.load() == me) {
                    park_cancel(parkers[me]);
                    break;
                }
                park_commit(parkers[me]);
            }
            token.store(1 - me);
            unpark(parkers[1 - me]);
        }
    };
    std::thread other(side, 1);
    side(0);
    other.join();
    EXPECT_EQ(token.load(), 0);
}

} // namespace
