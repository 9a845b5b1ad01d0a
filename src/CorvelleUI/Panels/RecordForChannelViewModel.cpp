#include "CorvelleUI/Panels/RecordForChannelViewModel.h"

#include <algorithm>

#include <QVariantMap>

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

namespace {

constexpr ChannelsKit::AnalysisVisibility recordForChannelVisibilities[] = {
    ChannelsKit::AnalysisVisibility::inherit,
    ChannelsKit::AnalysisVisibility::participants,
    ChannelsKit::AnalysisVisibility::ownerAdmins,
    ChannelsKit::AnalysisVisibility::custom,
};

QString recordForChannelText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

std::optional<RecordForChannelMenu> recordForChannelMenuFromString(std::string_view name)
{
    if (name == "channel")
        return RecordForChannelMenu::channel;
    if (name == "type")
        return RecordForChannelMenu::type;
    if (name == "about")
        return RecordForChannelMenu::about;
    if (name == "visibility")
        return RecordForChannelMenu::visibility;
    return std::nullopt;
}

RecordForChannelViewModel::RecordForChannelViewModel(Inputs inputs, QObject* parent)
    : QObject(parent)
    , channels_(std::move(inputs.channels))
    , myUserID_(std::move(inputs.myUserID))
    , loadTypes_(std::move(inputs.loadTypes))
    , loadMembers_(std::move(inputs.loadMembers))
    , myEmail_(std::move(inputs.myEmail))
    , people_(std::make_unique<HubListModel>(QList<QByteArray> { "label", "isViewer" }))
{
    subjectID_ = ownSubject();
    if (inputs.initialChannelID) {
        selectedChannelID_ = std::move(inputs.initialChannelID);
        types_ = std::move(inputs.initialTypes);
        members_ = std::move(inputs.initialMembers);
        selectedTypeID_ = std::move(inputs.initialTypeID);
        applyTypeDefaults();
    }
    refreshPeople();
}

RecordForChannelViewModel::~RecordForChannelViewModel() = default;

void RecordForChannelViewModel::load(std::function<void()> done)
{
    if (selectedChannelID_ || channels_.empty()) {
        if (done)
            done();
        return;
    }
    selectChannel(channels_.front().id, std::move(done));
}

void RecordForChannelViewModel::selectChannel(const std::string& channelID, std::function<void()> done)
{
    const int epoch = ++selectEpoch_;
    selectedChannelID_ = channelID;
    selectedTypeID_.reset();
    subjectID_ = ownSubject();
    viewers_.clear();
    isLoading_ = true;
    publish();

    // Types first, then members; each answer is taken only while this selection is the latest.
    auto finish = [this, epoch, alive = std::weak_ptr<bool>(alive_), done](
                      std::optional<std::vector<ChannelMemberDisplay>> members) {
        if (alive.expired())
            return;
        if (epoch == selectEpoch_) {
            if (members)
                members_ = std::move(*members);
            isLoading_ = false;
            applyTypeDefaults();
        }
        if (done)
            done();
    };
    auto loadMembers = [this, epoch, alive = std::weak_ptr<bool>(alive_), channelID, finish, done]() mutable {
        if (alive.expired())
            return;
        if (epoch != selectEpoch_) {
            if (done)
                done();
            return;
        }
        if (!loadMembers_) {
            finish(std::nullopt);
            return;
        }
        loadMembers_(
            channelID, [finish](std::vector<ChannelMemberDisplay> members) mutable { finish(std::move(members)); });
    };
    if (!loadTypes_) {
        loadMembers();
        return;
    }
    loadTypes_(channelID,
        [this, epoch, alive = std::weak_ptr<bool>(alive_), loadMembers, done](
            std::vector<ChannelsKit::MeetingType> types) mutable {
            if (alive.expired())
                return;
            if (epoch != selectEpoch_) {
                if (done)
                    done();
                return;
            }
            types_ = std::move(types);
            publish();
            loadMembers();
        });
}

void RecordForChannelViewModel::selectType(const std::optional<std::string>& typeID)
{
    selectedTypeID_ = typeID;
    applyTypeDefaults();
}

void RecordForChannelViewModel::applyTypeDefaults()
{
    const auto type = selectedType();
    if (type) {
        visibility_ = ChannelsKit::analysisVisibilityFromString(type->analysisVisibility)
                          .value_or(ChannelsKit::AnalysisVisibility::inherit);
        viewers_ = visibility_ == ChannelsKit::AnalysisVisibility::custom ? type->analysisViewers
                                                                          : std::vector<std::string> {};
    } else {
        visibility_ = ChannelsKit::AnalysisVisibility::inherit;
        viewers_.clear();
    }
    publish();
}

void RecordForChannelViewModel::setVisibility(ChannelsKit::AnalysisVisibility visibility)
{
    visibility_ = visibility;
    if (visibility != ChannelsKit::AnalysisVisibility::custom)
        viewers_.clear();
    publish();
}

void RecordForChannelViewModel::toggleViewer(const QString& userID)
{
    const auto id = userID.toStdString();
    if (isViewer(id)) {
        viewers_.erase(std::remove(viewers_.begin(), viewers_.end(), id), viewers_.end());
    } else {
        viewers_.push_back(id);
    }
    publish();
}

bool RecordForChannelViewModel::isViewer(const std::string& userID) const
{
    return std::find(viewers_.begin(), viewers_.end(), userID) != viewers_.end();
}

void RecordForChannelViewModel::selectSubject(const std::string& userID)
{
    if (!canChooseSubject(userID))
        return;
    subjectID_ = userID;
    publish();
}

bool RecordForChannelViewModel::canChooseSubject(const std::string& userID) const
{
    return isAdmin() || (myUserID_ && *myUserID_ == userID);
}

bool RecordForChannelViewModel::isAdmin() const
{
    if (!myUserID_)
        return false;
    const auto me = std::find_if(
        members_.begin(), members_.end(), [this](const auto& member) { return member.userID == *myUserID_; });
    return me != members_.end() && (me->role == "owner" || me->role == "admin");
}

std::optional<std::string> RecordForChannelViewModel::aboutCaption() const
{
    if (isAdmin())
        return std::nullopt;
    return std::string(adminsOnlyCaption);
}

std::string RecordForChannelViewModel::memberLabel(const ChannelMemberDisplay& member) const
{
    if (myUserID_ && *myUserID_ == member.userID)
        return "You";
    if (member.email)
        return *member.email;
    return ChannelMentions::memberInitials(std::nullopt, member.userID);
}

std::string RecordForChannelViewModel::subjectLabel() const
{
    if (myUserID_ && *myUserID_ == subjectID_)
        return "You";
    const auto member = std::find_if(
        members_.begin(), members_.end(), [this](const auto& candidate) { return candidate.userID == subjectID_; });
    return member != members_.end() ? memberLabel(*member) : std::string("You");
}

std::optional<ChannelsKit::Channel> RecordForChannelViewModel::selectedChannel() const
{
    if (!selectedChannelID_)
        return std::nullopt;
    const auto found = std::find_if(
        channels_.begin(), channels_.end(), [this](const auto& channel) { return channel.id == *selectedChannelID_; });
    return found != channels_.end() ? std::optional(*found) : std::nullopt;
}

std::optional<ChannelsKit::MeetingType> RecordForChannelViewModel::selectedType() const
{
    if (!selectedTypeID_)
        return std::nullopt;
    const auto found
        = std::find_if(types_.begin(), types_.end(), [this](const auto& type) { return type.id == *selectedTypeID_; });
    return found != types_.end() ? std::optional(*found) : std::nullopt;
}

void RecordForChannelViewModel::start()
{
    const auto channel = selectedChannel();
    if (!channel || !onStart)
        return;
    RecordForChannelChoice choice;
    choice.channelID = channel->id;
    choice.channelName = channel->name;
    choice.meetingType = selectedType();
    choice.subjectID = !subjectID_.empty() ? subjectID_ : ownSubject();
    choice.visibility = visibility_;
    if (visibility_ == ChannelsKit::AnalysisVisibility::custom)
        choice.viewers = viewers_;
    onStart(choice);
}

void RecordForChannelViewModel::cancel()
{
    if (onCancel)
        onCancel();
}

std::vector<RecordForChannelMenuEntry> RecordForChannelViewModel::menuEntries(RecordForChannelMenu menu) const
{
    std::vector<RecordForChannelMenuEntry> entries;
    switch (menu) {
    case RecordForChannelMenu::channel:
        for (const auto& channel : channels_)
            entries.push_back({ channel.id, "record-for-channel-channel-" + channel.id, "# " + channel.name, true });
        break;
    case RecordForChannelMenu::type:
        entries.push_back({ "", "record-for-channel-type-none", "None", true });
        for (const auto& type : types_)
            entries.push_back({ type.id, "record-for-channel-type-" + type.id, meetingTypeTitle(type), true });
        break;
    case RecordForChannelMenu::about:
        for (const auto& member : members_) {
            entries.push_back({ member.userID, "record-for-channel-about-" + member.userID, memberLabel(member),
                canChooseSubject(member.userID) });
        }
        break;
    case RecordForChannelMenu::visibility:
        for (const auto visibility : recordForChannelVisibilities) {
            const std::string raw(ChannelsKit::toString(visibility));
            entries.push_back(
                { raw, "record-for-channel-visibility-" + raw, std::string(ChannelsKit::label(visibility)), true });
        }
        break;
    }
    return entries;
}

void RecordForChannelViewModel::pick(RecordForChannelMenu menu, const std::string& entryID)
{
    switch (menu) {
    case RecordForChannelMenu::channel:
        selectChannel(entryID);
        break;
    case RecordForChannelMenu::type:
        selectType(entryID.empty() ? std::nullopt : std::optional(entryID));
        break;
    case RecordForChannelMenu::about:
        selectSubject(entryID);
        break;
    case RecordForChannelMenu::visibility:
        if (const auto visibility = ChannelsKit::analysisVisibilityFromString(entryID))
            setVisibility(*visibility);
        break;
    }
}

QVariantList RecordForChannelViewModel::menuEntryList(const QString& menu) const
{
    QVariantList list;
    const auto which = recordForChannelMenuFromString(menu.toStdString());
    if (!which)
        return list;
    for (const auto& entry : menuEntries(*which)) {
        list.push_back(QVariantMap {
            { QStringLiteral("id"), recordForChannelText(entry.id) },
            { QStringLiteral("objectName"), recordForChannelText(entry.objectName) },
            { QStringLiteral("title"), recordForChannelText(entry.title) },
            { QStringLiteral("enabled"), entry.enabled },
        });
    }
    return list;
}

void RecordForChannelViewModel::pickEntry(const QString& menu, const QString& entryID)
{
    if (const auto which = recordForChannelMenuFromString(menu.toStdString()))
        pick(*which, entryID.toStdString());
}

void RecordForChannelViewModel::openMenu(const QString& menu, QPointF globalPosition)
{
    const auto which = recordForChannelMenuFromString(menu.toStdString());
    if (which && onOpenMenu)
        onOpenMenu(*which, globalPosition);
}

QString RecordForChannelViewModel::channelTitle() const
{
    const auto channel = selectedChannel();
    return QStringLiteral("# ") + (channel ? recordForChannelText(channel->name) : QString());
}

QString RecordForChannelViewModel::channelName() const
{
    const auto channel = selectedChannel();
    return channel ? recordForChannelText(channel->name) : QString();
}

QString RecordForChannelViewModel::typeTitle() const
{
    const auto type = selectedType();
    return type ? recordForChannelText(meetingTypeTitle(*type)) : QStringLiteral("None");
}

QString RecordForChannelViewModel::visibilityTitle() const
{
    return recordForChannelText(std::string(ChannelsKit::label(visibility_)));
}

std::string RecordForChannelViewModel::meetingTypeTitle(const ChannelsKit::MeetingType& type)
{
    if (type.emoji && !type.emoji->empty())
        return *type.emoji + " " + type.name;
    return type.name;
}

void RecordForChannelViewModel::refreshPeople()
{
    QList<HubListRow> rows;
    for (const auto& member : members_) {
        rows.push_back(HubListRow { recordForChannelText(member.userID),
            { recordForChannelText(memberLabel(member)), isViewer(member.userID) } });
    }
    people_->setRows(std::move(rows));
}

void RecordForChannelViewModel::publish()
{
    refreshPeople();
    Q_EMIT changed();
}

} // namespace CorvelleUI
