#pragma once

// What the sidebar's channel views are tested with: channel list models over a service whose
// creations the test scripts (held, failed, or answered), a stand-in account the test signs in
// and out, and the unseen counts a page would report.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>

#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "EventLoopQueue.h"

class SidebarService final : public ChannelsKit::ChannelsService {
public:
    std::mutex mutex;
    QStringList created;
    std::optional<ChannelsKit::ChannelsError> failure;
    bool failOther = false;

    ChannelsKit::ChannelsIdentity currentIdentity(std::stop_token) override { return { "t", "u-ana", "ana@example.com" }; }
    std::vector<ChannelsKit::Channel> listChannels(std::stop_token) override
    {
        throw ChannelsKit::ChannelsError(ChannelsKit::ChannelsError::Kind::network);
    }
    ChannelsKit::Channel createChannel(const std::string& name, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        created.append(QString::fromStdString(name));
        if (failure) {
            throw *failure;
        }
        if (failOther) {
            throw std::runtime_error("502");
        }
        return { .id = "new-" + name, .ownerID = "u-ana", .name = name };
    }
    std::vector<ChannelsKit::ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    std::optional<ChannelsKit::ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        return std::nullopt;
    }
    ChannelsKit::ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("no");
    }
    ChannelsKit::ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("no");
    }
    std::vector<ChannelsKit::ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("no");
    }
    std::vector<ChannelsKit::ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelTask createTask(const std::string&, const std::string&, ChannelsKit::ChannelTaskStatus,
        std::optional<std::int64_t>, const ChannelsKit::OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("no");
    }
    ChannelsKit::ChannelTask updateTask(const std::string&, const ChannelsKit::TaskPatch&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("no");
    }
};

class StandInAccount : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn MEMBER signedIn NOTIFY phaseChanged)

public:
    bool signedIn = true;

Q_SIGNALS:
    void phaseChanged();
};

class ChannelFixtures : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList created READ created NOTIFY changed)

public:
    ChannelFixtures() { QQmlEngine::setObjectOwnership(&account_, QQmlEngine::CppOwnership); }

    // A list model holding channels named `names` (ids "c0", "c1", …), or none for `names` null.
    Q_INVOKABLE QObject* makeList(const QStringList& names)
    {
        std::vector<ChannelsKit::Channel> channels;
        for (int i = 0; i < names.size(); ++i) {
            channels.push_back({ .id = "c" + std::to_string(i), .ownerID = "u-ana", .name = names[i].toStdString() });
        }
        service_ = std::make_shared<SidebarService>();
        auto list = CorvelleUI::ChannelsViewModel::create(service_, {},
            CorvelleUI::ChannelRuntime { executor_, mainQueue_, nullptr }, std::move(channels),
            ChannelsKit::ChannelsIdentity { "t", "u-ana", "ana@example.com" });
        QQmlEngine::setObjectOwnership(list.get(), QQmlEngine::CppOwnership);
        lists_.push_back(list);
        return list.get();
    }
    // What a channel's page reports when it recounts.
    Q_INVOKABLE void report(QObject* list, const QString& id, int count)
    {
        auto* model = qobject_cast<CorvelleUI::ChannelsViewModel*>(list);
        const auto channel = model ? model->channelWithID(id.toStdString()) : std::nullopt;
        if (channel) {
            const auto page = model->pageViewModel(*channel);
            page->onUnseenCountChanged(channel->id, count);
        }
    }
    // The next creations fail with a channel error (`network`) or another error, or succeed.
    Q_INVOKABLE void failCreations(const QString& how)
    {
        std::lock_guard lock(service_->mutex);
        service_->failure.reset();
        service_->failOther = how == QStringLiteral("other");
        if (how == QStringLiteral("network")) {
            service_->failure = ChannelsKit::ChannelsError(ChannelsKit::ChannelsError::Kind::network);
        }
    }
    Q_INVOKABLE QObject* account(bool signedIn)
    {
        account_.signedIn = signedIn;
        Q_EMIT account_.phaseChanged();
        return &account_;
    }
    QStringList created() const
    {
        if (!service_) {
            return {};
        }
        std::lock_guard lock(service_->mutex);
        return service_->created;
    }
    Q_INVOKABLE void reset()
    {
        lists_.clear();
        service_.reset();
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<Support::ThreadPoolExecutor> executor_ = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<EventLoopQueue> mainQueue_ = std::make_shared<EventLoopQueue>();
    std::shared_ptr<SidebarService> service_;
    std::vector<std::shared_ptr<CorvelleUI::ChannelsViewModel>> lists_;
    StandInAccount account_;
};
