#include "Support/Observable.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using Support::NotifyPolicy;
using Support::Observable;
using Support::Subscription;

TEST(Observable, ANewSubscriberReceivesTheCurrentValueBeforeSubscribeReturns)
{
    Observable<std::string> name("Zib");
    name.set("Zibbo");
    std::vector<std::string> seen;
    auto token = name.subscribe([&](const std::string& value) { seen.push_back(value); });
    EXPECT_EQ(seen, std::vector<std::string> { "Zibbo" });
    name.set("Boo");
    EXPECT_EQ(seen, (std::vector<std::string> { "Zibbo", "Boo" }));
    EXPECT_EQ(name.value(), "Boo");
}

TEST(Observable, NotifiesAnUnchangedValueOnlyUnderTheAlwaysPolicy)
{
    struct Case {
        NotifyPolicy policy;
        std::vector<int> expected;
    };
    for (const auto& [policy, expected] :
        { Case { NotifyPolicy::whenChanged, { 0, 1, 2 } }, Case { NotifyPolicy::always, { 0, 1, 1, 2, 2 } } }) {
        Observable<int> level(0, policy);
        std::vector<int> seen;
        auto token = level.subscribe([&](const int& value) { seen.push_back(value); });
        for (int value : { 1, 1, 2, 2 }) {
            level.set(value);
        }
        EXPECT_EQ(seen, expected) << "policy " << static_cast<int>(policy);
    }
}

TEST(Observable, ASubscriptionEndsWithItsToken)
{
    Observable<int> level(0);
    int destroyedCalls = 0;
    int cancelledCalls = 0;
    auto cancelled = level.subscribe([&](const int&) { ++cancelledCalls; });
    {
        auto scoped = level.subscribe([&](const int&) { ++destroyedCalls; });
    }
    cancelled.cancel();
    level.set(1);
    EXPECT_EQ(destroyedCalls, 1);
    EXPECT_EQ(cancelledCalls, 1);
}

TEST(Observable, ASetInsideACallbackIsDeliveredToEverySubscriberAfterTheCurrentOne)
{
    // Delivering the inner set at once would show the later subscriber 2 and then 1, leaving it
    // with a stale value.
    Observable<int> level(0);
    auto bumper = level.subscribe([&](const int& value) {
        if (value == 1) {
            level.set(2);
        }
    });
    std::vector<int> seen;
    auto recorder = level.subscribe([&](const int& value) { seen.push_back(value); });
    level.set(1);
    EXPECT_EQ(seen, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(level.value(), 2);
}

TEST(Observable, ACallbackMaySubscribeOrEndSubscriptionsWithoutDeadlock)
{
    Observable<int> level(0);
    std::vector<std::string> seen;
    Subscription self;
    Subscription other;
    Subscription late;
    self = level.subscribe([&](const int& value) {
        if (value != 1) {
            return;
        }
        seen.push_back("self " + std::to_string(value));
        self.cancel();
        other.cancel();
        late = level.subscribe([&](const int& current) { seen.push_back("late " + std::to_string(current)); });
    });
    other = level.subscribe([&](const int& value) { seen.push_back("other " + std::to_string(value)); });
    level.set(1);
    level.set(2);
    EXPECT_EQ(seen, (std::vector<std::string> { "other 0", "self 1", "late 1", "late 2" }));
}

TEST(Observable, SubscribersEndOnTheLatestValueWhenManyThreadsSet)
{
    Observable<int> counter(0);
    std::vector<int> seen;
    auto token = counter.subscribe([&](const int& value) { seen.push_back(value); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&counter, t] {
            for (int i = 1; i <= 250; ++i) {
                counter.set(t * 1000 + i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Every set changed the value, so each was reported once, and the last report is the value.
    ASSERT_EQ(seen.size(), 1001u);
    EXPECT_EQ(seen.back(), counter.value());
}
