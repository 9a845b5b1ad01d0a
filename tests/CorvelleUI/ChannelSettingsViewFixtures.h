#pragma once

// What the channel settings tab is tested with: a settings model over a scripted service, as
// owner, admin or plain member, with empty, full or awkward lists, or a load that fails.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QTemporaryDir>
#include <fstream>

#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "CorvelleUI/Channels/Settings/SettingsModelFixture.h"
#include "EventLoopQueue.h"
#include "Support/Executor.h"

class ChannelSettingsFixtures : public QObject {
    Q_OBJECT

public:
    // A model for the viewer `role` ("owner", "admin", "member") over `content`: "full" (members,
    // an invite, a type, a lens, a report type), "empty" (the viewer alone), "awkward" (names
    // with markup, bidirectional and control characters, a 300-character address), "failing"
    // (every member list answered with a server error), or "many" (10,000 members, 500 invites).
    Q_INVOKABLE QObject* makeSettings(const QString& role, const QString& content)
    {
        using namespace ChannelsKit;
        auto service = std::make_shared<SettingsModelTesting::SettingsService>();
        const auto viewerRole = channelRoleFromString(role.toStdString()).value_or(ChannelRole::member);
        std::map<std::string, std::string> emails { { "u-bo", "bo@example.com" }, { "u-cy", "cy@example.com" } };
        service->members = { SettingsModelTesting::settingsMember("u-ana", viewerRole) };
        if (viewerRole != ChannelRole::owner) {
            service->members.push_back(SettingsModelTesting::settingsMember("u-own", ChannelRole::owner));
            emails["u-own"] = "owner@example.com";
        }
        if (content == QStringLiteral("full")) {
            service->members.push_back(SettingsModelTesting::settingsMember("u-bo", ChannelRole::admin));
            service->members.push_back(SettingsModelTesting::settingsMember("u-cy"));
            service->invites = { ChannelInvite { .id = "i1", .channelID = "c1", .email = "dee@example.com" } };
            service->meetingTypes = { MeetingType { .id = "t1", .channelID = "c1", .name = "Weekly sync" } };
            service->lenses = { ChannelLens { .id = "l1", .channelID = "c1", .name = "Our discovery" } };
            service->kits = { ReportKit {
                .id = "k1", .channelID = "c1", .name = "Weekly digest", .schedule = "weekly", .enabled = true } };
        } else if (content == QStringLiteral("awkward")) {
            service->members.push_back(SettingsModelTesting::settingsMember("u-bo"));
            service->members.push_back(SettingsModelTesting::settingsMember("u-cy"));
            emails["u-bo"] = "<b>bo</b>&amp;@example.com";
            emails["u-cy"]
                = std::string(150, 'a') + "\u05e9\u05dc\u05d5\u05dd\x01" + std::string(150, 'z') + "@example.com";
            service->invites = { ChannelInvite { .id = "i1", .channelID = "c1", .email = "<i>x</i>&lt;@example.com" } };
            service->meetingTypes = { MeetingType { .id = "t-odd",
                .channelID = "c1",
                .name = "<b>Sync</b> & \u05e9\u05dc\u05d5\u05dd",
                .defaultVisibility = "bogus" } };
        } else if (content == QStringLiteral("autoshare")) {
            // One type that shares by itself, one that asks; the member agreed to neither yet.
            service->meetingTypes = {
                MeetingType {
                    .id = "t-daily", .channelID = "c1", .name = "Daily stand-up", .color = "gold", .autoShare = true },
                MeetingType { .id = "t1", .channelID = "c1", .name = "Weekly sync" }
            };
        } else if (content == QStringLiteral("failing")) {
            service->failures["listMembers"] = std::make_exception_ptr(ChannelsError::server("500"));
        } else if (content == QStringLiteral("many")) {
            for (int i = 0; i < 10000; ++i) {
                service->members.push_back(SettingsModelTesting::settingsMember("u-m" + std::to_string(i)));
            }
            for (int i = 0; i < 500; ++i) {
                service->invites.push_back(ChannelInvite { .id = "i" + std::to_string(i),
                    .channelID = "c1",
                    .email = "p" + std::to_string(i) + "@example.com" });
            }
        }
        service->profiles["new@example.com"] = ProfileLookup { "u-new", "new@example.com" };
        auto seedMembers = service->members;
        auto model = std::make_shared<CorvelleUI::ChannelSettingsViewModel>(service->channel, service,
            ChannelsIdentity { "t", "u-ana", "ana@example.com" },
            CorvelleUI::ChannelSettingsViewModel::Seeds { .members = std::move(seedMembers), .emailByUserID = emails },
            CorvelleUI::ChannelRuntime { executor_, mainQueue_, nullptr, nullptr });
        // This computer's settings: kept here, read and written from any thread.
        model->readSetting = [stored = stored_](const std::string& key) { return stored->read(key); };
        model->writeSetting
            = [stored = stored_](const std::string& key, const std::string& value) { stored->write(key, value); };
        model->meetingTypesEditor()->callSharing()->readSharesMyCalls();
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        services_.push_back(service);
        models_.push_back(model);
        return model.get();
    }
    // The calls the newest model's service has had, as "name" or "name:detail".
    Q_INVOKABLE QStringList calls() const
    {
        QStringList list;
        if (!services_.empty()) {
            for (const auto& call : services_.back()->callsSoFar()) {
                list.append(QString::fromStdString(call));
            }
        }
        return list;
    }
    // Holds, or lets go, the newest service's e-mail lookups.
    Q_INVOKABLE void holdLookups(bool hold)
    {
        if (!services_.empty()) {
            services_.back()->holdLookups(hold);
        }
    }
    // The newest service answers its member lists again.
    Q_INVOKABLE void heal()
    {
        if (!services_.empty()) {
            services_.back()->failures.clear();
        }
    }
    // A Markdown document of `characters` characters in a scratch folder; its path.
    Q_INVOKABLE QString writeDocument(const QString& name, int characters)
    {
        const auto path = documents_.filePath(name);
        std::string text = "# Plan\n";
        while (text.size() < static_cast<std::size_t>(characters)) {
            text += "- step\n";
        }
        text.resize(static_cast<std::size_t>(characters));
        std::ofstream(path.toStdString(), std::ios::binary) << text;
        return path;
    }
    // A setting as this computer keeps it; empty when never written.
    Q_INVOKABLE QString storedSetting(const QString& key) const
    {
        return QString::fromStdString(stored_->read(key.toStdString()).value_or(""));
    }
    Q_INVOKABLE void reset()
    {
        stored_->clear();
        for (const auto& service : services_) {
            service->holdLookups(false);
        }
        models_.clear();
    }

private:
    struct StoredSettings {
        std::mutex mutex;
        std::map<std::string, std::string> values;
        std::optional<std::string> read(const std::string& key)
        {
            const std::lock_guard lock(mutex);
            const auto found = values.find(key);
            return found == values.end() ? std::nullopt : std::optional(found->second);
        }
        void write(const std::string& key, const std::string& value)
        {
            const std::lock_guard lock(mutex);
            values[key] = value;
        }
        void clear()
        {
            const std::lock_guard lock(mutex);
            values.clear();
        }
    };
    std::shared_ptr<StoredSettings> stored_ = std::make_shared<StoredSettings>();
    std::shared_ptr<Support::ThreadPoolExecutor> executor_ = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<EventLoopQueue> mainQueue_ = std::make_shared<EventLoopQueue>();
    std::vector<std::shared_ptr<SettingsModelTesting::SettingsService>> services_;
    QTemporaryDir documents_;
    std::vector<std::shared_ptr<CorvelleUI::ChannelSettingsViewModel>> models_;
};
