// The page's six tab models: each made once, on its first call, and wired to the page weakly.

#include "CorvelleUI/Channels/ChannelPageViewModel.h"

#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/Dashboard/ChannelDashboardViewModel.h"
#include "CorvelleUI/Channels/Overview/ChannelOverviewViewModel.h"
#include "CorvelleUI/Channels/Reports/ChannelReportsViewModel.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "CorvelleUI/Channels/ChannelTaskRules.h"
#include "Support/Clock.h"

namespace CorvelleUI {

namespace {

// The tabs' view of the addresses known for the members, holding the page weakly: none once the
// page is gone.
std::function<std::optional<std::string>(const std::string& userID)> pageEmailResolver(
    std::weak_ptr<ChannelPageViewModel> page)
{
    return [weak = std::move(page)](const std::string& userID) -> std::optional<std::string> {
        const auto self = weak.lock();
        if (!self) {
            return std::nullopt;
        }
        const auto& emails = self->context().emailByUserID();
        const auto found = emails.find(userID);
        return found == emails.end() ? std::nullopt : std::optional(found->second);
    };
}

} // namespace

using ChannelsKit::Channel;
using ChannelsKit::ChannelMember;

bool ChannelPageViewModel::canManage() const
{
    return context_->canManage();
}

bool ChannelPageViewModel::canSeeDashboard() const
{
    return context_->canSeeDashboard();
}

void ChannelPageViewModel::channelWasChanged(const Channel& channel)
{
    context_->setChannel(channel);
    Q_EMIT channelChanged();
    Q_EMIT membersChanged();
    if (onChannelChanged) {
        onChannelChanged(context_->channel());
    }
}

bool ChannelPageViewModel::noteRefusal(const std::exception_ptr& failure)
{
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return noteRefusal(error);
    } catch (...) {
        return false;
    }
}

bool ChannelPageViewModel::noteRefusal(const std::exception& failure)
{
    const auto* error = dynamic_cast<const ChannelsKit::ChannelsError*>(&failure);
    if (!error || error->kind() != ChannelsKit::ChannelsError::Kind::forbidden) {
        return false;
    }
    if (onRefused) {
        onRefused();
    }
    return true;
}

void ChannelPageViewModel::membersWereChanged(std::vector<ChannelMember> members)
{
    context_->setMembers(std::move(members));
    Q_EMIT membersChanged();
}

void ChannelPageViewModel::setOverviewDirty(bool dirty)
{
    if (overviewDirty_ == dirty) {
        return;
    }
    overviewDirty_ = dirty;
    Q_EMIT overviewDirtyChanged();
}

std::shared_ptr<ChannelOverviewViewModel> ChannelPageViewModel::overviewViewModel()
{
    if (overview_.made) {
        return overview_.made;
    }
    auto model = overview_.seeded;
    if (!model) {
        std::map<std::string, std::string> emails;
        if (context_->identity()) {
            emails[context_->identity()->userID] = context_->identity()->email;
        }
        model = std::make_shared<ChannelOverviewViewModel>(*context_, std::move(emails));
    }
    const auto weak = weak_from_this();
    model->emailResolver = pageEmailResolver(weak);
    model->onDirtyChanged = [weak](bool dirty) {
        if (const auto self = weak.lock()) {
            self->setOverviewDirty(dirty);
        }
    };
    overview_.made = std::move(model);
    return overview_.made;
}

std::shared_ptr<ChannelAgendaViewModel> ChannelPageViewModel::agendaViewModel()
{
    if (agenda_.made) {
        return agenda_.made;
    }
    auto model = agenda_.seeded;
    if (!model) {
        model = std::make_shared<ChannelAgendaViewModel>(
            *context_, context_->now(), Support::Calendar::current(), ChannelAgendaViewModel::Seeds {});
    }
    const auto weak = weak_from_this();
    model->membersProvider = [weak] {
        const auto self = weak.lock();
        return self ? self->context_->memberDisplays() : std::vector<ChannelMemberDisplay> {};
    };
    model->isAdminProvider = [weak] {
        const auto self = weak.lock();
        return self && self->canManage();
    };
    model->onInvite = [weak] {
        if (const auto self = weak.lock()) {
            self->setSubTab(ChannelSubTab::settings);
        }
    };
    if (callbacks.googleConnected) {
        model->googleConnectedProvider = callbacks.googleConnected;
    }
    if (callbacks.calendarScheduler) {
        model->scheduler = callbacks.calendarScheduler;
    }
    if (callbacks.contactsProvider) {
        model->contactsProvider = callbacks.contactsProvider;
    }
    agenda_.made = std::move(model);
    return agenda_.made;
}

std::shared_ptr<ChannelCallsViewModel> ChannelPageViewModel::callsViewModel()
{
    if (calls_.made) {
        return calls_.made;
    }
    auto model = calls_.seeded;
    if (!model) {
        model = std::make_shared<ChannelCallsViewModel>(*context_, callbacks.enrich,
            std::vector<ChannelsKit::CallSession> {}, std::vector<ChannelsKit::MeetingType> {},
            std::map<std::string, std::vector<ChannelsKit::ChannelRecording>> {});
    }
    const auto weak = weak_from_this();
    model->rosterProvider = [weak] {
        const auto self = weak.lock();
        return self ? self->context_->memberNameMap() : std::map<std::string, std::string> {};
    };
    model->displayProvider = [weak](const std::string& userID) -> std::optional<ChannelMemberDisplay> {
        const auto self = weak.lock();
        return self ? self->context_->memberDisplay(userID) : std::nullopt;
    };
    model->myUserIDProvider = [weak]() -> std::optional<std::string> {
        const auto self = weak.lock();
        return self ? self->context_->myUserID() : std::nullopt;
    };
    model->isAdminProvider = [weak] {
        const auto self = weak.lock();
        return self && self->canManage();
    };
    model->membersProvider = [weak] {
        const auto self = weak.lock();
        return self ? self->context_->memberDisplays() : std::vector<ChannelMemberDisplay> {};
    };
    model->onOpenSessionChanged = [weak](const std::optional<std::string>& sessionID) {
        if (const auto self = weak.lock()) {
            self->feed_->setOpenRecordingSessionID(sessionID);
        }
    };
    model->onSchedule = [weak] {
        if (const auto self = weak.lock()) {
            self->setSubTab(ChannelSubTab::agenda);
        }
    };
    // What the live feed brings for the calls, and the sides shared while it was away.
    auto* calls = model.get();
    connect(feed_, &ChannelPageFeed::recordingArrived, calls,
        [calls](const ChannelsKit::ChannelRecording& recording) { calls->detail()->noteNewSide(recording); });
    connect(feed_, &ChannelPageFeed::reconnected, calls, [calls] { calls->detail()->relistSides(); });
    calls_.made = std::move(model);
    return calls_.made;
}

std::shared_ptr<ChannelDashboardViewModel> ChannelPageViewModel::dashboardViewModel()
{
    if (dashboard_.made) {
        return dashboard_.made;
    }
    auto model = dashboard_.seeded;
    if (!model) {
        const auto calendar = Support::Calendar::current();
        model = std::make_shared<ChannelDashboardViewModel>(
            *context_, context_->now(), calendar, ChannelDateFormatter("yyyy-MM-dd", calendar));
    }
    const auto weak = weak_from_this();
    model->displayProvider = [weak](const std::string& userID) -> std::optional<ChannelMemberDisplay> {
        const auto self = weak.lock();
        return self ? self->context_->strictMemberDisplay(userID) : std::nullopt;
    };
    model->myUserIDProvider = [weak]() -> std::optional<std::string> {
        const auto self = weak.lock();
        return self ? self->context_->myUserID() : std::nullopt;
    };
    // The task figures are the board's: its rows, its people, its today.
    model->tasksProvider = [weak] {
        const auto self = weak.lock();
        return self ? self->tasks_->list() : std::vector<ChannelsKit::ChannelTask> {};
    };
    model->personGroupsProvider = [weak] {
        const auto self = weak.lock();
        return self ? self->tasks_->personGroups() : std::vector<TaskPersonGroup> {};
    };
    model->todayProvider = [weak] {
        const auto self = weak.lock();
        return self ? ChannelTaskRules::dueDateKey(self->context_->now()) : std::string();
    };
    connect(tasks_, &ChannelTasksTab::tasksChanged, model.get(), &ChannelDashboardViewModel::tasksChanged);
    connect(this, &ChannelPageViewModel::membersChanged, model.get(), &ChannelDashboardViewModel::tasksChanged);
    dashboard_.made = std::move(model);
    return dashboard_.made;
}

std::shared_ptr<ChannelReportsViewModel> ChannelPageViewModel::reportsViewModel()
{
    if (reports_.made) {
        return reports_.made;
    }
    auto model = reports_.seeded;
    if (!model) {
        model = std::make_shared<ChannelReportsViewModel>(*context_, context_->now(), Support::Calendar::current());
    }
    const auto weak = weak_from_this();
    model->composeProvider = [weak]() -> ChannelReportsViewModel::Compose {
        const auto self = weak.lock();
        if (!self) {
            return {};
        }
        // The channel's policy and its members as they are now: the settings tab may have
        // changed them since the tab opened.
        return [composer = self->reportComposer(), policy = self->context_->channel().dashboardPolicy](
                   const ChannelsKit::ReportKit& kit, const std::string& periodKey, const std::string& periodLabel) {
            return composer.compose(kit, periodKey, periodLabel, policy, {});
        };
    };
    model->displayProvider = [weak](const std::string& userID) -> std::optional<ChannelMemberDisplay> {
        const auto self = weak.lock();
        return self ? self->context_->memberDisplay(userID) : std::nullopt;
    };
    model->myUserIDProvider = [weak]() -> std::optional<std::string> {
        const auto self = weak.lock();
        return self ? self->context_->myUserID() : std::nullopt;
    };
    reports_.made = std::move(model);
    return reports_.made;
}

std::shared_ptr<ChannelSettingsViewModel> ChannelPageViewModel::settingsViewModel()
{
    if (settings_.made) {
        return settings_.made;
    }
    auto model = settings_.seeded;
    if (!model) {
        model = std::make_shared<ChannelSettingsViewModel>(
            context_->channel(), context_->service(), context_->identity(), ChannelSettingsViewModel::Seeds { .members = context_->members() }, context_->runtime());
    }
    const auto weak = weak_from_this();
    model->onChannelChanged = [weak](const Channel& channel) {
        if (const auto self = weak.lock()) {
            self->channelWasChanged(channel);
        }
    };
    model->onChannelDeleted = [weak] {
        const auto self = weak.lock();
        if (self && self->onChannelDeleted) {
            self->onChannelDeleted();
        }
    };
    model->onMembersChanged = [weak](const std::vector<ChannelMember>& members) {
        if (const auto self = weak.lock()) {
            self->membersWereChanged(members);
        }
    };
    // Members are named from the page's e-mails, and what Settings learns the page learns.
    model->emailResolver = pageEmailResolver(weak);
    model->onEmailLearned = [weak](const std::string& userID, const std::string& email) {
        const auto self = weak.lock();
        if (!self || !self->context_->noteEmail(userID, email)) {
            return;
        }
        Q_EMIT self->membersChanged();
    };
    connect(this, &ChannelPageViewModel::membersChanged, model.get(), &ChannelSettingsViewModel::emailsChanged);
    model->readSetting = callbacks.readSetting;
    model->writeSetting = callbacks.writeSetting;
    settings_.made = std::move(model);
    return settings_.made;
}

QObject* ChannelPageViewModel::settingsModelObject()
{
    // A property's object stays the page's: QML never takes ownership of what a property reads.
    return settingsViewModel().get();
}

} // namespace CorvelleUI
