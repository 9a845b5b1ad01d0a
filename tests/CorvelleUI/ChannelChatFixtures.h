#pragma once

// What the chat tab's views are tested with: channel pages over the scripted channel service,
// their work on a thread pool and their results on Qt's event loop, a live feed the test drives,
// and a companion whose answer the test holds and lets go.
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "EventLoopQueue.h"
#include "Support/Executor.h"

class ChannelChatFixtures : public QObject {
    Q_OBJECT

public:
    // A loaded page of #design for Ana, with Ben (ben@example.com) and Cy (no e-mail), holding
    // `count` messages a minute apart ending a minute ago ("message 1" … "message <count>", every
    // fourth by Ana, the others by Ben); the first 200 newest are loaded. Options: "members"
    // (1 for Ana alone), "extraMembers" (more members "u-b0", "u-b1", …), "failLoad" (the messages fail to load), "rows" (a list of
    // { id, userID, content, mentions, authorKind } in place of the counted ones).
    Q_INVOKABLE QObject* makePage(int count, const QVariantMap& options = {})
    {
        auto service = std::make_shared<ChannelModelTesting::ScriptedService>();
        using ChannelsKit::ChannelMember;
        service->members = { ChannelMember { .channelID = "c1", .userID = "u-ana", .role = ChannelsKit::ChannelRole::owner } };
        if (options.value(QStringLiteral("members"), 3).toInt() > 1) {
            service->members.push_back(ChannelMember { .channelID = "c1", .userID = "u-ben" });
            service->members.push_back(ChannelMember { .channelID = "c1", .userID = "u-cy" });
        }
        for (int i = 0; i < options.value(QStringLiteral("extraMembers")).toInt(); ++i) {
            service->members.push_back(ChannelMember { .channelID = "c1", .userID = "u-b" + std::to_string(i) });
        }
        const auto now = Support::Date::now().secondsSince1970();
        const auto stamp = [&](int minutesAgo) {
            return Support::Date::fromSecondsSince1970(now - 60.0 * minutesAgo).iso8601();
        };
        if (options.contains(QStringLiteral("rows"))) {
            const auto rows = options.value(QStringLiteral("rows")).toList();
            for (int i = 0; i < rows.size(); ++i) {
                const auto row = rows[i].toMap();
                std::vector<std::string> mentions;
                for (const auto& id : row.value(QStringLiteral("mentions")).toStringList()) {
                    mentions.push_back(id.toStdString());
                }
                service->messages.push_back(ChannelsKit::ChannelMessage { .id = row.value("id").toString().toStdString(),
                    .channelID = "c1",
                    .userID = row.value("userID").toString().toStdString(),
                    .content = row.value("content").toString().toStdString(),
                    .mentions = mentions,
                    .createdAt = stamp(static_cast<int>(rows.size()) - i + 4),
                    .authorKind = row.value("authorKind", QStringLiteral("member")).toString().toStdString() });
            }
        }
        for (int i = 1; i <= count; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "m%05d", i);
            service->messages.push_back(ChannelsKit::ChannelMessage { .id = id,
                .channelID = "c1",
                .userID = i % 4 == 0 ? "u-ana" : "u-ben",
                .content = "message " + std::to_string(i),
                .createdAt = stamp(count - i + 1) });
        }
        if (options.value(QStringLiteral("failLoad")).toBool()) {
            service->failures["listMessages"] = std::make_exception_ptr(ChannelsKit::ChannelsError::server("bad reply"));
        }
        auto held = std::make_shared<Held>();
        ChannelsKit::Channel channel { .id = "c1", .ownerID = "u-ana", .name = "design" };
        CorvelleUI::ChannelPageViewModel::Seeds seeds;
        seeds.emailByUserID = { { "u-ben", "ben@example.com" } };
        auto page = CorvelleUI::ChannelPageViewModel::create(channel, service,
            ChannelsKit::ChannelsIdentity { "token-a", "u-ana", "ana@example.com" }, std::move(seeds),
            CorvelleUI::ChannelRuntime { executor_, mainQueue_, nullptr });
        page->callbacks.realtimeFactory = [held] {
            held->feed = std::make_shared<ChannelModelTesting::DrivenRealtime>();
            return held->feed;
        };
        page->callbacks.channelAsk = [held](const std::string&, const std::vector<ChannelsKit::ChannelAskContext::Turn>&,
                                         const std::string&, std::stop_token) {
            std::unique_lock lock(held->mutex);
            held->asked = true;
            held->changed.wait(lock, [&] { return held->answer.has_value(); });
            return held->answer;
        };
        QQmlEngine::setObjectOwnership(page.get(), QQmlEngine::CppOwnership);
        page->feed().load();
        pages_.push_back({ page, service, held });
        return page.get();
    }

    // The companion's answer to the question it was asked; it waits for this before answering.
    Q_INVOKABLE void answerZibbo(QObject* page, const QString& answer)
    {
        auto& held = entry(page).held;
        std::lock_guard lock(held->mutex);
        held->answer = answer.toStdString();
        held->changed.notify_all();
    }
    // The live feed reports its connection: "degraded" or "connected".
    Q_INVOKABLE void feedState(QObject* page, const QString& state)
    {
        const auto feed = entry(page).held->feed;
        if (feed && feed->state) {
            feed->state(state == QStringLiteral("degraded") ? ChannelsKit::RealtimeConnectionState::degraded
                                                           : ChannelsKit::RealtimeConnectionState::connected);
        }
    }
    // The page has joined its live feed (which its load does last).
    Q_INVOKABLE bool live(QObject* page)
    {
        const auto feed = entry(page).held->feed;
        return feed && feed->message;
    }
    // A teammate's message on the live feed.
    Q_INVOKABLE void arrives(QObject* page, const QString& id, const QString& userID, const QString& content)
    {
        const auto feed = entry(page).held->feed;
        if (feed && feed->message) {
            feed->message(ChannelsKit::ChannelMessage { .id = id.toStdString(),
                .channelID = "c1",
                .userID = userID.toStdString(),
                .content = content.toStdString(),
                .createdAt = Support::Date::now().iso8601() });
        }
    }
    // The next posts fail with the server's text, or succeed again for an empty one.
    Q_INVOKABLE void failPosts(QObject* page, const QString& text)
    {
        auto& service = entry(page).service;
        std::lock_guard lock(service->mutex);
        if (text.isEmpty()) {
            service->post = nullptr;
        } else {
            service->post = [message = text.toStdString()](const std::string&, const ChannelsKit::TextList&)
                -> ChannelsKit::ChannelMessage { throw ChannelsKit::ChannelsError::server(message); };
        }
    }
    Q_INVOKABLE void loadMessagesAgain(QObject* page)
    {
        auto& service = entry(page).service;
        std::lock_guard lock(service->mutex);
        service->failures.clear();
    }
    // How often the service was called by that name (or name prefix).
    Q_INVOKABLE int calls(QObject* page, const QString& name)
    {
        auto& service = entry(page).service;
        std::lock_guard lock(service->mutex);
        int count = 0;
        for (const auto& call : service->calls) {
            count += call.starts_with(name.toStdString()) ? 1 : 0;
        }
        return count;
    }
    // The members the composer's picks will mention, as "name:userID", in the order picked.
    Q_INVOKABLE QStringList mentionTokens(QObject* page)
    {
        QStringList tokens;
        for (const auto& token : entry(page).page->chat().mentionTokens()) {
            tokens.append(QString::fromStdString(token.display + ":" + token.userID));
        }
        return tokens;
    }
    // The user ids the newest message of the feed mentions.
    Q_INVOKABLE QStringList newestMentions(QObject* page)
    {
        QStringList ids;
        const auto& messages = entry(page).page->messages();
        if (!messages.empty()) {
            for (const auto& id : messages.back().mentions) {
                ids.append(QString::fromStdString(id));
            }
        }
        return ids;
    }
    // Lets every held question go, then drops the pages.
    Q_INVOKABLE void reset()
    {
        for (auto& made : pages_) {
            std::lock_guard lock(made.held->mutex);
            if (!made.held->answer) {
                made.held->answer = std::string();
            }
            made.held->changed.notify_all();
        }
        pages_.clear();
    }
    ~ChannelChatFixtures() override { reset(); }

private:
    struct Held {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<std::string> answer;
        bool asked = false;
        std::shared_ptr<ChannelModelTesting::DrivenRealtime> feed;
    };
    struct Entry {
        std::shared_ptr<CorvelleUI::ChannelPageViewModel> page;
        std::shared_ptr<ChannelModelTesting::ScriptedService> service;
        std::shared_ptr<Held> held;
    };
    Entry& entry(QObject* page)
    {
        for (auto& made : pages_) {
            if (made.page.get() == page) {
                return made;
            }
        }
        return pages_.back();
    }

    std::shared_ptr<Support::ThreadPoolExecutor> executor_ = std::make_shared<Support::ThreadPoolExecutor>(4);
    std::shared_ptr<EventLoopQueue> mainQueue_ = std::make_shared<EventLoopQueue>();
    std::vector<Entry> pages_;
};
