#pragma once

// What the channel page's views are tested with: pages over a service whose tables the test
// fills (members, profiles, the shared page), whose lookups and page reads it may hold until it
// lets them go or fail, and whose calls it reads back.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "Support/Executor.h"
#include "EventLoopQueue.h"

class PageViewService final : public ChannelsKit::ChannelsService {
public:
    std::mutex mutex;
    std::condition_variable released;
    QStringList calls;
    ChannelsKit::ChannelsIdentity identity { "t", "u-ana", "ana@example.com" };
    std::vector<ChannelsKit::ChannelMember> members;
    std::map<std::string, ChannelsKit::ProfileLookup> profiles;
    std::optional<ChannelsKit::ChannelPage> page;
    // Operations that wait until the test lets them go, and those that fail when they run.
    std::map<std::string, int> held;
    std::map<std::string, std::string> failures;

    // Records the call, waits while it is held, then throws the failure scripted for it.
    void enter(const std::string& name, const std::string& detail = {})
    {
        std::unique_lock lock(mutex);
        calls.append(QString::fromStdString(detail.empty() ? name : name + ":" + detail));
        released.wait(lock, [&] { return held[name] == 0; });
        if (const auto found = failures.find(name); found != failures.end()) {
            if (found->second == "network") {
                throw ChannelsKit::ChannelsError(ChannelsKit::ChannelsError::Kind::network);
            }
            throw std::runtime_error(found->second);
        }
    }

    ChannelsKit::ChannelsIdentity currentIdentity(std::stop_token) override
    {
        enter("currentIdentity");
        std::lock_guard lock(mutex);
        return identity;
    }
    std::vector<ChannelsKit::Channel> listChannels(std::stop_token) override { return {}; }
    ChannelsKit::Channel createChannel(const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("no");
    }
    std::vector<ChannelsKit::ChannelMember> listMembers(const std::string&, std::stop_token) override
    {
        enter("listMembers");
        std::lock_guard lock(mutex);
        return members;
    }
    std::optional<ChannelsKit::ProfileLookup> lookupProfileByEmail(const std::string& email, std::stop_token) override
    {
        enter("lookupProfileByEmail", email);
        std::lock_guard lock(mutex);
        const auto found = profiles.find(email);
        return found == profiles.end() ? std::nullopt : std::optional(found->second);
    }
    ChannelsKit::ChannelMember addMember(const std::string& channelID, const std::string& userID, std::stop_token) override
    {
        enter("addMember", userID);
        return { .channelID = channelID, .userID = userID };
    }
    ChannelsKit::ChannelMember addSelfAsOwner(const std::string& channelID, std::stop_token) override
    {
        return { .channelID = channelID, .userID = identity.userID, .role = ChannelsKit::ChannelRole::owner };
    }
    std::vector<ChannelsKit::ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("no");
    }
    std::vector<ChannelsKit::ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelSeen markSeen(const std::string& channelID, std::stop_token) override
    {
        enter("markSeen");
        return { .channelID = channelID, .userID = identity.userID };
    }
    // The calls tab's tables: a channel without calls yet.
    std::vector<ChannelsKit::CallSession> listSessions(const std::string&, std::stop_token) override
    {
        enter("listSessions");
        return {};
    }
    std::vector<ChannelsKit::MeetingType> listMeetingTypes(const std::string&, std::stop_token) override { return {}; }
    std::vector<ChannelsKit::ChannelRecording> listContributions(
        const std::string&, const ChannelsKit::OptionalText&, std::stop_token) override
    {
        return {};
    }
    std::vector<ChannelsKit::SessionAnalysis> fetchAnalyses(const ChannelsKit::TextList&, std::stop_token) override
    {
        return {};
    }
    ChannelsKit::ChannelTask createTask(const std::string&, const std::string&, ChannelsKit::ChannelTaskStatus,
        std::optional<std::int64_t>, const ChannelsKit::OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("no");
    }
    ChannelsKit::ChannelTask updateTask(const std::string&, const ChannelsKit::TaskPatch&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("no");
    }
    // The settings tab's lists beyond the members: none.
    std::vector<ChannelsKit::ChannelInvite> listInvites(const std::string&, std::stop_token) override { return {}; }
    std::vector<ChannelsKit::ReportKit> listReportKits(const std::string&, std::stop_token) override { return {}; }
    std::vector<ChannelsKit::ChannelLens> listLenses(const std::string&, std::stop_token) override { return {}; }
    std::optional<ChannelsKit::ChannelPage> getPage(const std::string&, std::stop_token) override
    {
        enter("getPage");
        std::lock_guard lock(mutex);
        return page;
    }
    ChannelsKit::ChannelPage upsertPage(const std::string& channelID, const std::string& content, std::stop_token) override
    {
        enter("upsertPage", content);
        std::lock_guard lock(mutex);
        page = ChannelsKit::ChannelPage { .channelID = channelID,
            .content = content,
            .updatedBy = identity.userID,
            .updatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString() };
        return *page;
    }
};

class ChannelPageFixtures : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY changed)

public:
    ~ChannelPageFixtures() override { reset(); }

    // A page of the channel "c1" named `options.name` (default "design"), owned by
    // `options.ownerID` (default "u-owner"), with the dashboard policy `options.policy` (default
    // "none"). `options.members` lists [userID, role] pairs in
    // order; the signed-in user is u-ana unless `options.signedOut`. `options.emails` maps user
    // ids to the addresses the page knows; `options.welcome` true shows the welcome card (no
    // setting stored). The page loads at once unless `options.idle`.
    Q_INVOKABLE QObject* makePage(const QVariantMap& options)
    {
        service_ = std::make_shared<PageViewService>();
        for (const auto& pair : options.value(QStringLiteral("members")).toList()) {
            const auto fields = pair.toList();
            service_->members.push_back({ .channelID = "c1",
                .userID = fields.value(0).toString().toStdString(),
                .role = ChannelsKit::channelRoleFromString(fields.value(1).toString().toStdString())
                            .value_or(ChannelsKit::ChannelRole::member) });
        }
        ChannelsKit::Channel channel { .id = "c1",
            .ownerID = options.value(QStringLiteral("ownerID"), QStringLiteral("u-owner")).toString().toStdString(),
            .name = options.value(QStringLiteral("name"), QStringLiteral("design")).toString().toStdString(),
            .dashboardPolicy = options.value(QStringLiteral("policy"), QStringLiteral("none")).toString().toStdString() };
        CorvelleUI::ChannelPageViewModel::Seeds seeds;
        const auto emails = options.value(QStringLiteral("emails")).toMap();
        for (auto it = emails.begin(); it != emails.end(); ++it) {
            seeds.emailByUserID[it.key().toStdString()] = it.value().toString().toStdString();
        }
        std::optional<ChannelsKit::ChannelsIdentity> identity;
        if (!options.value(QStringLiteral("signedOut")).toBool()) {
            identity = service_->identity;
        }
        auto page = CorvelleUI::ChannelPageViewModel::create(std::move(channel), service_, identity,
            std::move(seeds), CorvelleUI::ChannelRuntime { executor_, mainQueue_, nullptr });
        const bool welcome = options.value(QStringLiteral("welcome")).toBool();
        page->callbacks.readSetting = [welcome, settings = settings_](const std::string& key) -> std::optional<std::string> {
            std::lock_guard lock(settings->mutex);
            if (const auto found = settings->values.find(key); found != settings->values.end()) {
                return found->second;
            }
            if (!welcome && key.rfind("channel.welcomed.", 0) == 0) {
                return std::string("1");
            }
            return std::nullopt;
        };
        page->callbacks.writeSetting = [settings = settings_](const std::string& key, const std::string& value) {
            std::lock_guard lock(settings->mutex);
            settings->values[key] = value;
        };
        QQmlEngine::setObjectOwnership(page.get(), QQmlEngine::CppOwnership);
        pages_.push_back(page);
        if (!options.value(QStringLiteral("idle")).toBool()) {
            page->feed().load();
        }
        return page.get();
    }
    // An account the lookups find.
    Q_INVOKABLE void addProfile(const QString& email, const QString& userID)
    {
        std::lock_guard lock(service_->mutex);
        service_->profiles[email.toStdString()] = { userID.toStdString(), email.toStdString() };
    }
    // Holds (true) or lets go (false) every call of the operation.
    Q_INVOKABLE void hold(const QString& operation, bool held)
    {
        {
            std::lock_guard lock(service_->mutex);
            service_->held[operation.toStdString()] = held ? 1 : 0;
        }
        service_->released.notify_all();
        Q_EMIT changed();
    }
    // The operation fails from now on with a channel error ("network") or another one; "" heals it.
    Q_INVOKABLE void fail(const QString& operation, const QString& how)
    {
        std::lock_guard lock(service_->mutex);
        if (how.isEmpty()) {
            service_->failures.erase(operation.toStdString());
        } else {
            service_->failures[operation.toStdString()] = how.toStdString();
        }
    }
    // The shared page on the server; an empty `updatedAt` gives none.
    Q_INVOKABLE void setServerPage(const QString& content, const QString& updatedBy, const QString& updatedAt)
    {
        std::lock_guard lock(service_->mutex);
        service_->page = ChannelsKit::ChannelPage { .channelID = "c1",
            .content = content.toStdString(),
            .updatedBy = updatedBy.isEmpty() ? std::nullopt : std::optional(updatedBy.toStdString()),
            .updatedAt = updatedAt.isEmpty() ? std::nullopt : std::optional(updatedAt.toStdString()) };
    }
    Q_INVOKABLE QString serverPageContent() const
    {
        std::lock_guard lock(service_->mutex);
        return service_->page ? QString::fromStdString(service_->page->content) : QString();
    }
    Q_INVOKABLE QString setting(const QString& key) const
    {
        std::lock_guard lock(settings_->mutex);
        const auto found = settings_->values.find(key.toStdString());
        return found == settings_->values.end() ? QString() : QString::fromStdString(found->second);
    }
    QStringList calls() const
    {
        if (!service_) {
            return {};
        }
        std::lock_guard lock(service_->mutex);
        return service_->calls;
    }
    Q_INVOKABLE void reset()
    {
        if (service_) {
            {
                std::lock_guard lock(service_->mutex);
                service_->held.clear();
            }
            service_->released.notify_all();
        }
        // Pages stay alive: their work may still be on its way back.
        settings_ = std::make_shared<Settings>();
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    struct Settings {
        std::mutex mutex;
        std::map<std::string, std::string> values;
    };
    std::shared_ptr<Support::ThreadPoolExecutor> executor_ = std::make_shared<Support::ThreadPoolExecutor>(4);
    std::shared_ptr<EventLoopQueue> mainQueue_ = std::make_shared<EventLoopQueue>();
    std::shared_ptr<PageViewService> service_;
    std::shared_ptr<Settings> settings_ = std::make_shared<Settings>();
    std::vector<std::shared_ptr<CorvelleUI::ChannelPageViewModel>> pages_;
};
