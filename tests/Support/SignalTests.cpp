#include "Support/Signal.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using Support::Signal;
using Support::Subscription;

TEST(Signal, EmitCallsEveryConnectionInConnectionOrderWithTheArguments)
{
    Signal<std::string, int> signal;
    std::vector<std::string> seen;
    auto first
        = signal.connect([&](const std::string& text, int n) { seen.push_back("a:" + text + std::to_string(n)); });
    auto second
        = signal.connect([&](const std::string& text, int n) { seen.push_back("b:" + text + std::to_string(n)); });
    signal.emit("x", 1);
    signal.emit("y", 2);
    EXPECT_EQ(seen, (std::vector<std::string> { "a:x1", "b:x1", "a:y2", "b:y2" }));
}

TEST(Signal, AConnectionEndsWithItsToken)
{
    Signal<int> signal;
    int kept = 0;
    int cancelled = 0;
    int destroyed = 0;
    auto keptToken = signal.connect([&](int) { ++kept; });
    auto cancelledToken = signal.connect([&](int) { ++cancelled; });
    {
        auto scoped = signal.connect([&](int) { ++destroyed; });
        signal.emit(1);
    }
    cancelledToken.cancel();
    signal.emit(2);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(Signal, ACallbackMayEndItsOwnOrAnotherConnectionOrConnectDuringAnEmit)
{
    Signal<> signal;
    std::vector<std::string> seen;
    Subscription self;
    Subscription victim;
    Subscription added;
    self = signal.connect([&] {
        seen.push_back("self");
        self.cancel();
        victim.cancel();
        added = signal.connect([&] { seen.push_back("added"); });
    });
    victim = signal.connect([&] { seen.push_back("victim"); });

    signal.emit();
    EXPECT_EQ(seen, std::vector<std::string> { "self" });
    signal.emit();
    EXPECT_EQ(seen, (std::vector<std::string> { "self", "added" }));
}

TEST(Signal, ANestedEmitIsDeliveredInsideTheOuterOne)
{
    Signal<int> signal;
    std::vector<int> seen;
    auto token = signal.connect([&](int n) {
        seen.push_back(n);
        if (n == 1) {
            signal.emit(2);
        }
        seen.push_back(-n);
    });
    signal.emit(1);
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, -2, -1 }));
}

TEST(Signal, EmitsAndConnectionsFromManyThreadsAreAllDelivered)
{
    Signal<int> signal;
    std::atomic<int> total = 0;
    auto counter = signal.connect([&](int n) { total += n; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                auto churn = signal.connect([](int) {});
                signal.emit(1);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(total, 2000);
}
