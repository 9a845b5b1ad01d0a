#include "CorvelleUI/Channels/ChannelPageShell.h"

#include <QVariantMap>

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"
#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/Dashboard/ChannelDashboardViewModel.h"
#include "CorvelleUI/Channels/Overview/ChannelOverviewViewModel.h"
#include "CorvelleUI/Channels/Reports/ChannelReportsViewModel.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

namespace CorvelleUI {

namespace {

struct ChannelPageShellTab {
    const char* title;
    ChannelSubTab tab;
};

// The bar's order, which is not the sub-tabs' own: Tasks comes before Chat.
constexpr ChannelPageShellTab channelPageShellTabs[] = {
    { "Overview", ChannelSubTab::overview },
    { "Agenda", ChannelSubTab::agenda },
    { "Calls", ChannelSubTab::calls },
    { "Tasks", ChannelSubTab::tasks },
    { "Chat", ChannelSubTab::notes },
    { "Dashboard", ChannelSubTab::dashboard },
    { "Reports", ChannelSubTab::reports },
    { "Settings", ChannelSubTab::settings },
};

} // namespace

std::string ChannelPageShell::SubTabButton::text() const
{
    return unsaved ? title + " \u2022" : title;
}

std::string ChannelPageShell::SubTabButton::accessibleName() const
{
    return unsaved ? title + ", unsaved changes" : title;
}

std::vector<ChannelPageShell::SubTabButton> ChannelPageShell::subTabButtons(
    ChannelSubTab selected, bool canSeeDashboard, bool overviewDirty)
{
    std::vector<SubTabButton> buttons;
    for (const auto& entry : channelPageShellTabs) {
        if (entry.tab == ChannelSubTab::dashboard && !canSeeDashboard) {
            continue;
        }
        buttons.push_back({ .title = entry.title,
            .tab = entry.tab,
            .selected = entry.tab == selected,
            .unsaved = entry.tab == ChannelSubTab::overview && overviewDirty });
    }
    return buttons;
}

std::string ChannelPageShell::content(ChannelSubTab tab, bool canSeeDashboard)
{
    switch (tab) {
    case ChannelSubTab::notes:
        return "chat";
    case ChannelSubTab::dashboard:
        return canSeeDashboard ? "dashboard" : "chat";
    default:
        return toString(tab);
    }
}

const std::vector<ChannelPageShell::WelcomeStep>& ChannelPageShell::welcomeStepTable()
{
    static const std::vector<WelcomeStep> steps {
        { "1", "Schedule a meeting", "Schedule a meeting", "channel-welcome-agenda", ChannelSubTab::agenda },
        { "2", "Record during its window \u2014 the Jottle shows the channel ribbon", "", "", ChannelSubTab::overview },
        { "3", "The call lands in Calls, woven with perfect speaker labels", "Open Calls", "channel-welcome-calls",
            ChannelSubTab::calls },
        { "4", "Ask @zibbo anything in Chat", "Open Chat", "channel-welcome-chat", ChannelSubTab::notes },
    };
    return steps;
}

std::vector<ChannelPageShell::Avatar> ChannelPageShell::avatarsOf(
    const std::vector<ChannelMemberDisplay>& members, const std::optional<std::string>& myUserID)
{
    std::vector<Avatar> avatars;
    for (const auto& member : members) {
        if (avatars.size() == maxAvatars) {
            break;
        }
        avatars.push_back({ .userID = member.userID,
            .initials = ChannelMentions::memberInitials(member.email, member.userID),
            .emphasised = myUserID && *myUserID == member.userID,
            .tooltip = member.email.value_or(member.userID) });
    }
    return avatars;
}

std::string ChannelPageShell::membersLabel(std::size_t count)
{
    return std::to_string(count) + " members";
}

ChannelPageShell::ChannelPageShell(QObject* parent)
    : QObject(parent)
{
}

QObject* ChannelPageShell::pageObject() const
{
    return page_.data();
}

void ChannelPageShell::setPageObject(QObject* page)
{
    auto* typed = qobject_cast<ChannelPageViewModel*>(page);
    if (typed == page_) {
        return;
    }
    if (page_) {
        disconnect(page_, nullptr, this, nullptr);
    }
    page_ = typed;
    if (page_) {
        for (const auto signal : { &ChannelPageViewModel::subTabChanged, &ChannelPageViewModel::overviewDirtyChanged,
                 &ChannelPageViewModel::membersChanged, &ChannelPageViewModel::channelChanged }) {
            connect(page_, signal, this, &ChannelPageShell::pageStateChanged);
        }
        connect(page_, &QObject::destroyed, this, &ChannelPageShell::pageStateChanged);
    }
    Q_EMIT pageChanged();
    pageStateChanged();
}

void ChannelPageShell::pageStateChanged()
{
    QStringList tabs;
    if (page_) {
        for (const auto& button : subTabButtons(page_->subTab(), page_->canSeeDashboard(), page_->overviewDirty())) {
            tabs.append(QString::fromStdString(toString(button.tab)));
        }
    }
    Q_EMIT changed();
    if (tabs != subTabs_) {
        subTabs_ = tabs;
        Q_EMIT subTabsChanged();
    }
}

QObject* ChannelPageShell::channelsObject() const
{
    return channels_.data();
}

void ChannelPageShell::setChannelsObject(QObject* channels)
{
    auto* typed = qobject_cast<ChannelsViewModel*>(channels);
    if (typed == channels_) {
        return;
    }
    if (channels_) {
        disconnect(channels_, nullptr, this, nullptr);
    }
    channels_ = typed;
    if (channels_) {
        // A list that forgets its channels (signing out) takes their pages with it.
        connect(channels_, &ChannelsViewModel::channelsChanged, this, &ChannelPageShell::findPage);
    }
    Q_EMIT channelsChanged();
    findPage();
}

void ChannelPageShell::setChannelID(const QString& channelID)
{
    if (channelID == channelID_) {
        return;
    }
    channelID_ = channelID;
    Q_EMIT channelsChanged();
    findPage();
}

void ChannelPageShell::findPage()
{
    if (!channels_) {
        return;
    }
    const auto channel = channels_->channelWithID(channelID_.toStdString());
    setPageObject(channel ? channels_->pageViewModel(*channel).get() : nullptr);
}

QObject* ChannelPageShell::overviewModel() const
{
    return page_ ? page_->overviewViewModel().get() : nullptr;
}

QObject* ChannelPageShell::agendaModel() const
{
    return page_ ? page_->agendaViewModel().get() : nullptr;
}

QObject* ChannelPageShell::callsModel() const
{
    return page_ ? page_->callsViewModel().get() : nullptr;
}

QObject* ChannelPageShell::dashboardModel() const
{
    return page_ ? page_->dashboardViewModel().get() : nullptr;
}

QObject* ChannelPageShell::reportsModel() const
{
    return page_ ? page_->reportsViewModel().get() : nullptr;
}

QObject* ChannelPageShell::settingsModel() const
{
    return page_ ? page_->settingsViewModel().get() : nullptr;
}

QVariantList ChannelPageShell::subTabButtonList() const
{
    QVariantList list;
    if (!page_) {
        return list;
    }
    for (const auto& button : subTabButtons(page_->subTab(), page_->canSeeDashboard(), page_->overviewDirty())) {
        list.append(QVariantMap { { QStringLiteral("title"), QString::fromStdString(button.title) },
            { QStringLiteral("tab"), QString::fromStdString(toString(button.tab)) },
            { QStringLiteral("text"), QString::fromStdString(button.text()) },
            { QStringLiteral("accessibleName"), QString::fromStdString(button.accessibleName()) },
            { QStringLiteral("selected"), button.selected } });
    }
    return list;
}

QString ChannelPageShell::contentText() const
{
    if (!page_) {
        return {};
    }
    return QString::fromStdString(content(page_->subTab(), page_->canSeeDashboard()));
}

QString ChannelPageShell::channelLabel() const
{
    return page_ ? QStringLiteral("Channel ") + QString::fromStdString(page_->context().channel().name) : QString();
}

QString ChannelPageShell::welcomeTitleText() const
{
    return page_ ? QString::fromStdString(ChannelPageViewModel::welcomeTitle(page_->context().channel().name)) : QString();
}

QVariantList ChannelPageShell::welcomeStepList() const
{
    QVariantList list;
    for (const auto& step : welcomeStepTable()) {
        list.append(QVariantMap { { QStringLiteral("number"), QString::fromStdString(step.number) },
            { QStringLiteral("text"), QString::fromStdString(step.text) },
            { QStringLiteral("label"), QString::fromStdString(step.label) },
            { QStringLiteral("identifier"), QString::fromStdString(step.identifier) },
            { QStringLiteral("tab"), step.label.empty() ? QString() : QString::fromStdString(toString(step.tab)) } });
    }
    return list;
}

QVariantList ChannelPageShell::avatarList() const
{
    QVariantList list;
    if (!page_) {
        return list;
    }
    const auto identity = page_->context().identity();
    for (const auto& avatar :
        avatarsOf(page_->context().memberDisplays(), identity ? std::optional(identity->userID) : std::nullopt)) {
        list.append(QVariantMap { { QStringLiteral("userID"), QString::fromStdString(avatar.userID) },
            { QStringLiteral("initials"), QString::fromStdString(avatar.initials) },
            { QStringLiteral("emphasised"), avatar.emphasised },
            { QStringLiteral("tooltip"), QString::fromStdString(avatar.tooltip) } });
    }
    return list;
}

int ChannelPageShell::memberCount() const
{
    return page_ ? static_cast<int>(page_->context().members().size()) : 0;
}

QString ChannelPageShell::membersLabel() const
{
    return QString::fromStdString(membersLabel(page_ ? page_->context().members().size() : 0));
}

} // namespace CorvelleUI
