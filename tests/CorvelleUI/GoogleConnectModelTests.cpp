#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Settings/GoogleConnectModel.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace GoogleConnectModelTests {

namespace {

using CorvelleUI::GoogleConnectModel;
using CorvelleUI::GoogleConnectOutcome;
using Phase = GoogleConnectModel::Phase;

constexpr const char* failedText = "Google connection didn't complete.";

// A model over recording actions: the executor runs them in line and the main queue holds their
// results until `release`, so the test sees the model while an action is under way.
struct ModelFixture {
    explicit ModelFixture(std::optional<std::string> email)
    {
        model = GoogleConnectModel::create(
            std::move(email),
            [this](std::stop_token) {
                calls.push_back("connect");
                return outcome;
            },
            [this](std::stop_token) { calls.push_back("disconnect"); }, std::make_shared<Support::InlineExecutor>(),
            mainQueue);
    }
    void release() { mainQueue->drain(); }

    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<GoogleConnectModel> model;
    std::vector<std::string> calls;
    GoogleConnectOutcome outcome = GoogleConnectOutcome::connected("ada@example.com");
};

struct Snapshot {
    Phase phase;
    bool connecting;
    std::optional<std::string> error;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const GoogleConnectModel& model)
{
    return { model.phase(), model.isConnecting(), model.errorMessage() };
}

} // namespace

TEST(GoogleConnectModel, StartsFromTheStoredAccountsEmail)
{
    EXPECT_EQ(snapshot(*ModelFixture("ada@example.com").model),
        (Snapshot { Phase::connected("ada@example.com"), false, std::nullopt }));
    EXPECT_EQ(snapshot(*ModelFixture("").model), (Snapshot { Phase::connected(""), false, std::nullopt }));
    EXPECT_EQ(snapshot(*ModelFixture(std::nullopt).model), (Snapshot { Phase::notConnected(), false, std::nullopt }));
    EXPECT_EQ(Phase::connected("e\xCC\x81@x"), Phase::connected("\xC3\xA9@x")) << "canonical equivalence";
}

TEST(GoogleConnectModel, RunsConnectAndDisconnectAndShowsTheirResults)
{
    struct Case {
        const char* name;
        std::optional<std::string> start;
        std::optional<std::string> earlierError; // a failed connect made first
        std::string operation;
        GoogleConnectOutcome outcome;
        Snapshot during;
        Snapshot after;
    };
    const auto failed = GoogleConnectOutcome::failed();
    const auto bob = GoogleConnectOutcome::connected("bob@example.com");
    const Case cases[] = {
        { "a failed connect from not connected", std::nullopt, std::nullopt, "connect", failed,
            { Phase::notConnected(), true, std::nullopt }, { Phase::notConnected(), false, failedText } },
        { "a failed connect keeps the connected account", "ada@example.com", std::nullopt, "connect", failed,
            { Phase::connected("ada@example.com"), true, std::nullopt },
            { Phase::connected("ada@example.com"), false, failedText } },
        { "a new connect hides the earlier error at once", std::nullopt, failedText, "connect", bob,
            { Phase::notConnected(), true, std::nullopt },
            { Phase::connected("bob@example.com"), false, std::nullopt } },
        { "another account replaces the shown one", "ada@example.com", std::nullopt, "connect", bob,
            { Phase::connected("ada@example.com"), true, std::nullopt },
            { Phase::connected("bob@example.com"), false, std::nullopt } },
        { "a disconnect keeps the error while it runs", "ada@example.com", failedText, "disconnect", bob,
            { Phase::connected("ada@example.com"), true, failedText }, { Phase::notConnected(), false, std::nullopt } },
        { "a disconnect from not connected still runs", std::nullopt, std::nullopt, "disconnect", bob,
            { Phase::notConnected(), true, std::nullopt }, { Phase::notConnected(), false, std::nullopt } },
    };
    for (const auto& c : cases) {
        ModelFixture fixture(c.start);
        if (c.earlierError) {
            fixture.outcome = GoogleConnectOutcome::failed();
            fixture.model->connect();
            fixture.release();
            ASSERT_EQ(fixture.model->errorMessage(), c.earlierError) << c.name;
            fixture.calls.clear();
        }
        fixture.outcome = c.outcome;
        if (c.operation == "connect")
            fixture.model->connect();
        else
            fixture.model->disconnect();
        EXPECT_EQ(snapshot(*fixture.model), c.during) << c.name;
        fixture.release();
        EXPECT_EQ(snapshot(*fixture.model), c.after) << c.name;
        EXPECT_EQ(fixture.calls, std::vector<std::string> { c.operation }) << c.name;
    }
}

TEST(GoogleConnectModel, RefusesBothOperationsWhileOneRuns)
{
    for (const std::string running : { "connect", "disconnect" }) {
        ModelFixture fixture("ada@example.com");
        if (running == "connect")
            fixture.model->connect();
        else
            fixture.model->disconnect();
        const auto during = snapshot(*fixture.model);
        int signals = 0;
        for (auto signal : { &GoogleConnectModel::phaseChanged, &GoogleConnectModel::isConnectingChanged,
                 &GoogleConnectModel::errorMessageChanged })
            QObject::connect(fixture.model.get(), signal, [&] { ++signals; });
        fixture.model->connect();
        fixture.model->disconnect();
        EXPECT_EQ(snapshot(*fixture.model), during) << running;
        EXPECT_EQ(signals, 0) << running;
        EXPECT_EQ(fixture.calls, std::vector<std::string> { running });
        fixture.release();
        EXPECT_FALSE(fixture.model->isConnecting());
    }
}

} // namespace GoogleConnectModelTests
