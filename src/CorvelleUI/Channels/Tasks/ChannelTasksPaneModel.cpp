#include "CorvelleUI/Channels/Tasks/ChannelTasksPaneModel.h"

#include <algorithm>
#include <unordered_map>

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelTaskRules.h"
#include "CorvelleUI/Channels/Tasks/ChannelTaskSheet.h"

namespace CorvelleUI {

using ChannelsKit::ChannelTask;
using ChannelsKit::ChannelTaskStatus;

namespace {

constexpr ChannelTaskStatus channelTasksPaneStatuses[] = { ChannelTaskStatus::todo, ChannelTaskStatus::doing,
    ChannelTaskStatus::done };

QString channelTasksPaneText(const std::string& text)
{
    return QString::fromStdString(text);
}

std::optional<ChannelTaskStatus> channelTasksPaneStatus(const QString& text)
{
    return ChannelsKit::channelTaskStatusFromString(text.toStdString());
}

// The by-person rows' own roles, after the task roles.
const QList<QByteArray>& channelTasksPanePersonRoles()
{
    static const QList<QByteArray> names = [] {
        auto roles = ChannelTasksPaneModel::taskRoleNames();
        roles << "kind" << "personID" << "personName" << "personInitials" << "personIsMe" << "openCount"
              << "doneCount" << "personLabel" << "followUpLabel";
        return roles;
    }();
    return names;
}

} // namespace

const QList<QByteArray>& ChannelTasksPaneModel::taskRoleNames()
{
    static const QList<QByteArray> names { "taskID", "title", "status", "statusTitle", "cardLabel", "actionsLabel",
        "moveTargets", "dueDate", "hasDueDate", "dueLabel", "overdue", "dueAccessibleLabel", "showsDueChip",
        "showsWeekdayMenu", "weekdayLabel", "hasWeekday", "weekdayAccessibleLabel", "assigneeID", "hasAssignee",
        "assigneeInitials", "assigneeIsMe", "assigneeAccessibleLabel", "restricted" };
    return names;
}

ChannelTasksPaneModel::ChannelTasksPaneModel(ChannelPageViewModel* page)
    : QObject(page)
    , page_(page)
    , columns_ { new HubListModel(taskRoleNames(), this), new HubListModel(taskRoleNames(), this),
        new HubListModel(taskRoleNames(), this) }
    , personRows_(new HubListModel(channelTasksPanePersonRoles(), this))
    , sheet_(new ChannelTaskSheet(*page, this))
{
    today_ = ChannelTaskRules::dueDateKey(page_->context().now());
    connect(&page_->tasks(), &ChannelTasksTab::tasksChanged, this, &ChannelTasksPaneModel::refreshRows);
    connect(page_, &ChannelPageViewModel::membersChanged, this, [this] {
        refreshRows();
        Q_EMIT membersChanged();
        Q_EMIT boardChanged();
    });
    connect(&page_->tasks(), &ChannelTasksTab::taskBoardChanged, this, [this] {
        // The in-place edit changes what a card's row shows; the rest is the composers'.
        Q_EMIT boardChanged();
    });
    connect(&page_->feed(), &ChannelPageFeed::phaseChanged, this, &ChannelTasksPaneModel::phaseChanged);
    connect(&page_->tasks(), &ChannelTasksTab::taskErrorChanged, this, &ChannelTasksPaneModel::taskErrorChanged);
    connect(
        &page_->tasks(), &ChannelTasksTab::followUpErrorChanged, this, &ChannelTasksPaneModel::followUpErrorChanged);
    // A day turns over at most once a minute late.
    clockTick_.setInterval(60 * 1000);
    connect(&clockTick_, &QTimer::timeout, this, &ChannelTasksPaneModel::noteClockTick);
    clockTick_.start();
    refreshRows();
}

HubListModel* ChannelTasksPaneModel::column(ChannelTaskStatus status) const
{
    return columns_[static_cast<int>(status)];
}

QString ChannelTasksPaneModel::statusTitle(ChannelTaskStatus status)
{
    switch (status) {
    case ChannelTaskStatus::todo:
        return QStringLiteral("To do");
    case ChannelTaskStatus::doing:
        return QStringLiteral("Doing");
    case ChannelTaskStatus::done:
        return QStringLiteral("Done");
    }
    return {};
}

QString ChannelTasksPaneModel::tasksView() const
{
    return channelTasksPaneText(toString(page_->tasks().tasksView()));
}

bool ChannelTasksPaneModel::loadFailed() const
{
    return page_->feed().phase() == ChannelsLoadPhase::failed;
}

QString ChannelTasksPaneModel::taskError() const
{
    return channelTasksPaneText(page_->tasks().taskError().value_or(std::string()));
}

QString ChannelTasksPaneModel::followUpError() const
{
    return channelTasksPaneText(page_->tasks().followUpError().value_or(std::string()));
}

bool ChannelTasksPaneModel::hasNoTasks() const
{
    return page_->tasks().list().empty();
}

QString ChannelTasksPaneModel::editingTaskID() const
{
    return channelTasksPaneText(page_->tasks().titleEdit().taskID().value_or(std::string()));
}

QString ChannelTasksPaneModel::editingTitle() const
{
    return channelTasksPaneText(page_->tasks().titleEdit().title());
}

std::string ChannelTasksPaneModel::memberName(const std::optional<std::string>& userID) const
{
    const auto member = page_->context().memberDisplay(userID);
    if (!member) {
        return "unassigned";
    }
    return ChannelMentions::memberName(member->email, member->userID);
}

QVariantList ChannelTasksPaneModel::members() const
{
    QVariantList list;
    for (const auto& member : page_->context().memberDisplays()) {
        list.append(QVariantMap {
            { QStringLiteral("userID"), channelTasksPaneText(member.userID) },
            { QStringLiteral("title"), channelTasksPaneText(ChannelMentions::memberName(member.email, member.userID)) },
            { QStringLiteral("initials"), channelTasksPaneText(ChannelMentions::memberInitials(member.email, member.userID)) },
        });
    }
    return list;
}

QVariantMap ChannelTasksPaneModel::composers() const
{
    QVariantMap all;
    for (const auto status : channelTasksPaneStatuses) {
        const auto title = statusTitle(status);
        const auto dueDate = page_->tasks().taskComposers().dueDate(status);
        const auto dueLabel = ChannelTaskRules::dueDateLabel(dueDate);
        const auto assignee = page_->tasks().taskComposers().assignee(status);
        const auto member = assignee ? page_->context().memberDisplay(assignee) : std::nullopt;
        const auto assigneeName = member ? memberName(member->userID) : std::string("none");
        all.insert(channelTasksPaneText(std::string(toString(status))),
            QVariantMap {
                { QStringLiteral("draft"), channelTasksPaneText(page_->tasks().taskComposers().draftTitle(status)) },
                { QStringLiteral("dueDate"), channelTasksPaneText(dueDate.value_or(std::string())) },
                { QStringLiteral("hasDueDate"), dueDate.has_value() },
                { QStringLiteral("dueLabel"), channelTasksPaneText(dueLabel.value_or(std::string())) },
                { QStringLiteral("dueAccessibleLabel"),
                    QStringLiteral("Due date for new task in %1: %2")
                        .arg(title, channelTasksPaneText(dueLabel.value_or(std::string("none")))) },
                { QStringLiteral("assigneeID"), channelTasksPaneText(assignee.value_or(std::string())) },
                { QStringLiteral("hasAssignee"), member.has_value() },
                { QStringLiteral("assigneeInitials"),
                    member ? channelTasksPaneText(ChannelMentions::memberInitials(member->email, member->userID)) : QString() },
                { QStringLiteral("assigneeIsMe"), member && member->userID == page_->context().myUserID() },
                { QStringLiteral("assigneeAccessibleLabel"),
                    QStringLiteral("Assignee for new task in %1: %2").arg(title, channelTasksPaneText(assigneeName)) },
                { QStringLiteral("error"),
                    channelTasksPaneText(page_->tasks().taskComposers().error(status).value_or(std::string())) },
            });
    }
    return all;
}

// What one refresh of the rows works out once for all of them: each member's face (the display
// the page gives for an id, with the initials and the name a card shows), each due date's label,
// the move targets of each status, and the values of each column row by task id, which the
// task's by-person card shares. A refresh makes one and drops it.
struct ChannelTasksPaneModel::RowFacts {
    struct Face {
        std::optional<ChannelMemberDisplay> member;
        QString initials;
        QString name;
        bool isMe = false;
    };

    explicit RowFacts(const ChannelPageViewModel& page)
        : page(page)
        , me(page.context().myUserID())
    {
    }

    const Face& face(const std::optional<std::string>& userID)
    {
        if (!userID) {
            static const Face nobody { std::nullopt, QString(), QStringLiteral("unassigned"), false };
            return nobody;
        }
        auto found = faces.find(*userID);
        if (found == faces.end()) {
            Face made;
            made.member = page.context().memberDisplay(userID);
            if (made.member) {
                made.initials = channelTasksPaneText(ChannelMentions::memberInitials(made.member->email, made.member->userID));
                made.name = channelTasksPaneText(ChannelMentions::memberName(made.member->email, made.member->userID));
                made.isMe = me && made.member->userID == *me;
            } else {
                made.name = QStringLiteral("unassigned");
            }
            found = faces.emplace(*userID, std::move(made)).first;
        }
        return found->second;
    }

    const std::optional<std::string>& dueLabel(const std::optional<std::string>& key)
    {
        if (!key) {
            static const std::optional<std::string> none;
            return none;
        }
        auto found = dueLabels.find(*key);
        if (found == dueLabels.end()) {
            found = dueLabels.emplace(*key, ChannelTaskRules::dueDateLabel(key)).first;
        }
        return found->second;
    }

    const QVariantList& moves(ChannelTaskStatus status)
    {
        auto& list = moveTargets[static_cast<int>(status)];
        if (list.isEmpty()) {
            for (const auto other : channelTasksPaneStatuses) {
                if (other != status) {
                    list.append(QVariantMap { { QStringLiteral("status"), channelTasksPaneText(std::string(toString(other))) },
                        { QStringLiteral("title"), QStringLiteral("Move to ") + statusTitle(other) } });
                }
            }
        }
        return list;
    }

    const ChannelPageViewModel& page;
    const std::optional<std::string> me;
    std::unordered_map<std::string, Face> faces;
    std::unordered_map<std::string, std::optional<std::string>> dueLabels;
    QVariantList moveTargets[3];
    QHash<QString, QList<QVariant>> rowValues;
};

HubListRow ChannelTasksPaneModel::taskRow(const ChannelTask& task, RowFacts& facts) const
{
    const auto id = channelTasksPaneText(task.id);
    const auto title = channelTasksPaneText(task.title);
    const auto status = statusTitle(task.status);
    const auto& dueLabel = facts.dueLabel(task.dueDate);
    const bool overdue = dueLabel && ChannelTaskRules::isOverdue(task, today_);
    const auto weekday = ChannelTaskRules::weekdayLabel(task.weekday);
    const auto& face = facts.face(task.assigneeID);
    const bool restricted = ChannelTasksTab::isRestricted(task);
    auto cardLabel = QStringLiteral("Task %1, %2").arg(title, status);
    if (restricted) {
        cardLabel += QStringLiteral(", Restricted");
    }
    auto dueAccessible = QStringLiteral("Due date for %1: %2").arg(title, channelTasksPaneText(dueLabel.value_or(std::string())));
    if (overdue) {
        dueAccessible += QStringLiteral(", overdue");
    }
    return { id,
        {
            id,
            title,
            channelTasksPaneText(std::string(toString(task.status))),
            status,
            cardLabel,
            QStringLiteral("Task actions for ") + title,
            facts.moves(task.status),
            channelTasksPaneText(task.dueDate.value_or(std::string())),
            task.dueDate.has_value(),
            channelTasksPaneText(dueLabel.value_or(std::string())),
            overdue,
            dueAccessible,
            dueLabel.has_value(),
            !dueLabel && weekday.has_value(),
            channelTasksPaneText(weekday.value_or(std::string("Day"))),
            weekday.has_value(),
            QStringLiteral("Weekday for %1: %2").arg(title, channelTasksPaneText(weekday.value_or(std::string("none")))),
            channelTasksPaneText(task.assigneeID.value_or(std::string())),
            face.member.has_value(),
            face.initials,
            face.isMe,
            QStringLiteral("Assignee for %1: %2").arg(title, face.name),
            restricted,
        } };
}

QObject* ChannelTasksPaneModel::personRows()
{
    if (!personRowsWanted_) {
        personRowsWanted_ = true;
        RowFacts facts(*page_);
        refreshPersonRows(facts);
    }
    return personRows_;
}

void ChannelTasksPaneModel::refreshRows()
{
    RowFacts facts(*page_);
    for (const auto status : channelTasksPaneStatuses) {
        QList<HubListRow> rows;
        for (const auto& task : page_->tasks().columnTasks(status)) {
            rows.append(taskRow(task, facts));
            facts.rowValues.insert(rows.back().id, rows.back().values);
        }
        column(status)->setRows(std::move(rows));
    }
    if (personRowsWanted_) {
        refreshPersonRows(facts);
    }
    Q_EMIT rowsChanged();
}

void ChannelTasksPaneModel::refreshPersonRows(RowFacts& facts)
{
    const auto taskRoleCount = taskRoleNames().size();
    // A person's own values, the same on their header, each of their cards and their end.
    const auto personValues = [&](const TaskPersonGroup& group) {
        const auto& member = group.member;
        const auto name = channelTasksPaneText(
            ChannelMentions::memberName(member.email, member.userID));
        const auto open = std::count_if(group.tasks.begin(), group.tasks.end(),
            [](const ChannelTask& task) { return task.status != ChannelTaskStatus::done; });
        const auto done = static_cast<qsizetype>(group.tasks.size()) - open;
        return QList<QVariant> { channelTasksPaneText(member.userID), name,
            channelTasksPaneText(ChannelMentions::memberInitials(member.email, member.userID)),
            facts.me && member.userID == *facts.me, static_cast<int>(open), static_cast<int>(done),
            QStringLiteral("%1, %2 open, %3 done").arg(name).arg(open).arg(done), QStringLiteral("Follow-up for ") + name };
    };
    const auto personRow = [&](QString id, QList<QVariant> taskValues, const QString& kind, const QList<QVariant>& person) {
        if (taskValues.isEmpty()) {
            taskValues.resize(taskRoleCount);
        }
        taskValues.reserve(taskRoleCount + 1 + person.size());
        taskValues.append(kind);
        taskValues.append(person);
        return HubListRow { std::move(id), std::move(taskValues) };
    };
    const auto header = QStringLiteral("header");
    const auto card = QStringLiteral("card");
    const auto end = QStringLiteral("end");
    QList<HubListRow> rows;
    for (const auto& group : page_->tasks().personGroups()) {
        const auto userID = channelTasksPaneText(group.member.userID);
        const auto person = personValues(group);
        rows.append(personRow(QStringLiteral("header:") + userID, {}, header, person));
        for (const auto& task : group.tasks) {
            const auto id = channelTasksPaneText(task.id);
            const auto shown = facts.rowValues.constFind(id);
            rows.append(personRow(QStringLiteral("task:") + id,
                shown != facts.rowValues.cend() ? *shown : taskRow(task, facts).values, card, person));
        }
        rows.append(personRow(QStringLiteral("end:") + userID, {}, end, person));
    }
    if (rows.isEmpty()) {
        rows.append(personRow(QStringLiteral("empty"), {}, QStringLiteral("empty"), {}));
    }
    personRows_->setRows(std::move(rows));
}

void ChannelTasksPaneModel::noteClockTick()
{
    auto today = ChannelTaskRules::dueDateKey(page_->context().now());
    if (today == today_) {
        return;
    }
    today_ = std::move(today);
    refreshRows();
    Q_EMIT todayChanged();
}

std::optional<ChannelTask> ChannelTasksPaneModel::task(const QString& taskID) const
{
    const auto id = taskID.toStdString();
    const auto& tasks = page_->tasks().list();
    const auto found = std::find_if(tasks.begin(), tasks.end(), [&](const ChannelTask& task) { return task.id == id; });
    return found == tasks.end() ? std::nullopt : std::optional(*found);
}

void ChannelTasksPaneModel::setTasksView(const QString& view)
{
    if (const auto parsed = channelTasksViewFromString(view.toStdString())) {
        page_->tasks().setTasksView(*parsed);
    }
}

void ChannelTasksPaneModel::reload()
{
    page_->feed().reload();
}

void ChannelTasksPaneModel::setDraftTitle(const QString& status, const QString& title)
{
    if (const auto column = channelTasksPaneStatus(status)) {
        page_->tasks().taskComposers().setDraftTitle(*column, title.toStdString());
    }
}

void ChannelTasksPaneModel::setComposerDueDate(const QString& status, const QString& dueDate)
{
    if (const auto column = channelTasksPaneStatus(status)) {
        page_->tasks().taskComposers().setDueDate(*column, dueDate.toStdString());
    }
}

void ChannelTasksPaneModel::clearComposerDueDate(const QString& status)
{
    if (const auto column = channelTasksPaneStatus(status)) {
        page_->tasks().taskComposers().setDueDate(*column, std::nullopt);
    }
}

void ChannelTasksPaneModel::setComposerAssignee(const QString& status, const QString& userID)
{
    if (const auto column = channelTasksPaneStatus(status)) {
        page_->tasks().taskComposers().setAssignee(*column, userID.toStdString());
    }
}

void ChannelTasksPaneModel::createTask(const QString& status)
{
    if (const auto column = channelTasksPaneStatus(status)) {
        page_->tasks().taskComposers().create(*column);
    }
}

void ChannelTasksPaneModel::openDetail(const QString& taskID)
{
    // A card whose title is being edited opens nothing.
    if (const auto found = task(taskID); found && page_->tasks().titleEdit().taskID() != found->id) {
        page_->tasks().taskDetail().open(*found);
    }
}

void ChannelTasksPaneModel::startRename(const QString& taskID)
{
    if (const auto found = task(taskID)) {
        page_->tasks().titleEdit().start(*found);
    }
}

void ChannelTasksPaneModel::setEditingTitle(const QString& title)
{
    page_->tasks().titleEdit().setTitle(title.toStdString());
}

void ChannelTasksPaneModel::commitRename()
{
    page_->tasks().titleEdit().commit();
}

void ChannelTasksPaneModel::moveTask(const QString& taskID, const QString& status)
{
    const auto found = task(taskID);
    const auto target = channelTasksPaneStatus(status);
    if (found && target) {
        page_->tasks().moveTask(*found, *target);
    }
}

void ChannelTasksPaneModel::setDueDate(const QString& taskID, const QString& dueDate)
{
    if (const auto found = task(taskID)) {
        page_->tasks().setTaskDueDate(*found, dueDate.toStdString());
    }
}

void ChannelTasksPaneModel::clearDueDate(const QString& taskID)
{
    if (const auto found = task(taskID)) {
        page_->tasks().setTaskDueDate(*found, std::nullopt);
    }
}

void ChannelTasksPaneModel::setWeekday(const QString& taskID, int weekday)
{
    const auto found = task(taskID);
    if (found && weekday >= 0 && weekday <= 6) {
        page_->tasks().setTaskWeekday(*found, weekday);
    }
}

void ChannelTasksPaneModel::setAssignee(const QString& taskID, const QString& userID)
{
    if (const auto found = task(taskID)) {
        page_->tasks().setTaskAssignee(*found, userID.toStdString());
    }
}

void ChannelTasksPaneModel::sendTaskFollowUp(const QString& taskID)
{
    if (const auto found = task(taskID)) {
        page_->tasks().sendTaskFollowUp(*found);
    }
}

void ChannelTasksPaneModel::sendMemberFollowUp(const QString& userID)
{
    const auto id = userID.toStdString();
    for (const auto& group : page_->tasks().personGroups()) {
        if (group.member.userID == id) {
            page_->tasks().sendMemberFollowUp(group);
            return;
        }
    }
}

QString ChannelTasksPaneModel::pickerDay(const QString& dueDate) const
{
    const auto key = dueDate.toStdString();
    return ChannelTaskRules::dueDateLabel(key) ? dueDate : today();
}

} // namespace CorvelleUI
