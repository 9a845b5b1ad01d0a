#include "CorvelleUI/Channels/Tasks/ChannelTaskSheet.h"

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelTaskRules.h"

namespace CorvelleUI {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// Applies one edit to a copy of the page's draft and hands it back; nothing without a draft.
template <class Edit> void editDraft(ChannelPageViewModel& page, Edit edit)
{
    if (auto draft = page.tasks().taskDetail().draft()) {
        edit(*draft);
        page.tasks().taskDetail().setDraft(std::move(*draft));
    }
}

} // namespace

ChannelTaskSheet::ChannelTaskSheet(ChannelPageViewModel& page, QObject* parent)
    : QObject(parent)
    , page_(page)
{
    // The draft, its save and its delete change with the board; a member's name with the members.
    connect(&page_.tasks(), &ChannelTasksTab::taskBoardChanged, this, &ChannelTaskSheet::draftChanged);
    connect(&page_, &ChannelPageViewModel::membersChanged, this, &ChannelTaskSheet::draftChanged);
}

bool ChannelTaskSheet::hasDraft() const
{
    return page_.tasks().taskDetail().draft().has_value();
}

QVariantMap ChannelTaskSheet::draft() const
{
    const auto& detail = page_.tasks().taskDetail();
    const auto& draft = detail.draft();
    if (!draft) {
        return {};
    }
    const auto member = draft->assigneeID.empty() ? std::nullopt : page_.context().memberDisplay(draft->assigneeID);
    const auto name = member ? ChannelMentions::memberName(member->email, member->userID) : std::string();
    const auto dueLabel = ChannelTaskRules::dueDateLabel(draft->dueDate);
    const auto weekday = draft->weekday && *draft->weekday >= 0 && *draft->weekday <= 6 ? static_cast<int>(*draft->weekday) : -1;
    return {
        { QStringLiteral("taskID"), text(draft->taskID) },
        { QStringLiteral("title"), text(draft->title) },
        { QStringLiteral("description"), text(draft->description) },
        { QStringLiteral("status"), text(std::string(toString(draft->status))) },
        { QStringLiteral("assigneeID"), text(draft->assigneeID) },
        { QStringLiteral("hasAssignee"), member.has_value() },
        { QStringLiteral("assigneeName"), text(name) },
        { QStringLiteral("assigneeInitials"),
            member ? text(ChannelMentions::memberInitials(member->email, member->userID)) : QString() },
        { QStringLiteral("assigneeAccessibleLabel"), QStringLiteral("Assignee: ") + (member ? text(name) : QStringLiteral("none")) },
        { QStringLiteral("dueDate"), text(draft->dueDate.value_or(std::string())) },
        { QStringLiteral("hasDueDate"), draft->dueDate.has_value() },
        { QStringLiteral("dueLabel"), text(dueLabel.value_or(std::string())) },
        { QStringLiteral("dueButtonText"), text(dueLabel.value_or(std::string("Add due date"))) },
        { QStringLiteral("dueAccessibleLabel"), QStringLiteral("Due date: ") + text(dueLabel.value_or(std::string("none"))) },
        { QStringLiteral("weekday"), weekday },
        { QStringLiteral("hasOrigin"), draft->originRecordingID.has_value() },
        { QStringLiteral("restricted"), draft->visibilityRecordingID.has_value() },
        { QStringLiteral("mode"), detail.mode() == ChannelOverviewMode::preview ? QStringLiteral("preview") : QStringLiteral("write") },
        { QStringLiteral("canSave"), detail.hasChanges() && !detail.isSaving() },
        { QStringLiteral("isSaving"), detail.isSaving() },
        { QStringLiteral("error"), text(detail.error().value_or(std::string())) },
        { QStringLiteral("confirmingDelete"), detail.confirmingDelete() },
        { QStringLiteral("isDeleting"), detail.isDeleting() },
    };
}

void ChannelTaskSheet::close()
{
    page_.tasks().taskDetail().close();
}

void ChannelTaskSheet::setTitle(const QString& title)
{
    editDraft(page_, [&](TaskDetailDraft& draft) { draft.title = title.toStdString(); });
}

void ChannelTaskSheet::setDescription(const QString& description)
{
    editDraft(page_, [&](TaskDetailDraft& draft) { draft.description = description.toStdString(); });
}

void ChannelTaskSheet::setAssignee(const QString& userID)
{
    editDraft(page_, [&](TaskDetailDraft& draft) { draft.assigneeID = userID.toStdString(); });
}

void ChannelTaskSheet::setDueDate(const QString& dueDate)
{
    editDraft(page_, [&](TaskDetailDraft& draft) { draft.dueDate = dueDate.toStdString(); });
}

void ChannelTaskSheet::clearDueDate()
{
    editDraft(page_, [](TaskDetailDraft& draft) { draft.dueDate.reset(); });
}

void ChannelTaskSheet::toggleWeekday(int weekday)
{
    if (weekday < 0 || weekday > 6) {
        return;
    }
    editDraft(page_, [&](TaskDetailDraft& draft) {
        if (draft.weekday == weekday) {
            draft.weekday.reset();
        } else {
            draft.weekday = weekday;
        }
    });
}

void ChannelTaskSheet::setStatus(const QString& status)
{
    if (const auto parsed = ChannelsKit::channelTaskStatusFromString(status.toStdString())) {
        editDraft(page_, [&](TaskDetailDraft& draft) { draft.status = *parsed; });
    }
}

void ChannelTaskSheet::setMode(const QString& mode)
{
    page_.tasks().taskDetail().setMode(
        mode == QStringLiteral("preview") ? ChannelOverviewMode::preview : ChannelOverviewMode::write);
}

void ChannelTaskSheet::askDelete()
{
    page_.tasks().taskDetail().askDelete();
}

void ChannelTaskSheet::cancelDelete()
{
    page_.tasks().taskDetail().cancelDelete();
}

void ChannelTaskSheet::deleteTask()
{
    if (!page_.tasks().taskDetail().isDeleting()) {
        page_.tasks().taskDetail().deleteTask();
    }
}

void ChannelTaskSheet::save()
{
    if (!page_.tasks().taskDetail().isSaving()) {
        page_.tasks().taskDetail().save();
    }
}

void ChannelTaskSheet::sendFollowUp()
{
    page_.tasks().taskDetail().sendFollowUp();
}

} // namespace CorvelleUI
