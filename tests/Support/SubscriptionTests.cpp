#include "Support/Subscription.h"

#include <atomic>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

#include "Support/Signal.h"

using Support::Signal;
using Support::Subscription;

TEST(Subscription, EndsOnceWhenCancelledOrDestroyed)
{
    int ended = 0;
    {
        Subscription token([&] { ++ended; });
        EXPECT_TRUE(token.isActive());
        token.cancel();
        token.cancel();
        EXPECT_FALSE(token.isActive());
        EXPECT_EQ(ended, 1);
    }
    EXPECT_EQ(ended, 1);
    {
        Subscription token([&] { ++ended; });
    }
    EXPECT_EQ(ended, 2);
}

TEST(Subscription, MovingHandsOverTheRegistrationAndReassigningEndsTheOldOne)
{
    int firstEnded = 0;
    int secondEnded = 0;
    Subscription first([&] { ++firstEnded; });
    Subscription moved(std::move(first));
    EXPECT_FALSE(first.isActive());
    EXPECT_TRUE(moved.isActive());
    first.cancel();
    EXPECT_EQ(firstEnded, 0);

    moved = Subscription([&] { ++secondEnded; });
    EXPECT_EQ(firstEnded, 1);
    EXPECT_EQ(secondEnded, 0);
    moved = Subscription();
    EXPECT_EQ(secondEnded, 1);
}

TEST(Subscription, CancelFromAnotherThreadReturnsOnlyOnceTheRunningCallbackHasReturned)
{
    Signal<int> signal;
    std::atomic<bool> running = false;
    std::latch entered(1);
    std::latch aboutToCancel(1);
    std::latch proceed(1);
    Subscription token = signal.connect([&](int) {
        running = true;
        entered.count_down();
        proceed.wait();
        running = false;
    });

    std::thread emitter([&] { signal.emit(1); });
    entered.wait();
    std::atomic<bool> runningWhenCancelReturned = true;
    std::thread canceller([&] {
        aboutToCancel.count_down();
        token.cancel();
        runningWhenCancelReturned = running.load();
    });
    aboutToCancel.wait();
    proceed.count_down();
    canceller.join();
    emitter.join();
    EXPECT_FALSE(runningWhenCancelReturned);
}

TEST(Subscription, MayOutliveWhatItSubscribedTo)
{
    int calls = 0;
    Subscription token;
    {
        Signal<> signal;
        token = signal.connect([&] { ++calls; });
        signal.emit();
    }
    token.cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(token.isActive());
}
