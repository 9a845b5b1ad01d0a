#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

#include "CorvelleUI/Panels/RecordForChannelViewModel.h"

// Record-for-channel sheets for the view tests: two channels whose types and members load at
// once, the user a member or the owner of the first, optionally with names too long for the
// sheet. The fixture keeps every model it made.
class RecordForChannelFixtures : public QObject {
    Q_OBJECT

public:
    // `role` is the user's role in the first channel ("member", "owner"); `channelCount` 0 gives
    // a sheet with no channel at all; `longNames` gives names wider than the fields.
    Q_INVOKABLE QObject* makeSheet(const QString& role, int channelCount, bool longNames)
    {
        const std::string longTail = longNames ? "-with-a-very-long-name-that-goes-on-and-on-until-the-end" : "";
        std::vector<ChannelsKit::Channel> channels;
        for (int i = 0; i < channelCount; ++i) {
            const std::string name = (i == 0 ? "design" : "ops") + longTail;
            channels.push_back({ .id = i == 0 ? "design" : "ops", .ownerID = "u-owner", .name = name });
        }
        ChannelsKit::MeetingType weekly;
        weekly.id = "weekly";
        weekly.name = "Weekly sync";
        weekly.analysisVisibility = "custom";
        weekly.analysisViewers = { "u-ann" };
        ChannelsKit::MeetingType retro;
        retro.id = "retro";
        retro.name = "Retro";
        retro.emoji = "\u2728";
        const std::vector<CorvelleUI::ChannelMemberDisplay> members {
            { "u-me", std::string("me@example.com"), role.toStdString() },
            { "u-ann", std::string("ann" + longTail + "@example.com"), "member" },
            { "u-bo", std::nullopt, "admin" },
        };
        CorvelleUI::RecordForChannelViewModel::Inputs inputs;
        inputs.channels = std::move(channels);
        inputs.myUserID = std::string("u-me");
        inputs.myEmail = std::string("me@example.com");
        inputs.loadTypes = [weekly, retro](const std::string& channel, auto done) {
            done(channel == "design" ? std::vector { weekly, retro } : std::vector<ChannelsKit::MeetingType> {});
        };
        inputs.loadMembers = [members](const std::string&, auto done) { done(members); };
        auto model = std::make_unique<CorvelleUI::RecordForChannelViewModel>(std::move(inputs));
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        model->onStart = [this](const CorvelleUI::RecordForChannelChoice& choice) {
            started_.push_back(QString::fromStdString(choice.channelID));
        };
        model->onCancel = [this] { ++cancelled_; };
        model->onOpenMenu = [this](CorvelleUI::RecordForChannelMenu menu, QPointF) {
            opened_.push_back(menu == CorvelleUI::RecordForChannelMenu::channel ? QStringLiteral("channel")
                    : menu == CorvelleUI::RecordForChannelMenu::type            ? QStringLiteral("type")
                    : menu == CorvelleUI::RecordForChannelMenu::about           ? QStringLiteral("about")
                                                                                : QStringLiteral("visibility"));
        };
        model->load();
        models_.push_back(std::move(model));
        return models_.back().get();
    }
    Q_INVOKABLE QStringList started() const { return started_; }
    Q_INVOKABLE int cancelled() const { return cancelled_; }
    Q_INVOKABLE QStringList opened() const { return opened_; }
    Q_INVOKABLE void reset()
    {
        started_.clear();
        opened_.clear();
        cancelled_ = 0;
    }

private:
    std::vector<std::unique_ptr<CorvelleUI::RecordForChannelViewModel>> models_;
    QStringList started_;
    QStringList opened_;
    int cancelled_ = 0;
};
