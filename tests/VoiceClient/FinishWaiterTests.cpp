#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "Support/SerialQueue.h"
#include "VoiceClient/FinishWaiter.h"

using VoiceClient::FinishWaiter;
using namespace std::chrono_literals;

namespace {

using Waiter = FinishWaiter<std::string>;

struct Owner : std::enable_shared_from_this<Owner> {
    void finishOnQueue(const Waiter::Pointer& waiter) { held = waiter; }
    Waiter::Pointer held;
};

} // namespace

TEST(FinishWaiter, GivesTheCallerTheFirstResultAndIgnoresLaterOnes)
{
    Waiter waiter;
    waiter.resume("final text");
    waiter.resume("late text");
    EXPECT_EQ(waiter.wait(), "final text");
    EXPECT_EQ(waiter.wait(), "final text");
}

TEST(FinishWaiter, BlocksTheCallerUntilTheOwnerOnItsQueueResumesIt)
{
    Support::SerialQueue queue("test.finishwaiter");
    auto owner = std::make_shared<Owner>();
    auto waiter = Waiter::post(queue, owner->weak_from_this(), &Owner::finishOnQueue, "owner gone");
    auto result = std::async(std::launch::async, [waiter] { return waiter->wait(); });
    queue.sync([] {});
    ASSERT_EQ(owner->held, waiter);
    EXPECT_EQ(result.wait_for(50ms), std::future_status::timeout);

    queue.async([owner] { owner->held->resume("take text"); });
    EXPECT_EQ(result.get(), "take text");
}

TEST(FinishWaiter, AnOwnerGoneBeforeItsQueueRunsResumesTheCallerWithTheGoneResult)
{
    Support::SerialQueue queue("test.finishwaiter");
    auto owner = std::make_shared<Owner>();
    const std::weak_ptr<Owner> weak = owner;
    owner.reset();
    auto waiter = Waiter::post(queue, weak, &Owner::finishOnQueue, "owner gone");
    EXPECT_EQ(waiter->wait(), "owner gone");
}
