#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "Support/AsyncFlow.h"
#include "Support/CurrentError.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

struct FlowOwner {
    std::vector<std::string> seen;
    Support::Generation lookups;
    void note(const std::string& text) { seen.push_back(text); }
    void noteTwice(const std::string& text, int times)
    {
        for (int i = 0; i < times; ++i) {
            seen.push_back(text);
        }
    }
};

struct AsyncFlowFixture : ::testing::Test {
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    Support::AsyncFlow flow { std::make_shared<Support::InlineExecutor>(), mainQueue };
    std::shared_ptr<FlowOwner> owner = std::make_shared<FlowOwner>();
};

} // namespace

TEST_F(AsyncFlowFixture, WeaklyCallsTheMemberWhileTheOwnerLivesAndNothingAfter)
{
    auto callback = Support::weakly(owner, &FlowOwner::noteTwice);
    callback(std::string("a"), 2);
    EXPECT_EQ(owner->seen, (std::vector<std::string> { "a", "a" }));
    std::weak_ptr<FlowOwner> gone = owner;
    owner.reset();
    callback(std::string("b"), 1);
    EXPECT_TRUE(gone.expired());
}

TEST_F(AsyncFlowFixture, WeaklyFromAWeakOwnerCallsALambdaWithTheOwnerAndTheArguments)
{
    int calls = 0;
    auto callback = Support::weakly(
        std::weak_ptr<FlowOwner>(owner), [&calls, suffix = std::string("!")](FlowOwner& self, const std::string& text) {
            ++calls;
            self.note(text + suffix);
        });
    callback(std::string("a"));
    EXPECT_EQ(owner->seen, (std::vector<std::string> { "a!" }));
    owner.reset();
    callback(std::string("b"));
    EXPECT_EQ(calls, 1);
}

TEST_F(AsyncFlowFixture, OnMainQueueRunsTheCallbackWithItsArgumentsOnlyWhenTheQueueDrains)
{
    auto report = Support::onMainQueue(mainQueue, Support::weakly(owner, &FlowOwner::noteTwice));
    std::string text = "late";
    report(text, 2);
    text = "changed after the report";
    EXPECT_TRUE(owner->seen.empty());
    EXPECT_EQ(mainQueue->drain(), 1u);
    EXPECT_EQ(owner->seen, (std::vector<std::string> { "late", "late" }));

    report(std::string("gone"), 1);
    owner.reset();
    EXPECT_EQ(mainQueue->drain(), 1u);
}

TEST_F(AsyncFlowFixture, OnMainQueueMovesATemporaryArgumentAndCopiesAKeptOne)
{
    std::vector<const int*> buffers;
    std::vector<std::vector<int>> landed;
    auto report = Support::onMainQueue(
        mainQueue, Support::weakly(owner, [&buffers, &landed](FlowOwner&, std::vector<int> rows) {
            buffers.push_back(rows.data());
            landed.push_back(std::move(rows));
        }));
    std::vector<int> handed(1000, 7);
    const int* handedBuffer = handed.data();
    report(std::move(handed));
    std::vector<int> kept(1000, 8);
    report(kept);
    EXPECT_EQ(kept, std::vector<int>(1000, 8)) << "a kept argument is left to its caller";
    kept.assign(3, 9);
    EXPECT_EQ(mainQueue->drain(), 2u);
    ASSERT_EQ(landed.size(), 2u);
    EXPECT_EQ(buffers[0], handedBuffer) << "a temporary's rows reach the callback without a copy";
    EXPECT_EQ(landed[0], std::vector<int>(1000, 7));
    EXPECT_EQ(landed[1], std::vector<int>(1000, 8)) << "the copy is taken when the report is made";
}

TEST_F(AsyncFlowFixture, RunKeepsTheOwnerUntilTheResultLandsOnTheMainQueue)
{
    std::optional<int> got;
    std::weak_ptr<FlowOwner> watched = owner;
    flow.run(
        std::move(owner), [](std::stop_token) { return 7; }, [&got](int value) { got = value; });
    EXPECT_FALSE(got);
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(mainQueue->drain(), 1u);
    EXPECT_EQ(got, 7);
    EXPECT_TRUE(watched.expired());
}

TEST_F(AsyncFlowFixture, RunWeaklyDropsTheResultOfAGoneOwner)
{
    flow.runWeakly(
        owner, [](std::stop_token) { return std::string("kept"); },
        [](FlowOwner& self, std::string text) { self.note(text); });
    flow.runWeakly(
        owner, [](std::stop_token) {}, [](FlowOwner& self) { self.note("done"); });
    mainQueue->drain();
    EXPECT_EQ(owner->seen, (std::vector<std::string> { "kept", "done" }));

    bool ran = false;
    flow.runWeakly(
        owner, [](std::stop_token) { return 1; }, [&ran](FlowOwner&, int) { ran = true; });
    owner.reset();
    mainQueue->drain();
    EXPECT_FALSE(ran);
}

TEST_F(AsyncFlowFixture, RunLatestDropsAResultWhoseGenerationMovedOn)
{
    for (const char* text : { "first", "second", "third" }) {
        flow.runLatest(
            owner, &FlowOwner::lookups, [text](std::stop_token) { return std::string(text); },
            [](FlowOwner& self, std::string result) { self.note(result); });
    }
    mainQueue->drain();
    EXPECT_EQ(owner->seen, std::vector<std::string> { "third" });
}

namespace {

// A view model that is not shared: it holds a token, as a QObject does.
struct TokenOwner {
    Support::OwnerToken token;
    std::vector<std::string> seen;
};

} // namespace

TEST_F(AsyncFlowFixture, AttemptCarriesTheResultOrTheFailureBackOnlyWhileTheTokenLives)
{
    auto model = std::make_unique<TokenOwner>();
    const auto note = [&model](const std::string& text) { model->seen.push_back(text); };
    flow.attempt(
        model->token, [](std::stop_token) { return std::string("read"); },
        [note](std::string text) { note("value " + text); },
        [note](const std::exception& error) { note(std::string("failed ") + error.what()); });
    flow.attempt(
        model->token, [](std::stop_token) -> int { throw std::runtime_error("disk full"); },
        [note](int) { note("no value"); },
        [note](const std::exception& error) { note(std::string("failed ") + error.what()); });
    flow.attempt(
        model->token, [](std::stop_token) { throw 42; }, [note] { note("no value"); },
        [note](const std::exception& error) { note(std::string("failed ") + error.what()); });
    flow.attempt(
        model->token, [](std::stop_token) {}, [note] { note("done"); },
        [note](const std::exception&) { note("no failure"); });
    EXPECT_TRUE(model->seen.empty()) << "nothing lands before the main queue turns";
    EXPECT_EQ(mainQueue->drain(), 4u);
    EXPECT_EQ(model->seen,
        (std::vector<std::string> { "value read", "failed disk full", "failed unknown error", "done" }));

    bool landed = false;
    flow.attempt(
        model->token, [](std::stop_token) { return 1; }, [&landed](int) { landed = true; },
        [&landed](const std::exception&) { landed = true; });
    flow.attempt(
        model->token, [](std::stop_token) -> int { throw std::runtime_error("late"); },
        [&landed](int) { landed = true; }, [&landed](const std::exception&) { landed = true; });
    model.reset();
    EXPECT_EQ(mainQueue->drain(), 2u);
    EXPECT_FALSE(landed) << "a gone owner hears of neither result nor failure";
}

TEST_F(AsyncFlowFixture, AttemptWithASharedOwnerHandsItToTheContinuationsAndNeverKeepsItAlive)
{
    flow.attempt(
        owner, [](std::stop_token) { return std::string("kept"); },
        [](FlowOwner& self, std::string text) { self.note(text); },
        [](FlowOwner& self, const std::exception& error) { self.note(error.what()); });
    flow.attempt(
        owner, [](std::stop_token) { throw std::runtime_error("refused"); }, [](FlowOwner& self) { self.note("ok"); },
        [](FlowOwner& self, const std::exception& error) { self.note(error.what()); });
    mainQueue->drain();
    EXPECT_EQ(owner->seen, (std::vector<std::string> { "kept", "refused" }));

    std::weak_ptr<FlowOwner> watched = owner;
    bool landed = false;
    flow.attempt(
        owner, [](std::stop_token) { return 1; }, [&landed](FlowOwner&, int) { landed = true; },
        [&landed](FlowOwner&, const std::exception&) { landed = true; });
    owner.reset();
    EXPECT_TRUE(watched.expired()) << "the pending work holds the owner only weakly";
    mainQueue->drain();
    EXPECT_FALSE(landed);
}

namespace {

struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
    int code = 409;
};

} // namespace

TEST(AsyncFlowOutcome, AttemptKeepsTheCallsValueOrWhatItThrewAsThrown)
{
    auto counted = Support::attempt([] { return std::make_unique<int>(5); });
    ASSERT_TRUE(counted.ok());
    ASSERT_TRUE(counted.value && *counted.value);
    EXPECT_EQ(**counted.value, 5) << "a move-only value is kept";

    int calls = 0;
    auto done = Support::attempt([&calls] { ++calls; });
    static_assert(std::is_same_v<decltype(done), Support::Outcome<Support::Done>>);
    EXPECT_TRUE(done.ok());
    EXPECT_TRUE(done.value.has_value());
    EXPECT_EQ(calls, 1);

    auto refused = Support::attempt([]() -> std::string { throw Refusal("taken"); });
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.value.has_value());
    bool caughtRefusal = false;
    try {
        std::rethrow_exception(refused.error);
    } catch (const Refusal& error) {
        caughtRefusal = true;
        EXPECT_STREQ(error.what(), "taken");
        EXPECT_EQ(error.code, 409);
    }
    EXPECT_TRUE(caughtRefusal) << "the error keeps its own type";

    auto odd = Support::attempt([] { throw 42; });
    ASSERT_FALSE(odd.ok());
    EXPECT_FALSE(odd.value.has_value());
    std::optional<int> caught;
    try {
        std::rethrow_exception(odd.error);
    } catch (int thrown) {
        caught = thrown;
    }
    EXPECT_EQ(caught, 42) << "what is not a std::exception is kept as well";
}

TEST_F(AsyncFlowFixture, OutcomesOfSeveralCallsInOneWorkReachTheMainQueueEachOnItsOwn)
{
    struct Reply {
        Support::Outcome<std::string> name;
        Support::Outcome<int> count;
        Support::Outcome<Support::Done> saved;
    };
    std::optional<Reply> got;
    std::vector<std::string> ran;
    flow.run(
        [&ran](std::stop_token) {
            Reply reply;
            reply.name = Support::attempt([&]() -> std::string { throw std::runtime_error("no name"); });
            reply.count = Support::attempt([&] {
                ran.push_back("count");
                return 3;
            });
            reply.saved = Support::attempt([&] { ran.push_back("saved"); });
            return reply;
        },
        [&got](Reply reply) { got = std::move(reply); });
    EXPECT_FALSE(got) << "nothing lands before the main queue turns";
    EXPECT_EQ(mainQueue->drain(), 1u);
    ASSERT_TRUE(got);
    EXPECT_EQ(ran, (std::vector<std::string> { "count", "saved" })) << "a failed call does not stop the next";
    EXPECT_FALSE(got->name.ok());
    EXPECT_EQ(Support::errorText(got->name.error, "unknown"), "no name");
    ASSERT_TRUE(got->count.ok());
    EXPECT_EQ(*got->count.value, 3);
    EXPECT_TRUE(got->saved.ok());
}
