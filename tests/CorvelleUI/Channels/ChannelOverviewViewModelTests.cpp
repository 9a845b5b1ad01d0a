// The shared page's model: loading, the dirty report, the template and the blank start, saving
// with its check of the server's copy, the re-read after a conflict, the edited-by line, and a
// load that never wipes what the user is typing.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <deque>
#include <mutex>

#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/Overview/ChannelOverviewViewModel.h"
#include "Support/Clock.h"

namespace {

using namespace ChannelModelTesting;
using CorvelleUI::ChannelOverviewEditedBy;
using CorvelleUI::ChannelOverviewMode;
using CorvelleUI::ChannelOverviewSaveState;
using CorvelleUI::ChannelOverviewStarter;
using CorvelleUI::ChannelOverviewViewModel;
using CorvelleUI::ChannelsLoadPhase;

// Spawned work waits until the test runs it, in any order the test picks.
class PickingExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        return {};
    }
    // Runs the queued work at `index` (0 the oldest).
    void run(std::size_t index)
    {
        Work work;
        {
            std::lock_guard lock(mutex_);
            ASSERT_LT(index, queue_.size());
            work = std::move(queue_[index]);
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(index));
        }
        work(std::stop_token {});
    }
    std::size_t pending() const
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::deque<Work> queue_;
};

// The page row the test scripts: each read answers the next scripted row (the last one stays),
// or the scripted failure; each write stores the content with the next stamp.
class PageService final : public ChannelsService {
public:
    std::mutex mutex;
    std::vector<std::string> calls;
    std::deque<std::optional<ChannelPage>> reads { std::nullopt };
    std::exception_ptr readFailure;
    std::exception_ptr writeFailure;
    std::exception_ptr identityFailure;
    std::vector<std::string> written;
    int stamp = 0;

    ChannelsIdentity currentIdentity(std::stop_token) override
    {
        std::lock_guard lock(mutex);
        calls.push_back("currentIdentity");
        if (identityFailure) {
            std::rethrow_exception(identityFailure);
        }
        return { "token-a", "u-ana", "ana@example.com" };
    }
    std::optional<ChannelPage> getPage(const std::string& channelID, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        calls.push_back("getPage:" + channelID);
        if (readFailure) {
            std::rethrow_exception(readFailure);
        }
        auto row = reads.front();
        if (reads.size() > 1) {
            reads.pop_front();
        }
        return row;
    }
    ChannelPage upsertPage(const std::string& channelID, const std::string& content, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        calls.push_back("upsertPage:" + content);
        if (writeFailure) {
            std::rethrow_exception(writeFailure);
        }
        written.push_back(content);
        ChannelPage row { channelID, content, "u-ana", "2024-05-08T09:0" + std::to_string(++stamp) + ":00Z" };
        reads = { row };
        return row;
    }
    std::vector<Channel> listChannels(std::stop_token) override { return {}; }
    Channel createChannel(const std::string&, std::stop_token) override { return {}; }
    std::vector<ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    std::optional<ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override { return {}; }
    ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override { return {}; }
    ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override { return {}; }
    std::vector<ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override { return {}; }
    std::vector<ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelTask createTask(const std::string&, const std::string&, ChannelTaskStatus, std::optional<std::int64_t>,
        const OptionalText&, std::int64_t, std::stop_token) override
    {
        return {};
    }
    ChannelTask updateTask(const std::string&, const TaskPatch&, std::stop_token) override { return {}; }
};

ChannelPage row(
    std::string content, std::optional<std::string> updatedAt, std::optional<std::string> updatedBy = "u-bo")
{
    return { "c1", std::move(content), std::move(updatedBy), std::move(updatedAt) };
}

struct OverviewFixture {
    std::shared_ptr<PickingExecutor> executor = std::make_shared<PickingExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(*Support::Date::parseIso8601("2024-05-08T09:05:00Z"));
    std::shared_ptr<PageService> service = std::make_shared<PageService>();
    std::vector<bool> dirtyReports;
    std::map<std::string, std::string> resolved;
    ChannelTestContexts contexts;
    std::shared_ptr<ChannelOverviewViewModel> model;

    explicit OverviewFixture(bool withIdentity = true)
    {
        std::optional<ChannelsIdentity> identity;
        if (withIdentity) {
            identity = ChannelsIdentity { "token-a", "u-ana", "ana@example.com" };
        }
        auto& context = contexts.make(Channel { .id = "c1", .name = "design" }, service,
            CorvelleUI::ChannelRuntime { executor, mainQueue, nullptr, clock }, identity);
        model = std::make_shared<ChannelOverviewViewModel>(context, std::map<std::string, std::string> {});
        model->onDirtyChanged = [this](bool dirty) { dirtyReports.push_back(dirty); };
        model->emailResolver = [this](const std::string& userID) -> std::optional<std::string> {
            const auto found = resolved.find(userID);
            return found == resolved.end() ? std::nullopt : std::optional(found->second);
        };
    }
    // Runs every queued call and every continuation, oldest first, until nothing is left.
    void settle()
    {
        while (executor->pending() > 0 || mainQueue->pendingCount() > 0) {
            if (executor->pending() > 0) {
                executor->run(0);
            }
            mainQueue->drain();
        }
    }
    void loaded(std::optional<ChannelPage> page)
    {
        service->reads = { std::move(page) };
        model->load();
        settle();
    }
    std::vector<std::string> writes()
    {
        std::lock_guard lock(service->mutex);
        return service->written;
    }
};

} // namespace

// --- Loading ----------------------------------------------------------------------------------

TEST(ChannelOverviewViewModel, AChannelWithoutAPageLoadsToTheStarterWithNothingToNameOrSave)
{
    OverviewFixture f;
    EXPECT_TRUE(f.model->starter()->shown()) << "while idle too";
    f.loaded(std::nullopt);
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
    EXPECT_TRUE(f.model->hasLoaded());
    EXPECT_FALSE(f.model->pageExists());
    EXPECT_EQ(f.model->draft(), "");
    EXPECT_EQ(f.model->loadedContent(), "");
    EXPECT_TRUE(f.model->starter()->shown());
    EXPECT_FALSE(f.model->canSave());
    EXPECT_EQ(f.model->editedBy()->line(f.clock->now()), std::nullopt);
    EXPECT_TRUE(f.dirtyReports.empty());
}

// The view binds to the parts' own signals: each must announce the change that moves what it shows.
TEST(ChannelOverviewViewModel, EachPartAnnouncesTheChangesItsViewShows)
{
    OverviewFixture f;
    QSignalSpy starter(f.model->starter(), &ChannelOverviewStarter::changed);
    QSignalSpy editedBy(f.model->editedBy(), &ChannelOverviewEditedBy::changed);
    QSignalSpy saving(f.model->saving(), &ChannelOverviewSaveState::changed);

    f.loaded(row("# Hello", "2024-05-08T09:00:00Z"));
    EXPECT_EQ(starter.count(), 1) << "a page arrived, so the card goes";
    EXPECT_GE(editedBy.count(), 1) << "the line names the page's writer";

    f.model->setDraft("");
    EXPECT_EQ(starter.count(), 1) << "an existing page never brings the card back";

    starter.clear();
    editedBy.clear();
    f.service->reads = { std::nullopt };
    f.model->refetchPage();
    f.settle();
    EXPECT_EQ(starter.count(), 1) << "the page is gone and the draft is empty";
    EXPECT_TRUE(f.model->starter()->shown());
    EXPECT_GE(editedBy.count(), 1);
    EXPECT_EQ(f.model->editedBy()->line(f.clock->now()), std::nullopt);

    starter.clear();
    saving.clear();
    f.model->starter()->startBlank();
    EXPECT_GE(starter.count(), 1);
    EXPECT_FALSE(f.model->starter()->shown());
    f.model->setDraft("a");
    f.model->save();
    EXPECT_GE(saving.count(), 1) << "the save button shows the save running";
    EXPECT_TRUE(f.model->saving()->isSaving());
}

TEST(ChannelOverviewViewModel, AnExistingPageLoadsInPreviewWithItsWriterAndTime)
{
    OverviewFixture f;
    f.resolved["u-bo"] = "ops@example.com";
    f.loaded(row("# Hello", "2024-05-08T09:00:00Z"));
    EXPECT_EQ(f.model->mode(), ChannelOverviewMode::preview);
    EXPECT_TRUE(f.model->pageExists());
    EXPECT_EQ(f.model->draft(), "# Hello");
    EXPECT_FALSE(f.model->starter()->shown());
    EXPECT_FALSE(f.model->isDirty());
    EXPECT_EQ(f.model->editedBy()->line(f.clock->now()), "Edited by ops \u00B7 5m ago");
}

TEST(ChannelOverviewViewModel, AFailedLoadShowsTheFailureAndARetryLoadsAgain)
{
    OverviewFixture f;
    f.service->readFailure = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::network));
    f.model->load();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loading);
    f.settle();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::failed);
    EXPECT_FALSE(f.model->hasLoaded());
    EXPECT_EQ(f.model->saving()->saveError(), std::nullopt) << "a load's failure is not a save's";
    f.service->readFailure = nullptr;
    f.service->reads = { row("back", "2024-05-08T09:00:00Z") };
    f.model->reload();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loading);
    f.settle();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
    EXPECT_EQ(f.model->draft(), "back");
}

TEST(ChannelOverviewViewModel, TheIdentityIsFetchedOnlyWhenMissingAndItsFailureIsNoReasonToFail)
{
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails);
        OverviewFixture f(false);
        if (fails) {
            f.service->identityFailure = std::make_exception_ptr(std::runtime_error("offline"));
        }
        f.loaded(std::nullopt);
        EXPECT_EQ(f.service->calls, (std::vector<std::string> { "currentIdentity", "getPage:c1" }));
        EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
        EXPECT_EQ(f.model->identity().has_value(), !fails);
        EXPECT_EQ(f.model->seededEmails().count("u-ana"), fails ? 0U : 1U);
    }
    OverviewFixture signedIn;
    signedIn.loaded(std::nullopt);
    EXPECT_EQ(signedIn.service->calls, (std::vector<std::string> { "getPage:c1" }));
}

TEST(ChannelOverviewViewModel, WithoutAServiceNothingRunsAndAReloadOnlyClearsTheConflict)
{
    ChannelTestContexts contexts;
    auto model = std::make_shared<ChannelOverviewViewModel>(
        contexts.make(Channel { .id = "c1" }, nullptr), std::map<std::string, std::string> {});
    model->load();
    EXPECT_EQ(model->phase(), ChannelsLoadPhase::idle);
    model->setDraft("x");
    model->save();
    EXPECT_FALSE(model->saving()->isSaving());
    model->refetchPage();
    EXPECT_FALSE(model->saving()->conflict());
}

// --- Drafting ---------------------------------------------------------------------------------

TEST(ChannelOverviewViewModel, TheTemplateIsTheLoadedTextSoItIsNotDirtyUntilEdited)
{
    OverviewFixture f;
    f.loaded(std::nullopt);
    f.model->starter()->useTemplate();
    const std::string expected = "# Welcome to #design\n\n## What this space is for\n\n## How we work\nSet up meeting "
                                 "types in Settings so every call lands with the right lens.\n\n## Links";
    EXPECT_EQ(f.model->draft(), expected);
    EXPECT_EQ(f.model->loadedContent(), expected);
    EXPECT_EQ(f.model->mode(), ChannelOverviewMode::write);
    EXPECT_EQ(f.model->focusToken(), 1);
    EXPECT_TRUE(f.model->starter()->hasStartedWriting());
    EXPECT_FALSE(f.model->canSave());
    EXPECT_TRUE(f.dirtyReports.empty());
    f.model->setDraft(expected + "!");
    EXPECT_TRUE(f.model->canSave());
}

TEST(ChannelOverviewViewModel, StartingBlankWritesAnEmptyPageThatOneCharacterMakesSavable)
{
    OverviewFixture f;
    f.loaded(std::nullopt);
    f.model->starter()->startBlank();
    EXPECT_EQ(f.model->mode(), ChannelOverviewMode::write);
    EXPECT_EQ(f.model->focusToken(), 1);
    EXPECT_FALSE(f.model->starter()->shown());
    EXPECT_FALSE(f.model->canSave());
    f.model->setDraft("a");
    EXPECT_TRUE(f.model->canSave());
}

TEST(ChannelOverviewViewModel, ReportsTheDirtyStateOnlyWhenItChanges)
{
    OverviewFixture f;
    f.loaded(row("abc", "2024-05-08T09:00:00Z"));
    f.model->setDraft("abcd");
    f.model->setDraft("abcde");
    f.model->setDraft("abcd");
    EXPECT_EQ(f.dirtyReports, (std::vector<bool> { true }));
    f.model->setDraft("abc");
    EXPECT_EQ(f.dirtyReports, (std::vector<bool> { true, false }));
}

TEST(ChannelOverviewViewModel, ModesAreReadFromTheirExactRawValues)
{
    EXPECT_EQ(CorvelleUI::channelOverviewModeFromString("write"), ChannelOverviewMode::write);
    EXPECT_EQ(CorvelleUI::channelOverviewModeFromString("preview"), ChannelOverviewMode::preview);
    EXPECT_EQ(CorvelleUI::channelOverviewModeFromString("Write"), std::nullopt);
    EXPECT_EQ(CorvelleUI::toString(ChannelOverviewMode::preview), "preview");
}

// --- Saving -----------------------------------------------------------------------------------

TEST(ChannelOverviewViewModel, ASaveStoresTheDraftWhenTheServersCopyIsTheLoadedOne)
{
    OverviewFixture f;
    f.loaded(row("abc", "2024-05-08T09:00:00Z"));
    f.model->setDraft("abc, edited");
    f.model->save();
    EXPECT_TRUE(f.model->saving()->isSaving());
    EXPECT_FALSE(f.model->canSave());
    f.settle();
    EXPECT_EQ(f.writes(), (std::vector<std::string> { "abc, edited" }));
    EXPECT_FALSE(f.model->saving()->isSaving());
    EXPECT_FALSE(f.model->isDirty());
    EXPECT_EQ(f.model->editedBy()->stamp().value().updatedAt, "2024-05-08T09:01:00Z");
    EXPECT_EQ(f.model->editedBy()->stamp().value().updatedBy, "u-ana");
    EXPECT_EQ(f.dirtyReports, (std::vector<bool> { true, false }));
}

TEST(ChannelOverviewViewModel, ASaveIsRefusedAsAConflictWhenTheServersCopyMovedOn)
{
    struct Case {
        const char* name;
        std::optional<ChannelPage> loaded;
        std::optional<ChannelPage> server;
        bool conflict;
    };
    for (const Case& c : {
             Case { "another member saved", row("abc", "T1"), row("theirs", "T2"), true },
             // Stamps are whole seconds: a save in the second of the load keeps the stamp.
             Case { "another member saved in the same second", row("abc", "T1"), row("theirs", "T1"), true },
             Case { "another member saved the same text in the same second", row("abc", "T1"), row("abc", "T1", "u-cy"),
                 true },
             Case { "the page as loaded", row("abc", "T1"), row("abc", "T1"), false },
             Case { "someone made the page meanwhile", std::nullopt, row("theirs", "T2"), true },
             Case { "a new page nobody else made", std::nullopt, std::nullopt, false },
         }) {
        SCOPED_TRACE(c.name);
        OverviewFixture f;
        f.loaded(c.loaded);
        f.model->starter()->startBlank();
        f.model->setDraft("mine");
        f.service->reads = { c.server };
        f.model->save();
        f.settle();
        EXPECT_EQ(f.model->saving()->conflict(), c.conflict);
        EXPECT_FALSE(f.model->saving()->isSaving());
        EXPECT_EQ(f.model->saving()->saveError(), std::nullopt);
        EXPECT_EQ(f.writes().empty(), c.conflict) << "nothing is written on a conflict";
        EXPECT_EQ(f.model->draft(), "mine");
        EXPECT_EQ(f.model->pageExists(), !c.conflict || c.loaded.has_value());
    }
}

TEST(ChannelOverviewViewModel, TextTypedDuringTheCheckIsSavedAndTextTypedDuringTheWriteIsReplaced)
{
    OverviewFixture f;
    f.loaded(row("abc", "T1"));
    f.model->setDraft("abc1");
    f.model->save();
    f.executor->run(0);
    f.model->setDraft("abc12");
    f.mainQueue->drain();
    ASSERT_EQ(f.executor->pending(), 1U) << "the write waits";
    f.model->setDraft("abc123");
    f.settle();
    EXPECT_EQ(f.writes(), (std::vector<std::string> { "abc12" }));
    EXPECT_EQ(f.model->draft(), "abc12");
}

TEST(ChannelOverviewViewModel, AFailedSaveKeepsTheDraftAndSaysWhy)
{
    struct Case {
        const char* name;
        bool failsTheCheck;
        std::exception_ptr failure;
        std::string text;
    };
    const ChannelsError offline(ChannelsError::Kind::network);
    for (const Case& c : {
             Case { "a channel error on the write", false, std::make_exception_ptr(offline),
                 std::string(offline.userMessage()) },
             Case { "another error on the write", false, std::make_exception_ptr(std::runtime_error("boom")),
                 "Something went wrong \u2014 please try again." },
             Case { "a channel error on the check", true, std::make_exception_ptr(offline),
                 std::string(offline.userMessage()) },
         }) {
        SCOPED_TRACE(c.name);
        OverviewFixture f;
        f.loaded(row("abc", "T1"));
        f.model->setDraft("abcd");
        (c.failsTheCheck ? f.service->readFailure : f.service->writeFailure) = c.failure;
        f.model->save();
        f.settle();
        EXPECT_EQ(f.model->saving()->saveError(), c.text);
        EXPECT_FALSE(f.model->saving()->isSaving());
        EXPECT_TRUE(f.model->canSave());
        EXPECT_FALSE(f.model->saving()->conflict());
        EXPECT_EQ(f.model->draft(), "abcd");
    }
}

TEST(ChannelOverviewViewModel, AReloadAfterAConflictTakesTheServersPageAndAFailedOneKeepsTheBanner)
{
    OverviewFixture f;
    f.loaded(row("abc", "T1"));
    f.model->setDraft("mine");
    f.service->reads = { row("theirs", "T2") };
    f.model->save();
    f.settle();
    ASSERT_TRUE(f.model->saving()->conflict());
    f.service->readFailure = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::network));
    f.model->refetchPage();
    f.settle();
    EXPECT_TRUE(f.model->saving()->conflict());
    EXPECT_TRUE(f.model->saving()->saveError().has_value());
    EXPECT_EQ(f.model->draft(), "mine");
    f.service->readFailure = nullptr;
    f.model->refetchPage();
    f.settle();
    EXPECT_FALSE(f.model->saving()->conflict());
    EXPECT_EQ(f.model->saving()->saveError(), std::nullopt);
    EXPECT_EQ(f.model->draft(), "theirs");
    EXPECT_FALSE(f.model->canSave());
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded) << "a re-read keeps the phase";
}

// --- The edited-by line -------------------------------------------------------------------------

TEST(ChannelOverviewViewModel, NamesTheLastWriterAndTheTimeSinceTheEdit)
{
    struct Case {
        const char* name;
        std::optional<std::string> updatedBy;
        std::optional<std::string> updatedAt;
        std::optional<std::string> resolved;
        std::string line;
    };
    for (const Case& c : {
             Case { "unknown writer", "u-zed", "2024-05-08T09:00:00Z", std::nullopt, "Edited 5m ago" },
             Case { "known writer", "u-bo", "2024-05-08T09:00:00Z", "ops@example.com", "Edited by ops \u00B7 5m ago" },
             Case { "no time", "u-bo", std::nullopt, "ops@example.com", "Edited by ops \u00B7 just now" },
             Case { "eight days on", "u-bo", "2024-04-30T09:00:00Z", "ops@example.com", "Edited by ops \u00B7 Apr 30" },
             Case { "hours", "u-bo", "2024-05-08T06:00:00Z", "ops@example.com", "Edited by ops \u00B7 3h ago" },
             Case {
                 "an address starting with @", "u-bo", "2024-05-08T09:00:00Z", "@ops", "Edited by ops \u00B7 5m ago" },
             Case { "no writer", std::nullopt, "2024-05-08T09:00:00Z", std::nullopt, "Edited 5m ago" },
         }) {
        SCOPED_TRACE(c.name);
        OverviewFixture f;
        if (c.resolved) {
            f.resolved["u-bo"] = *c.resolved;
        }
        f.loaded(ChannelPage { "c1", "x", c.updatedBy, c.updatedAt });
        EXPECT_EQ(f.model->editedBy()->line(f.clock->now()), c.line);
    }
    // The user's own edits are named from the identity when the page knows no address.
    OverviewFixture own;
    own.loaded(ChannelPage { "c1", "x", "u-ana", "2024-05-08T09:05:00Z" });
    EXPECT_EQ(own.model->editedBy()->line(own.clock->now()), "Edited by ana \u00B7 just now");
}

TEST(ChannelOverviewViewModel, TheNameComesFromTheFirstNonEmptyPieceOfTheAddress)
{
    EXPECT_EQ(ChannelOverviewEditedBy::nameFromEmail(std::nullopt), std::nullopt);
    EXPECT_EQ(ChannelOverviewEditedBy::nameFromEmail("ben@example.com"), "ben");
    EXPECT_EQ(ChannelOverviewEditedBy::nameFromEmail("@example.com"), "example.com");
    EXPECT_EQ(ChannelOverviewEditedBy::nameFromEmail("@@"), std::nullopt);
    EXPECT_EQ(ChannelOverviewEditedBy::nameFromEmail(""), std::nullopt);
    EXPECT_EQ(ChannelOverviewEditedBy::editedLine(std::string(), "5m ago"), "Edited 5m ago");
}

// --- A load never wipes what the user types -------------------------------------------------------

TEST(ChannelOverviewViewModel, OfTwoLoadsAnsweredInReverseOrderTheNewestIsShown)
{
    OverviewFixture f;
    f.service->reads = { row("older", "T1"), row("newer", "T2") };
    f.model->load();
    f.model->load();
    ASSERT_EQ(f.executor->pending(), 2U);
    // The second load is answered first, with the newer row; the first one's answer comes last.
    {
        std::lock_guard lock(f.service->mutex);
        f.service->reads = { row("newer", "T2"), row("older", "T1") };
    }
    f.executor->run(1);
    f.mainQueue->drain();
    EXPECT_EQ(f.model->draft(), "newer");
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
    f.executor->run(0);
    f.mainQueue->drain();
    EXPECT_EQ(f.model->draft(), "newer");
    EXPECT_EQ(f.model->editedBy()->stamp().value().updatedAt, "T2");
}

TEST(ChannelOverviewViewModel, ARowArrivingWhileTheUserTypesLeavesTheDraftAlone)
{
    struct Case {
        const char* name;
        std::optional<ChannelPage> arriving;
        bool conflict;
    };
    for (const Case& c : {
             Case { "the page as loaded", row("abc", "T1"), false },
             Case { "a page saved meanwhile", row("theirs", "T2"), true },
             Case { "a page saved in the second of the load", row("theirs", "T1"), true },
         }) {
        SCOPED_TRACE(c.name);
        OverviewFixture f;
        f.loaded(row("abc", "T1"));
        // Coming back to the tab while the first load had failed, or a retry: a second load.
        f.service->reads = { c.arriving };
        f.model->reload();
        f.model->setDraft("abc and more");
        f.settle();
        EXPECT_EQ(f.model->draft(), "abc and more");
        EXPECT_EQ(f.model->saving()->conflict(), c.conflict);
        EXPECT_EQ(f.model->editedBy()->stamp().value().updatedAt, "T1");
        EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
        EXPECT_TRUE(f.model->canSave());
    }
}

TEST(ChannelOverviewViewModel, TypingIntoABlankPageBeforeTheFirstLoadLandsKeepsTheText)
{
    OverviewFixture f;
    f.service->reads = { std::nullopt };
    f.model->load();
    f.model->starter()->startBlank();
    f.model->setDraft("first words");
    f.settle();
    EXPECT_EQ(f.model->draft(), "first words");
    EXPECT_FALSE(f.model->saving()->conflict());
    EXPECT_TRUE(f.model->canSave());
}

TEST(ChannelOverviewViewModel, ALoadOlderThanASaveDoesNotPutTheOldTextBack)
{
    OverviewFixture f;
    f.loaded(row("abc", "T1"));
    f.model->setDraft("abcd");
    f.model->save();
    f.executor->run(0);
    f.mainQueue->drain();
    // A load starts while the write is on its way; the write lands first.
    f.model->load();
    ASSERT_EQ(f.executor->pending(), 2U);
    f.executor->run(0);
    f.mainQueue->drain();
    ASSERT_EQ(f.model->draft(), "abcd");
    ASSERT_FALSE(f.model->isDirty());
    // The load's read had been answered before the write.
    {
        std::lock_guard lock(f.service->mutex);
        f.service->reads = { row("abc", "T1") };
    }
    f.settle();
    EXPECT_EQ(f.model->draft(), "abcd");
    EXPECT_EQ(f.model->loadedContent(), "abcd");
    EXPECT_FALSE(f.model->saving()->conflict());
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
}
