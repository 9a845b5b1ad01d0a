#pragma once

// What the Dashboard tab's view is tested with: a dashboard model over a service whose answer
// the test scripts (figures, the policy's refusal or a failure) and may hold until it lets it go.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelTestContexts.h"
#include "CorvelleUI/Channels/Dashboard/ChannelDashboardViewModel.h"
#include "EventLoopQueue.h"
#include "Support/Executor.h"

class DashboardViewService final : public ChannelsKit::ChannelsService {
public:
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    int calls = 0;
    // "figures", "off" (the policy's refusal) or "fail".
    std::string answer = "figures";
    ChannelsKit::DashboardSnapshot figures;

    // Nothing else is asked of this service.
    ChannelsKit::ChannelsIdentity currentIdentity(std::stop_token) override
    {
        return { "token-a", "u-ana", "ana@example.com" };
    }
    std::vector<ChannelsKit::Channel> listChannels(std::stop_token) override { return {}; }
    ChannelsKit::Channel createChannel(const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("unused");
    }
    std::vector<ChannelsKit::ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    std::optional<ChannelsKit::ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        return std::nullopt;
    }
    ChannelsKit::ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("unused");
    }
    ChannelsKit::ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("unused");
    }
    std::vector<ChannelsKit::ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("unused");
    }
    std::vector<ChannelsKit::ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelTask createTask(const std::string&, const std::string&, ChannelsKit::ChannelTaskStatus,
        std::optional<std::int64_t>, const ChannelsKit::OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("unused");
    }
    ChannelsKit::ChannelTask updateTask(const std::string&, const ChannelsKit::TaskPatch&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("unused");
    }

    ChannelsKit::DashboardSnapshot dashboard(const std::string&, std::stop_token) override
    {
        std::unique_lock lock(mutex);
        ++calls;
        released.wait(lock, [&] { return !held; });
        if (answer == "off") {
            throw ChannelsKit::ChannelsError(ChannelsKit::ChannelsError::Kind::dashboardOff);
        }
        if (answer == "fail") {
            throw ChannelsKit::ChannelsError::server("dashboard failed");
        }
        return figures;
    }
};

class ChannelDashboardFixtures : public QObject {
    Q_OBJECT
    Q_PROPERTY(int calls READ calls NOTIFY changed)

public:
    ~ChannelDashboardFixtures() override { reset(); }

    // A dashboard model of the channel "design" whose reference day is Wednesday 2024-05-08 in
    // UTC. `options.answer` is "figures" (default), "off" or "fail"; `options.figures` holds the
    // snapshot's fields by name (meetingsTotal, sidesShared, hoursTranscribed, timeSavedHours,
    // tasksOpen, tasksDone, tasksOverdue, tasksBornFromCalls, tasksDoneFromCalls, scope,
    // weekly: [[week, count]], types: [[type, count]], people: [[userID, open, done, overdue]]);
    // `options.emails` maps member ids to addresses (members without one are listed in
    // `options.members`); `options.me` is the user's id; `options.held` holds the first answer.
    Q_INVOKABLE QObject* makeDashboard(const QVariantMap& options)
    {
        service_ = std::make_shared<DashboardViewService>();
        service_->answer = options.value(QStringLiteral("answer"), QStringLiteral("figures")).toString().toStdString();
        service_->figures = snapshotOf(options.value(QStringLiteral("figures")).toMap());
        service_->held = options.value(QStringLiteral("held")).toBool();
        const auto calendar = Support::Calendar::named("UTC");
        auto& context = contexts_.make(ChannelsKit::Channel { .id = "c1", .name = "design" }, service_,
            CorvelleUI::ChannelRuntime { executor_, mainQueue_, nullptr });
        auto model = std::make_shared<CorvelleUI::ChannelDashboardViewModel>(context,
            *Support::Date::parseIso8601("2024-05-08T09:00:00Z"), calendar,
            CorvelleUI::ChannelDateFormatter("yyyy-MM-dd", calendar));
        std::map<std::string, CorvelleUI::ChannelMemberDisplay> displays;
        for (const auto& id : options.value(QStringLiteral("members")).toStringList()) {
            displays[id.toStdString()] = { id.toStdString(), std::nullopt, "member" };
        }
        const auto emails = options.value(QStringLiteral("emails")).toMap();
        for (auto it = emails.begin(); it != emails.end(); ++it) {
            displays[it.key().toStdString()]
                = { it.key().toStdString(), it.value().toString().toStdString(), "member" };
        }
        model->displayProvider
            = [displays](const std::string& userID) -> std::optional<CorvelleUI::ChannelMemberDisplay> {
            const auto found = displays.find(userID);
            return found == displays.end() ? std::nullopt : std::optional(found->second);
        };
        const auto me = options.value(QStringLiteral("me")).toString().toStdString();
        model->myUserIDProvider
            = [me]() -> std::optional<std::string> { return me.empty() ? std::nullopt : std::optional(me); };
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        models_.push_back(model);
        return model.get();
    }
    // Holds (true) or lets go (false) the answers.
    Q_INVOKABLE void hold(bool held)
    {
        {
            std::lock_guard lock(service_->mutex);
            service_->held = held;
        }
        service_->released.notify_all();
    }
    // What the next answers are: "figures", "off" or "fail", with new figures when given.
    Q_INVOKABLE void answerWith(const QString& answer, const QVariantMap& figures = {})
    {
        std::lock_guard lock(service_->mutex);
        service_->answer = answer.toStdString();
        if (!figures.isEmpty()) {
            service_->figures = snapshotOf(figures);
        }
    }
    int calls() const
    {
        if (!service_) {
            return 0;
        }
        std::lock_guard lock(service_->mutex);
        return service_->calls;
    }
    Q_INVOKABLE void reset()
    {
        if (service_) {
            hold(false);
        }
        // Models stay alive: their work may still be on its way back.
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    static ChannelsKit::DashboardSnapshot snapshotOf(const QVariantMap& fields)
    {
        ChannelsKit::DashboardSnapshot snapshot;
        const auto count = [&](const char* name) { return fields.value(QString::fromLatin1(name)).toLongLong(); };
        snapshot.meetingsTotal = count("meetingsTotal");
        snapshot.sidesShared = count("sidesShared");
        snapshot.hoursTranscribed = fields.value(QStringLiteral("hoursTranscribed")).toDouble();
        snapshot.timeSavedHours = fields.value(QStringLiteral("timeSavedHours")).toDouble();
        snapshot.tasksOpen = count("tasksOpen");
        snapshot.tasksDone = count("tasksDone");
        snapshot.tasksOverdue = count("tasksOverdue");
        snapshot.tasksBornFromCalls = count("tasksBornFromCalls");
        snapshot.tasksDoneFromCalls = count("tasksDoneFromCalls");
        snapshot.scope = fields.value(QStringLiteral("scope"), QStringLiteral("all")).toString().toStdString();
        for (const auto& entry : fields.value(QStringLiteral("weekly")).toList()) {
            const auto pair = entry.toList();
            snapshot.meetingsWeekly.push_back({ pair.value(0).toString().toStdString(), pair.value(1).toLongLong() });
        }
        for (const auto& entry : fields.value(QStringLiteral("types")).toList()) {
            const auto pair = entry.toList();
            snapshot.meetingsByType.push_back({ pair.value(0).toString().toStdString(), pair.value(1).toLongLong() });
        }
        for (const auto& entry : fields.value(QStringLiteral("people")).toList()) {
            const auto row = entry.toList();
            snapshot.perPerson.push_back({ row.value(0).toString().toStdString(), row.value(1).toLongLong(),
                row.value(2).toLongLong(), row.value(3).toLongLong() });
        }
        return snapshot;
    }

    std::shared_ptr<Support::ThreadPoolExecutor> executor_ = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<EventLoopQueue> mainQueue_ = std::make_shared<EventLoopQueue>();
    std::shared_ptr<DashboardViewService> service_;
    ChannelTestContexts contexts_;
    std::vector<std::shared_ptr<CorvelleUI::ChannelDashboardViewModel>> models_;
};
