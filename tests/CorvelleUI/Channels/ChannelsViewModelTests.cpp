// The channel list: loading, creating, the page cache and the counts the pages report.

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"

namespace {

using namespace ChannelModelTesting;
using CorvelleUI::ChannelsLoadPhase;
using CorvelleUI::ChannelsViewModel;

struct ListFixture : ModelFixture {
    std::shared_ptr<ChannelsViewModel> list = ChannelsViewModel::create(service, callbacks(), runtime());

    ListFixture()
    {
        service->channels = { Channel { .id = "c1", .ownerID = "u-ana", .name = "design" },
            Channel { .id = "c2", .ownerID = "u-bo", .name = "launch" } };
    }
};

TEST(ChannelsViewModel, LoadsTheIdentityAndTheChannels)
{
    ListFixture f;
    EXPECT_EQ(f.list->phase(), ChannelsLoadPhase::idle);
    f.list->loadIfNeeded(false);
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty());
    f.list->loadIfNeeded(true);
    EXPECT_EQ(f.list->phase(), ChannelsLoadPhase::loading);
    f.settle();
    EXPECT_EQ(f.service->takeCalls(), (std::vector<std::string> { "currentIdentity", "listChannels" }));
    EXPECT_EQ(f.list->phase(), ChannelsLoadPhase::loaded);
    ASSERT_EQ(f.list->channels().size(), 2u);
    EXPECT_EQ(f.list->identity()->userID, "u-ana");
    EXPECT_EQ(f.list->channelWithID("c2")->name, "launch");
    EXPECT_EQ(f.list->channelWithID("c9"), std::nullopt);
}

TEST(ChannelsViewModel, AFailedLoadAfterAGoodOneKeepsTheChannels)
{
    ListFixture f;
    f.list->load();
    f.settle();
    f.service->failures["listChannels"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::network));
    f.service->failures["currentIdentity"] = std::make_exception_ptr(std::runtime_error("offline"));
    f.list->load();
    f.settle();
    EXPECT_EQ(f.list->phase(), ChannelsLoadPhase::failed);
    EXPECT_EQ(f.list->channels().size(), 2u);
    EXPECT_TRUE(f.list->hasLoaded());
    EXPECT_EQ(f.list->identity()->userID, "u-ana");
    f.service->takeCalls();
    f.list->loadIfNeeded(true);
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty());
}

TEST(ChannelsViewModel, AResetDropsALoadStillRunning)
{
    ListFixture f;
    f.list->load();
    f.list->reset();
    f.settle();
    EXPECT_TRUE(f.list->channels().empty());
    EXPECT_EQ(f.list->phase(), ChannelsLoadPhase::idle);
    EXPECT_FALSE(f.list->hasLoaded());
    EXPECT_EQ(f.list->identity(), std::nullopt);
}

TEST(ChannelsViewModel, CreatesUnderTheTrimmedNameAndAppends)
{
    struct Case {
        const char* typed;
        std::exception_ptr failure;
        std::vector<std::string> calls;
        std::optional<std::string> error;
        std::size_t channels;
    };
    const std::vector<Case> cases {
        { "  \n ops \t", nullptr, { "createChannel:ops" }, std::nullopt, 3 },
        { " \n\t ", nullptr, {}, std::nullopt, 2 },
        { "ops", std::make_exception_ptr(ChannelsError(ChannelsError::Kind::onlyAdmins)), { "createChannel:ops" },
            std::string(ChannelsError(ChannelsError::Kind::onlyAdmins).userMessage()), 2 },
        { "ops", std::make_exception_ptr(std::runtime_error("bad gateway")), { "createChannel:ops" },
            "Something went wrong — please try again.", 2 },
    };
    for (const auto& c : cases) {
        ListFixture f;
        f.list->load();
        f.settle();
        f.service->takeCalls();
        if (c.failure) {
            f.service->failures["createChannel:ops"] = c.failure;
        }
        f.list->setIsPresentingNewChannel(true);
        f.list->setNewChannelName(c.typed);
        f.list->createChannel();
        f.settle();
        EXPECT_EQ(f.service->takeCalls(), c.calls) << c.typed;
        EXPECT_EQ(f.list->createError(), c.error) << c.typed;
        EXPECT_FALSE(f.list->isCreating());
        ASSERT_EQ(f.list->channels().size(), c.channels) << c.typed;
        if (c.channels == 3) {
            EXPECT_EQ(f.list->channels().back().name, "ops");
            EXPECT_EQ(f.list->newChannelName(), "");
            EXPECT_FALSE(f.list->isPresentingNewChannel());
        } else {
            EXPECT_EQ(f.list->newChannelName(), c.typed) << "the form keeps what was typed";
            EXPECT_TRUE(f.list->isPresentingNewChannel());
        }
    }
}

TEST(ChannelsViewModel, HandsOutOnePageModelPerChannelUntilAReset)
{
    ListFixture f;
    f.list->load();
    f.settle();
    const auto first = f.list->pageViewModel(f.list->channels()[0]);
    auto renamed = f.list->channels()[0];
    renamed.name = "renamed";
    EXPECT_EQ(f.list->pageViewModel(renamed), first);
    EXPECT_EQ(first->context().channel().name, "design");
    f.list->reset();
    EXPECT_NE(f.list->pageViewModel(renamed), first);
}

TEST(ChannelsViewModel, APagesCountsRenamesAndDeletionsReachTheList)
{
    ListFixture f;
    f.list->load();
    f.settle();
    auto channels = f.service->channels;
    channels.push_back(channels[0]);
    f.service->channels = channels;
    f.list->load();
    f.settle();
    ASSERT_EQ(f.list->channels().size(), 3u);
    const auto page = f.list->pageViewModel(f.list->channels()[0]);
    QSignalSpy counts(f.list.get(), &ChannelsViewModel::unseenMentionCountsChanged);
    page->onUnseenCountChanged("c1", 4);
    EXPECT_EQ(f.list->unseenMentionCount(std::string("c1")), 4);
    EXPECT_EQ(f.list->unseenMentionCount(std::string("c2")), 0);
    EXPECT_EQ(counts.count(), 1);
    page->onChannelChanged(Channel { .id = "c1", .ownerID = "u-ana", .name = "design-2" });
    EXPECT_EQ(f.list->channels()[0].name, "design-2");
    EXPECT_EQ(f.list->channels()[2].name, "design") << "only the first entry is replaced";
    page->onChannelDeleted();
    ASSERT_EQ(f.list->channels().size(), 1u);
    EXPECT_EQ(f.list->channels()[0].id, "c2");
    EXPECT_NE(f.list->pageViewModel(Channel { .id = "c1" }), page);

    f.list->signedInChanged(false);
    EXPECT_TRUE(f.list->channels().empty());
    EXPECT_TRUE(f.list->unseenMentionCounts().empty());
}

// A load already answered by the backend, its answer not yet applied, when the user renames or
// deletes a channel: the stale answer does not undo the change, and the list asked again shows
// what the backend holds since.
TEST(ChannelsViewModel, ALoadAnsweredBeforeTheUsersOwnChangeDoesNotUndoIt)
{
    struct Case {
        const char* what;
        std::function<void(ListFixture&)> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases {
        { "rename",
            [](ListFixture& f) {
                f.service->channels[0].name = "design-team";
                f.list->pageViewModel(f.list->channels()[0])->onChannelChanged(f.service->channels[0]);
            },
            { "design-team", "launch" } },
        { "deletion",
            [](ListFixture& f) {
                f.service->channels.erase(f.service->channels.begin());
                f.list->pageViewModel(f.list->channels()[0])->onChannelDeleted();
            },
            { "launch" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f;
        f.list->load();
        f.settle();
        f.list->load();
        // The backend answers with the list as it is now; the answer waits on the main queue.
        ASSERT_TRUE(f.executor->runNext());
        c.change(f);
        const auto names = [&] {
            std::vector<std::string> shown;
            for (const auto& channel : f.list->channels()) {
                shown.push_back(channel.name);
            }
            return shown;
        };
        EXPECT_EQ(names(), c.expected) << "the change shows at once";
        f.drainMain();
        EXPECT_EQ(names(), c.expected) << "the older answer brought the old list back";
        f.settle();
        EXPECT_EQ(names(), c.expected);
        EXPECT_EQ(f.list->phase(), ChannelsLoadPhase::loaded);
    }
}

TEST(ChannelsViewModel, APageRefusedAsForbiddenReloadsTheListAndGoesOnlyOnALaterTurn)
{
    using Kind = ChannelsError::Kind;
    struct Case {
        const char* name;
        ChannelsError error;
        bool reloads;
    };
    for (const Case& c : { Case { "forbidden", ChannelsError(Kind::forbidden), true },
             Case { "only admins", ChannelsError(Kind::onlyAdmins), false },
             Case { "network", ChannelsError(Kind::network), false },
             Case { "server", ChannelsError::server("boom"), false } }) {
        ListFixture f;
        f.list->load();
        f.settle();
        std::weak_ptr<CorvelleUI::ChannelPageViewModel> weak = f.list->pageViewModel(f.list->channels()[0]);
        // The user was removed from #design meanwhile: the backend no longer lists it.
        f.service->channels.erase(f.service->channels.begin());
        f.service->failures["postMessageWithMentions:hello"] = std::make_exception_ptr(c.error);
        f.service->takeCalls();
        bool aliveWhenTheListChanged = false;
        QObject::connect(
            f.list.get(), &ChannelsViewModel::channelsChanged, [&] { aliveWhenTheListChanged = !weak.expired(); });
        {
            const auto page = weak.lock();
            ASSERT_TRUE(page) << c.name;
            page->chat().setMessageDraft("hello");
            page->chat().sendMessage();
        }
        f.settle();
        const auto calls = f.service->takeCalls();
        const bool listed = std::find(calls.begin(), calls.end(), "listChannels") != calls.end();
        EXPECT_EQ(listed, c.reloads) << c.name;
        if (c.reloads) {
            ASSERT_EQ(f.list->channels().size(), 1u);
            EXPECT_EQ(f.list->channels()[0].id, "c2");
            EXPECT_TRUE(aliveWhenTheListChanged) << "the page outlives the list's announcement";
            EXPECT_TRUE(weak.expired()) << "and goes on the next turn";
        } else {
            EXPECT_EQ(f.list->channels().size(), 2u) << c.name;
            EXPECT_FALSE(weak.expired()) << c.name;
            EXPECT_EQ(weak.lock()->chat().messageDraft(), "hello") << c.name << ": the text is given back";
        }
    }
}

TEST(ChannelsViewModel, AReloadWithoutAChannelDropsItsPageSoARejoinStartsAFreshOne)
{
    ListFixture f;
    f.list->load();
    f.settle();
    const auto first = f.list->pageViewModel(f.list->channels()[0]);
    const auto kept = f.list->pageViewModel(f.list->channels()[1]);
    const auto listed = f.service->channels;
    f.service->channels = { listed[1] };
    f.list->load();
    f.settle();
    f.service->channels = listed;
    f.list->load();
    f.settle();
    EXPECT_NE(f.list->pageViewModel(f.list->channels()[0]), first) << "a channel left and joined again loads anew";
    EXPECT_EQ(f.list->pageViewModel(f.list->channels()[1]), kept) << "a channel listed throughout keeps its page";
}

TEST(ChannelsViewModel, TheSidebarsRowsChangeByTheRowNeverByAReset)
{
    ListFixture f;
    auto* rows = qobject_cast<QAbstractItemModel*>(f.list->channelList());
    ASSERT_NE(rows, nullptr);
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.list->load();
    f.settle();
    ASSERT_EQ(rows->rowCount(), 2);
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    const auto countRole = rows->roleNames().key("unseenCount");
    f.list->pageViewModel(f.list->channels()[1])->onUnseenCountChanged("c2", 7);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rows->index(1, 0).data(countRole).toInt(), 7);
    f.list->setNewChannelName("ops");
    f.list->createChannel();
    f.settle();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.back().at(1).toInt(), 2);
    EXPECT_EQ(resets.count(), 0);
}

TEST(ChannelsViewModel, ModelBuiltWithChannelsStartsLoaded)
{
    ModelFixture f;
    const auto list = ChannelsViewModel::create(nullptr, {}, f.runtime(), { Channel { .id = "c1", .name = "x" } });
    EXPECT_EQ(list->phase(), ChannelsLoadPhase::loaded);
    EXPECT_TRUE(list->hasLoaded());
    list->load();
    list->setNewChannelName("ops");
    list->createChannel();
    EXPECT_EQ(f.executor->pending(), 0u) << "no service, nothing sent";
}

} // namespace
