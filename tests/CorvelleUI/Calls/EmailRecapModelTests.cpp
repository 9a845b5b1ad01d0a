#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QSignalSpy>

#include "CorvelleUI/Calls/CallPageModel.h"
#include "CorvelleUI/Calls/EmailRecapModel.h"
#include "Store/MemoryStore.h"

namespace CorvelleUI {
namespace {

using Phase = EmailRecapModel::Phase;

// Spawned work waits until the test runs it.
class HeldRecapExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        return {};
    }
    bool runNext()
    {
        Work work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return false;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        std::stop_source stop;
        work(stop.get_token());
        return true;
    }

private:
    std::mutex mutex_;
    std::deque<Work> queue_;
};

struct RecapRig {
    RecapRig()
    {
        model = std::make_shared<EmailRecapModel>(
            QStringLiteral("Recap \u2014 Sync"), QStringLiteral("TL;DR: ok"), Support::AsyncFlow(executor, mainQueue));
        model->send = [this](const std::vector<std::string>& to, const std::string& subject, const std::string& body) {
            sends.push_back({ to, subject, body });
            return outcome;
        };
        model->settle = [this](double seconds, std::function<void()> done) {
            settles.push_back(seconds);
            pendingSettle = std::move(done);
        };
        model->dismiss = [this] { ++dismissals; };
    }
    void finish()
    {
        while (executor->runNext())
            mainQueue->drain();
        mainQueue->drain();
    }
    struct Sent {
        std::vector<std::string> to;
        std::string subject;
        std::string body;
    };
    std::shared_ptr<HeldRecapExecutor> executor = std::make_shared<HeldRecapExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<EmailRecapModel> model;
    EmailRecapSendOutcome outcome = EmailRecapSendOutcome::sent;
    std::vector<Sent> sends;
    std::vector<double> settles;
    std::function<void()> pendingSettle;
    int dismissals = 0;
};

QStringList recapList(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const auto* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

TEST(EmailRecapModel, TheEntryBecomesChipsOncePerAddressAndKeepsWhatIsNoAddress)
{
    struct Case {
        const char* name;
        QStringList chips;
        const char* entry;
        QStringList chipsAfter;
        const char* entryAfter;
        bool canSendBefore;
    };
    const std::vector<Case> cases {
        { "one address with spaces", {}, "  ann@example.com ", recapList({ "ann@example.com" }), "", true },
        { "twice in other case", {}, "Ann@Example.com, ann@EXAMPLE.com", recapList({ "Ann@Example.com" }), "", true },
        { "already a chip", recapList({ "bo@example.com" }), "BO@example.com", recapList({ "bo@example.com" }), "", true },
        { "two addresses without a comma", {}, "a@example.com b@example.com", {}, "a@example.com b@example.com",
            false },
        { "a word, an address, a blank piece, an unfinished address", {}, "hello, c@example.com, , d@",
            recapList({ "c@example.com" }), "hello, d@", true },
        { "invalid forms", {}, "a@@b.com, @b.com, a@bcom, a@.b.com, a@b.com.", {},
            "a@@b.com, @b.com, a@bcom, a@.b.com, a@b.com.", false },
        { "two dots in the middle", {}, "a@b..com", recapList({ "a@b..com" }), "", true },
        { "markup and right-to-left text stay text", {}, "<b>x</b>, \u05d0@example.com",
            recapList({ "\u05d0@example.com" }), "<b>x</b>", true },
    };
    for (const auto& row : cases) {
        RecapRig rig;
        for (const auto& chip : row.chips) {
            rig.model->setEntry(chip);
            rig.model->commitEntry();
        }
        rig.model->setEntry(QString::fromUtf8(row.entry));
        EXPECT_EQ(rig.model->canSend(), row.canSendBefore || !row.chips.isEmpty()) << row.name;
        rig.model->commitEntry();
        EXPECT_EQ(rig.model->recipients(), row.chipsAfter) << row.name;
        EXPECT_EQ(rig.model->entry(), QString::fromUtf8(row.entryAfter)) << row.name;
    }
}

TEST(EmailRecapModel, AChipIsRemovedInAnyCaseAndTheOthersKeepTheirOrder)
{
    RecapRig rig;
    rig.model->setEntry(QStringLiteral("a@x.com, B@x.com, c@x.com"));
    rig.model->commitEntry();
    rig.model->removeRecipient(QStringLiteral("b@X.COM"));
    EXPECT_EQ(rig.model->recipients(), recapList({ "a@x.com", "c@x.com" }));
}

TEST(EmailRecapModel, ASendGoesOutOnceOffTheUIThreadThenSettlesAndDismisses)
{
    RecapRig rig;
    EXPECT_FALSE(rig.model->canSend()) << "a fresh sheet has nothing to send";
    rig.model->setEntry(QStringLiteral("ann@example.com, oops"));
    rig.model->sendRecap();
    EXPECT_EQ(rig.model->phase(), Phase::sending);
    EXPECT_FALSE(rig.model->canSend());
    EXPECT_TRUE(rig.sends.empty()) << "the send waits on the executor";
    rig.model->sendRecap();
    rig.finish();
    ASSERT_EQ(rig.sends.size(), 1U) << "a second press while sending sends nothing";
    EXPECT_EQ(rig.sends[0].to, std::vector<std::string> { "ann@example.com" });
    EXPECT_EQ(rig.sends[0].subject, "Recap \u2014 Sync");
    EXPECT_EQ(rig.sends[0].body, "TL;DR: ok");
    EXPECT_EQ(rig.model->entry(), QStringLiteral("oops"));
    EXPECT_EQ(rig.model->phase(), Phase::sent);
    EXPECT_EQ(rig.settles, std::vector<double> { 0.9 });
    EXPECT_EQ(rig.dismissals, 0);
    rig.pendingSettle();
    EXPECT_EQ(rig.dismissals, 1);
    rig.model->sendRecap();
    rig.finish();
    EXPECT_EQ(rig.sends.size(), 1U) << "after a success nothing more is sent";
}

TEST(EmailRecapModel, AFailureOrADisconnectionKeepsEverythingForAnotherTry)
{
    for (const auto& [outcome, phase] : std::vector<std::pair<EmailRecapSendOutcome, Phase>> {
             { EmailRecapSendOutcome::failed, Phase::failed },
             { EmailRecapSendOutcome::disconnected, Phase::failedDisconnected } }) {
        RecapRig rig;
        rig.outcome = outcome;
        rig.model->setEntry(QStringLiteral("ann@example.com"));
        rig.model->sendRecap();
        rig.finish();
        EXPECT_EQ(rig.model->phase(), phase);
        EXPECT_TRUE(rig.settles.empty());
        EXPECT_EQ(rig.dismissals, 0);
        EXPECT_TRUE(rig.model->canSend());
        rig.outcome = EmailRecapSendOutcome::sent;
        rig.model->sendRecap();
        EXPECT_EQ(rig.model->phase(), Phase::sending);
        rig.finish();
        EXPECT_EQ(rig.sends.size(), 2U);
    }
    // Nothing valid to send: nothing happens.
    RecapRig rig;
    rig.model->setEntry(QStringLiteral("nobody"));
    rig.model->sendRecap();
    EXPECT_EQ(rig.model->phase(), Phase::idle);
    EXPECT_TRUE(rig.sends.empty());
}

TEST(EmailRecapModel, ASendThatEndsAfterItsSheetClosedLeavesANewerSheetOpen)
{
    auto store = std::make_shared<Store::MemoryStore>();
    AppCore::Recording call;
    call.id = "A";
    call.kind = AppCore::Recording::Kind::call;
    call.title = "Untitled call";
    call.summary = "\n  TL;DR: Ship it.  \n";
    call.createdAt = Support::Date::fromSecondsSince1970(1'767'000'000);
    store->saveRecording(call);
    const auto executor = std::make_shared<HeldRecapExecutor>();
    const auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    const auto calls = std::make_shared<CallsViewModel>(CallsViewModel::Services {
        .store = store,
        .now = [] { return Support::Date::fromSecondsSince1970(1'767'000'100); },
        .calendar = Support::Calendar::named("UTC"),
        .executor = executor,
        .mainQueue = mainQueue,
    });
    std::vector<std::vector<std::string>> sent;
    calls->actions.sendRecapEmail = [&](const std::vector<std::string>& to, const std::string&, const std::string&) {
        sent.push_back(to);
        return EmailRecapSendOutcome::sent;
    };
    calls->actions.googleConnected = [] { return true; };
    calls->reload();
    while (executor->runNext())
        mainQueue->drain();
    CallPageModel page;
    page.setCalls(calls.get());
    page.setCallID(QStringLiteral("A"));
    ASSERT_TRUE(page.present());
    EXPECT_TRUE(page.recapMail()->available());

    page.recapMail()->open();
    auto* first = page.recapMail()->sheet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->subject(), QStringLiteral("Recap \u2014 ") + page.dateLabel()) << "an untitled call by its date";
    EXPECT_EQ(first->bodyText(), QStringLiteral("TL;DR: Ship it."));
    std::function<void()> settled;
    first->settle = [&](double, std::function<void()> done) { settled = std::move(done); };
    first->setEntry(QStringLiteral("ann@example.com"));
    first->sendRecap();
    // Closed while its send runs; a newer sheet opens and the user types into it.
    first->close();
    EXPECT_EQ(page.recapMail()->sheet(), nullptr);
    page.recapMail()->open();
    auto* second = page.recapMail()->sheet();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    second->setEntry(QStringLiteral("bo@example.com"));
    second->commitEntry();

    while (executor->runNext())
        mainQueue->drain();
    ASSERT_EQ(sent.size(), 1U);
    ASSERT_TRUE(settled);
    settled();
    EXPECT_EQ(page.recapMail()->sheet(), second) << "the old send's dismiss leaves the newer sheet";
    EXPECT_EQ(second->recipients(), QStringList { QStringLiteral("bo@example.com") });
    second->close();
    EXPECT_EQ(page.recapMail()->sheet(), nullptr);
}

} // namespace
} // namespace CorvelleUI
