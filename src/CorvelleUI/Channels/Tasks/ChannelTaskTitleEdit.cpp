#include "CorvelleUI/Channels/Tasks/ChannelTaskTitleEdit.h"

#include <QPointer>

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "Support/Text.h"

namespace CorvelleUI {

using ChannelsKit::ChannelTask;

ChannelTaskTitleEdit::ChannelTaskTitleEdit(ChannelPageViewModel& page)
    : QObject(&page)
    , page_(page)
{
}

void ChannelTaskTitleEdit::start(const ChannelTask& task)
{
    taskID_ = task.id;
    title_ = task.title;
    Q_EMIT changed();
}

void ChannelTaskTitleEdit::setTitle(std::string title)
{
    title_ = std::move(title);
    Q_EMIT changed();
}

void ChannelTaskTitleEdit::commit()
{
    if (!taskID_) {
        return;
    }
    const auto endEdit = [edit = QPointer(this)](bool stored) {
        if (edit && stored) {
            edit->taskID_.reset();
            edit->title_.clear();
            Q_EMIT edit->changed();
        }
    };
    const auto title = Support::Text::trimmed(title_);
    const auto& tasks = page_.tasks().list();
    const auto task
        = std::find_if(tasks.begin(), tasks.end(), [&](const ChannelTask& held) { return held.id == *taskID_; });
    if (title.empty() || task == tasks.end() || task->title == title) {
        endEdit(true);
        return;
    }
    page_.tasks().patchTask(*task, ChannelsKit::TaskPatch { .title = title }, endEdit);
}

} // namespace CorvelleUI
