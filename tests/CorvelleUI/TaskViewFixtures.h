#pragma once

// What the Tasks tab's views are tested with: real channel pages over a backend held in memory
// that answers task reads and writes (and can fail them), the e-mails the pages hand to the mail
// composer, and a page clock the test sets.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelTestContexts.h"
#include "CorvelleUI/Channels/Reports/ChannelReportsViewModel.h"
#include "CorvelleUI/Channels/Tasks/ChannelTasksPaneModel.h"
#include "EventLoopQueue.h"
#include "Support/Clock.h"
#include "Support/Executor.h"

class TaskBoardService final : public ChannelsKit::ChannelsService {
public:
    std::mutex mutex;
    std::vector<ChannelsKit::ChannelTask> tasks;
    std::vector<ChannelsKit::ChannelMember> members;
    std::vector<ChannelsKit::TaskPatch> patches;
    bool failUpdates = false;
    bool failLists = false;
    int nextID = 1;
    // Held, the report fetch and the generation wait (on their worker) until let go.
    bool holdReports = false;
    bool holdGenerate = false;
    std::condition_variable released;

    ChannelsKit::ChannelsIdentity currentIdentity(std::stop_token) override
    {
        return { "t", "u-ana", "ana@example.com" };
    }
    std::vector<ChannelsKit::Channel> listChannels(std::stop_token) override { return {}; }
    ChannelsKit::Channel createChannel(const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("no");
    }
    std::vector<ChannelsKit::ChannelMember> listMembers(const std::string&, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        return members;
    }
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
    std::vector<ChannelsKit::ChannelTask> listTasks(const std::string&, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        if (failLists) {
            throw ChannelsKit::ChannelsError(ChannelsKit::ChannelsError::Kind::network);
        }
        return tasks;
    }
    ChannelsKit::ChannelTask createTask(const std::string& channelID, const std::string& title,
        ChannelsKit::ChannelTaskStatus status, std::optional<std::int64_t> weekday,
        const ChannelsKit::OptionalText& assigneeID, std::int64_t position, std::stop_token) override
    {
        return createTaskWithOrigin(channelID, title, status, weekday, assigneeID, position, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, {});
    }
    ChannelsKit::ChannelTask createTaskWithOrigin(const std::string& channelID, const std::string& title,
        ChannelsKit::ChannelTaskStatus status, std::optional<std::int64_t> weekday,
        const ChannelsKit::OptionalText& assigneeID, std::int64_t position,
        const ChannelsKit::OptionalText& description, const ChannelsKit::OptionalText&,
        const ChannelsKit::OptionalText&, const ChannelsKit::OptionalText& dueDate, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        ChannelsKit::ChannelTask row { .id = "t-new-" + std::to_string(nextID++),
            .channelID = channelID,
            .title = title,
            .description = description,
            .status = status,
            .assigneeID = assigneeID,
            .weekday = weekday,
            .dueDate = dueDate,
            .position = position };
        tasks.push_back(row);
        return row;
    }
    ChannelsKit::ChannelTask updateTask(
        const std::string& taskID, const ChannelsKit::TaskPatch& patch, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        patches.push_back(patch);
        if (failUpdates) {
            throw ChannelsKit::ChannelsError(ChannelsKit::ChannelsError::Kind::network);
        }
        for (auto& row : tasks) {
            if (row.id != taskID) {
                continue;
            }
            row.title = patch.title.value_or(row.title);
            row.status = patch.status.value_or(row.status);
            if (patch.description) {
                row.description = patch.description;
            }
            if (patch.assigneeID) {
                row.assigneeID = patch.assigneeID;
            }
            if (patch.dueDate.kind != ChannelsKit::ColumnEdit<std::string>::Kind::unchanged) {
                row.dueDate = patch.dueDate.value;
            }
            if (patch.weekday.kind != ChannelsKit::ColumnEdit<std::int64_t>::Kind::unchanged) {
                row.weekday = patch.weekday.value;
            }
            return row;
        }
        throw ChannelsKit::ChannelsError::server("no such task");
    }
    std::vector<ChannelsKit::ChannelReport> reports;
    std::vector<ChannelsKit::ReportKit> kits;
    bool failReports = false;
    bool failGenerate = false;
    std::vector<std::string> generatedKeys;

    std::vector<ChannelsKit::ChannelReport> fetchReports(const std::string&, std::stop_token) override
    {
        std::unique_lock lock(mutex);
        released.wait(lock, [this] { return !holdReports; });
        if (failReports) {
            throw ChannelsKit::ChannelsError(ChannelsKit::ChannelsError::Kind::network);
        }
        return reports;
    }
    std::vector<ChannelsKit::ReportKit> listReportKits(const std::string&, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        return kits;
    }
    std::string generateReport(const std::string& kitID, const std::string& periodKey, const std::string& periodLabel,
        const std::string& title, const std::string& body, std::stop_token) override
    {
        std::unique_lock lock(mutex);
        released.wait(lock, [this] { return !holdGenerate; });
        if (failGenerate) {
            throw ChannelsKit::ChannelsError::server("no");
        }
        generatedKeys.push_back(periodKey);
        // A report has its kit's audience.
        std::string visibility = "channel";
        for (const auto& kit : kits) {
            if (kit.id == kitID) {
                visibility = kit.visibility;
            }
        }
        reports.insert(reports.begin(),
            ChannelsKit::ChannelReport { .id = "r-" + std::to_string(reports.size() + 1),
                .channelID = "c1",
                .kitID = kitID,
                .periodKey = periodKey,
                .periodLabel = periodLabel,
                .title = title,
                .body = body,
                .visibility = visibility });
        return reports.front().id;
    }
    void deleteTask(const std::string& taskID, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        if (failUpdates) {
            throw ChannelsKit::ChannelsError(ChannelsKit::ChannelsError::Kind::network);
        }
        std::erase_if(tasks, [&](const ChannelsKit::ChannelTask& row) { return row.id == taskID; });
    }
};

class TaskFixtures : public QObject {
    Q_OBJECT
    // The e-mails handed to the mail composer, each "to|subject|body".
    Q_PROPERTY(QStringList mailed READ mailed NOTIFY mailedChanged)

public:
    // A held worker is let go, so that the pool can stop.
    ~TaskFixtures() override
    {
        for (const auto& service : services_) {
            {
                std::lock_guard lock(service->mutex);
                service->holdReports = false;
                service->holdGenerate = false;
            }
            service->released.notify_all();
        }
    }

    // A channel page over a fresh backend, loaded, with its tasks pane. `shape` picks the rows:
    // "empty" (no task), "full" (a dated, an overdue, a weekday, a restricted and a done task),
    // "people" (tasks of two members and one without an address), "failing" (the task list fails
    // until mended), "long" (1 000 tasks over 20
    // assignees), "marked" (titles with markup, an ampersand, right-to-left text and control
    // characters), "alone" (the user is the only member). The page's clock reads 15 December
    // 2026, noon UTC.
    Q_INVOKABLE QObject* makePane(const QString& shape)
    {
        auto service = std::make_shared<TaskBoardService>();
        const auto name = shape.toStdString();
        const auto member = [](std::string userID, ChannelsKit::ChannelRole role = ChannelsKit::ChannelRole::member) {
            return ChannelsKit::ChannelMember { .channelID = "c1", .userID = std::move(userID), .role = role };
        };
        const auto task
            = [](std::string id, std::string title, ChannelsKit::ChannelTaskStatus status, std::int64_t position) {
                  return ChannelsKit::ChannelTask { .id = std::move(id),
                      .channelID = "c1",
                      .title = std::move(title),
                      .status = status,
                      .position = position };
              };
        using Status = ChannelsKit::ChannelTaskStatus;
        service->members = { member("u-ana", ChannelsKit::ChannelRole::owner), member("u-bo"), member("7f3a-user") };
        if (name == "alone") {
            service->members = { member("u-ana", ChannelsKit::ChannelRole::owner) };
        } else if (name == "full" || name == "people") {
            auto brief = task("brief", "Write the brief", Status::todo, 0);
            brief.assigneeID = "u-bo";
            brief.dueDate = "2026-12-18";
            auto late = task("late", "Send the invoices", Status::todo, 1);
            late.assigneeID = "u-ana";
            late.dueDate = "2026-12-10";
            auto weekly = task("weekly", "Water the plants", Status::doing, 0);
            weekly.weekday = 2;
            weekly.assigneeID = "7f3a-user";
            auto secret = task("secret", "Review the salary sheet", Status::doing, 1);
            secret.visibilityRecordingID = "r1";
            secret.originRecordingID = "r1";
            secret.assigneeID = "u-bo";
            secret.description = "From **the call**: check each line.";
            auto shipped = task("shipped", "Ship the beta", Status::done, 0);
            shipped.assigneeID = "u-ana";
            shipped.dueDate = "2026-12-01";
            service->tasks = { brief, late, weekly, secret, shipped };
        } else if (name == "long") {
            for (int index = 0; index < 1000; ++index) {
                const auto status = index % 5 == 0 ? Status::done : (index % 3 == 0 ? Status::doing : Status::todo);
                auto row = task("t" + std::to_string(index), "Task number " + std::to_string(index), status, index);
                row.assigneeID = "u-" + std::to_string(index % 20);
                service->tasks.push_back(row);
            }
            for (int index = 0; index < 20; ++index) {
                service->members.push_back(member("u-" + std::to_string(index)));
            }
        } else if (name == "failing") {
            service->failLists = true;
        } else if (name == "marked") {
            service->tasks = { task("markup", "<b>bold</b> & <i>more</i>", Status::todo, 0),
                task("rtl", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", Status::todo, 1),
                task("control", "tab\there\u0007bell", Status::todo, 2) };
            service->tasks[0].description = "<b>not bold</b> & **bold**";
        }
        ChannelsKit::ChannelsIdentity identity { "t", "u-ana", "ana@example.com" };
        auto clock = std::make_shared<Support::ManualClock>(*Support::Date::parseIso8601("2026-12-15T12:00:00Z"));
        auto page = CorvelleUI::ChannelPageViewModel::create(
            ChannelsKit::Channel { .id = "c1", .ownerID = "u-ana", .name = "Launch" }, service, identity,
            { .members = service->members,
                .tasks = service->tasks,
                .emailByUserID = { { "u-ana", "ana@example.com" }, { "u-bo", "bo@example.com" } } },
            { executor_, queue_, nullptr, clock });
        page->callbacks.sendEmail = [this](const ZibboCore::EmailDraft& draft, const std::optional<std::string>&) {
            QString to;
            for (const auto& address : draft.to) {
                to += QString::fromStdString(address);
            }
            mailed_.append(to + "|" + QString::fromStdString(draft.subject) + "|" + QString::fromStdString(draft.body));
            Q_EMIT mailedChanged();
            return !failMail_;
        };
        layoutWrites_.clear();
        page->callbacks.writeSetting = [this](const std::string& key, const std::string& value) {
            if (key.starts_with("channel.tasksview.")) {
                layoutWrites_.append(QString::fromStdString(key + "=" + value));
            }
        };
        page->feed().load();
        services_.push_back(service);
        clocks_.push_back(clock);
        pages_.push_back(page);
        auto* pane = page->tasks().tasksPane();
        QQmlEngine::setObjectOwnership(pane, QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(page.get(), QQmlEngine::CppOwnership);
        return pane;
    }
    // A reports tab over a fresh backend: "empty" (no report, one enabled kit), "list" (three
    // reports of every audience and fallback, two kits of which one is disabled), "failing" (the
    // report fetch fails until mended), "nokits" (no enabled kit). The clock reads Tuesday
    // 15 December 2026; a generation's body says which period it was made for.
    Q_INVOKABLE QObject* makeReports(const QString& shape)
    {
        auto service = std::make_shared<TaskBoardService>();
        const auto name = shape.toStdString();
        using ChannelsKit::ChannelReport;
        using ChannelsKit::ReportKit;
        service->kits
            = { ReportKit { .id = "k-sync", .channelID = "c1", .name = "Weekly sync", .visibility = "channel" },
                  ReportKit { .id = "k-off", .channelID = "c1", .name = "Retired", .enabled = false } };
        if (name == "list") {
            service->kits.push_back(ReportKit { .id = "k-lead",
                .channelID = "c1",
                .name = "Leadership digest with a very long name that goes on",
                .visibility = "owner_admins" });
            service->reports = {
                ChannelReport { .id = "r3",
                    .channelID = "c1",
                    .kitID = "k-sync",
                    .periodLabel = "Week 51, 2026",
                    .title = "  Weekly sync — Week 51, 2026\n",
                    .body = "# Summary\n\n2 calls this period\n\n- <b>not bold</b> & [a link](https://example.com)",
                    .visibility = "channel" },
                ChannelReport { .id = "r2",
                    .channelID = "c1",
                    .kitID = "gone",
                    .periodLabel = "\n",
                    .title = "   ",
                    .visibility = "admins" },
                ChannelReport { .id = "r1",
                    .channelID = "c1",
                    .kitID = "k-off",
                    .periodLabel = "November 2026",
                    .title = "\u05d3\u05d5\u05d7 \u05d7\u05d5\u05d3\u05e9\u05d9",
                    .visibility = "whoever" },
            };
        } else if (name == "failing") {
            service->failReports = true;
        } else if (name == "nokits") {
            service->kits = { service->kits[1] };
        }
        auto clock = std::make_shared<Support::ManualClock>(*Support::Date::parseIso8601("2026-12-15T12:00:00Z"));
        auto& context = contexts_.make(ChannelsKit::Channel { .id = "c1", .ownerID = "u-ana", .name = "Launch" },
            service, CorvelleUI::ChannelRuntime { executor_, queue_, nullptr, clock });
        auto model = std::make_shared<CorvelleUI::ChannelReportsViewModel>(
            context, clock->now(), Support::Calendar::named("UTC"));
        model->composeProvider = []() -> CorvelleUI::ChannelReportsViewModel::Compose {
            return [](const ChannelsKit::ReportKit& kit, const std::string&,
                       const std::string& label) -> std::optional<std::pair<std::string, std::string>> {
                return std::pair(kit.name + " — " + label, "Made for " + label);
            };
        };
        services_.push_back(service);
        clocks_.push_back(clock);
        reportModels_.push_back(model);
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        return model.get();
    }
    Q_INVOKABLE void mendReports()
    {
        std::lock_guard lock(services_.back()->mutex);
        services_.back()->failReports = false;
    }
    // "reports" (the fetch) or "generate": held, it waits until let go.
    Q_INVOKABLE void holdReports(const QString& operation, bool held)
    {
        {
            std::lock_guard lock(services_.back()->mutex);
            (operation == QStringLiteral("generate") ? services_.back()->holdGenerate : services_.back()->holdReports)
                = held;
        }
        services_.back()->released.notify_all();
    }
    Q_INVOKABLE void failGenerate(bool fail)
    {
        std::lock_guard lock(services_.back()->mutex);
        services_.back()->failGenerate = fail;
    }
    Q_INVOKABLE QStringList generatedKeys() const
    {
        std::lock_guard lock(services_.back()->mutex);
        QStringList keys;
        for (const auto& key : services_.back()->generatedKeys) {
            keys << QString::fromStdString(key);
        }
        return keys;
    }
    // The last made page itself (its tasks, its detail draft).
    Q_INVOKABLE QObject* lastPage() const { return pages_.empty() ? nullptr : pages_.back().get(); }
    // The next updates and deletes of tasks fail as the network does.
    Q_INVOKABLE void failUpdates(bool fail)
    {
        std::lock_guard lock(services_.back()->mutex);
        services_.back()->failUpdates = fail;
    }
    Q_INVOKABLE void failMail(bool fail) { failMail_ = fail; }
    // The task list answers again.
    Q_INVOKABLE void mendLists()
    {
        std::lock_guard lock(services_.back()->mutex);
        services_.back()->failLists = false;
    }
    Q_INVOKABLE int patchCount() const
    {
        std::lock_guard lock(services_.back()->mutex);
        return static_cast<int>(services_.back()->patches.size());
    }
    // The last patch's given fields, by name ("title", "status", "description", "dueDate", ...).
    Q_INVOKABLE QStringList lastPatchFields() const
    {
        std::lock_guard lock(services_.back()->mutex);
        QStringList fields;
        if (services_.back()->patches.empty()) {
            return fields;
        }
        const auto& patch = services_.back()->patches.back();
        if (patch.title) {
            fields << "title";
        }
        if (patch.description) {
            fields << "description";
        }
        if (patch.status) {
            fields << "status";
        }
        if (patch.assigneeID) {
            fields << "assigneeID";
        }
        if (patch.dueDate.kind != ChannelsKit::ColumnEdit<std::string>::Kind::unchanged) {
            fields << "dueDate";
        }
        if (patch.weekday.kind != ChannelsKit::ColumnEdit<std::int64_t>::Kind::unchanged) {
            fields << "weekday";
        }
        return fields;
    }
    // The stored title and status of a task, "title|status", or "" when it is gone.
    Q_INVOKABLE QString stored(const QString& taskID) const
    {
        std::lock_guard lock(services_.back()->mutex);
        for (const auto& row : services_.back()->tasks) {
            if (row.id == taskID.toStdString()) {
                return QString::fromStdString(row.title + "|" + std::string(ChannelsKit::toString(row.status)));
            }
        }
        return {};
    }
    // The pages' clock moves on by whole days; the pane reads it as its minute tick would.
    Q_INVOKABLE void advanceDays(int days)
    {
        clocks_.back()->advance(std::chrono::hours(24 * days));
        static_cast<CorvelleUI::ChannelTasksPaneModel*>(pages_.back()->tasks().tasksPane())->noteClockTick();
    }
    QStringList mailed() const { return mailed_; }
    // The layout choices the newest page stored, each "key=value".
    Q_INVOKABLE QStringList layoutWrites() const { return layoutWrites_; }

Q_SIGNALS:
    void mailedChanged();

private:
    std::shared_ptr<Support::ThreadPoolExecutor> executor_ = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<EventLoopQueue> queue_ = std::make_shared<EventLoopQueue>();
    std::vector<std::shared_ptr<TaskBoardService>> services_;
    std::vector<std::shared_ptr<Support::ManualClock>> clocks_;
    std::vector<std::shared_ptr<CorvelleUI::ChannelPageViewModel>> pages_;
    ChannelTestContexts contexts_;
    std::vector<std::shared_ptr<CorvelleUI::ChannelReportsViewModel>> reportModels_;
    QStringList mailed_;
    QStringList layoutWrites_;
    bool failMail_ = false;
};
