#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ChannelsKit/ChannelRows.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/SessionRows.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"

namespace CorvelleUI {

class HubListModel;

// What the record-for-channel sheet hands back on Start.
struct RecordForChannelChoice {
    std::string channelID;
    std::string channelName;
    std::optional<ChannelsKit::MeetingType> meetingType;
    // The user's own id when no one else was chosen (empty when the user's id is unknown).
    std::string subjectID;
    ChannelsKit::AnalysisVisibility visibility = ChannelsKit::AnalysisVisibility::inherit;
    // Only for `custom`; empty otherwise.
    std::vector<std::string> viewers;

    bool operator==(const RecordForChannelChoice&) const = default;
};

// The sheet's four menus, each popped up at its field.
enum class RecordForChannelMenu { channel, type, about, visibility };
std::optional<RecordForChannelMenu> recordForChannelMenuFromString(std::string_view name);

// One entry of a menu: what picking it passes back (`id`), its accessibility identifier, its
// title (the channel's or member's own text) and whether it can be picked.
struct RecordForChannelMenuEntry {
    std::string id;
    std::string objectName;
    std::string title;
    bool enabled = true;

    bool operator==(const RecordForChannelMenuEntry&) const = default;
};

// The record-for-channel sheet's state: the channel in focus with its meeting types and members,
// the chosen type, whom the call is about, and who may see its analysis. Owns no service: the
// two loaders bring a channel's types and members (empty on any failure) and call back on the
// main thread. A load whose channel selection is no longer the latest is dropped. Only an owner
// or admin of the channel may attribute the call to someone else. Main thread only.
class RecordForChannelViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for each opening of the sheet")
    // The four fields' titles.
    Q_PROPERTY(QString channelTitle READ channelTitle NOTIFY changed)
    Q_PROPERTY(QString channelName READ channelName NOTIFY changed)
    Q_PROPERTY(QString typeTitle READ typeTitle NOTIFY changed)
    Q_PROPERTY(QString subjectTitle READ subjectTitle NOTIFY changed)
    Q_PROPERTY(QString visibilityTitle READ visibilityTitle NOTIFY changed)
    // "Only admins can attribute to someone else." for a non-admin; empty for an admin.
    Q_PROPERTY(QString aboutCaption READ aboutCaptionText NOTIFY changed)
    Q_PROPERTY(bool showsViewers READ showsViewers NOTIFY changed)
    Q_PROPERTY(bool canStart READ canStart NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    // The members of the channel in focus, by user id; roles `label` (as the sheet names the
    // member) and `isViewer` (ticked in the custom audience).
    Q_PROPERTY(CorvelleUI::HubListModel* people READ people CONSTANT)

public:
    using TypesLoader = std::function<void(
        const std::string& channelID, std::function<void(std::vector<ChannelsKit::MeetingType>)> done)>;
    using MembersLoader = std::function<void(
        const std::string& channelID, std::function<void(std::vector<ChannelMemberDisplay>)> done)>;

    struct Inputs {
        std::vector<ChannelsKit::Channel> channels;
        std::optional<std::string> myUserID;
        std::optional<std::string> myEmail;
        TypesLoader loadTypes;
        MembersLoader loadMembers;
        // A preselection (the application passes none): the other three are read only with it.
        std::optional<std::string> initialChannelID;
        std::vector<ChannelsKit::MeetingType> initialTypes;
        std::vector<ChannelMemberDisplay> initialMembers;
        std::optional<std::string> initialTypeID;
    };

    static constexpr const char* adminsOnlyCaption = "Only admins can attribute to someone else.";

    explicit RecordForChannelViewModel(Inputs inputs, QObject* parent = nullptr);
    ~RecordForChannelViewModel() override;

    // Focuses the first channel when none is in focus; `done` runs once its loads are over (at
    // once when nothing loads).
    void load(std::function<void()> done = {});
    // Focuses the channel with no type, the user as subject and no viewers, then loads its types
    // and then its members; `done` runs after both, or when this selection was overtaken.
    void selectChannel(const std::string& channelID, std::function<void()> done = {});
    // A type id, or none for "None"; then the type's visibility defaults.
    void selectType(const std::optional<std::string>& typeID);
    void applyTypeDefaults();
    void setVisibility(ChannelsKit::AnalysisVisibility visibility);
    Q_INVOKABLE void toggleViewer(const QString& userID);
    bool isViewer(const std::string& userID) const;
    // Ignored (silently) when `canChooseSubject` refuses it.
    void selectSubject(const std::string& userID);
    bool canChooseSubject(const std::string& userID) const;
    bool isAdmin() const;
    std::optional<std::string> aboutCaption() const;
    std::string memberLabel(const ChannelMemberDisplay& member) const;
    std::string subjectLabel() const;
    bool showsViewers() const { return visibility_ == ChannelsKit::AnalysisVisibility::custom; }
    bool canStart() const { return selectedChannelID_.has_value(); }
    std::optional<ChannelsKit::Channel> selectedChannel() const;
    std::optional<ChannelsKit::MeetingType> selectedType() const;
    // Calls `onStart` with the current choice; nothing without a known channel in focus.
    Q_INVOKABLE void start();
    Q_INVOKABLE void cancel();

    // A menu's entries, in order, and what picking one does.
    std::vector<RecordForChannelMenuEntry> menuEntries(RecordForChannelMenu menu) const;
    void pick(RecordForChannelMenu menu, const std::string& entryID);
    // The same by the menu's name ("channel", "type", "about", "visibility"); each entry a map
    // of `id`, `objectName`, `title` and `enabled`.
    Q_INVOKABLE QVariantList menuEntryList(const QString& menu) const;
    Q_INVOKABLE void pickEntry(const QString& menu, const QString& entryID);
    // A field was pressed: its menu pops up at `globalPosition` (screen coordinates).
    Q_INVOKABLE void openMenu(const QString& menu, QPointF globalPosition);

    const std::vector<ChannelsKit::Channel>& channels() const { return channels_; }
    const std::optional<std::string>& selectedChannelID() const { return selectedChannelID_; }
    const std::vector<ChannelsKit::MeetingType>& types() const { return types_; }
    const std::optional<std::string>& selectedTypeID() const { return selectedTypeID_; }
    const std::vector<ChannelMemberDisplay>& members() const { return members_; }
    const std::string& subjectID() const { return subjectID_; }
    ChannelsKit::AnalysisVisibility visibility() const { return visibility_; }
    const std::vector<std::string>& viewers() const { return viewers_; }
    bool isLoading() const { return isLoading_; }
    HubListModel* people() const { return people_.get(); }

    QString channelTitle() const;
    QString channelName() const;
    QString typeTitle() const;
    QString subjectTitle() const { return QString::fromStdString(subjectLabel()); }
    QString visibilityTitle() const;
    QString aboutCaptionText() const { return QString::fromStdString(aboutCaption().value_or("")); }

    // "<emoji> <name>", or the name alone without an emoji.
    static std::string meetingTypeTitle(const ChannelsKit::MeetingType& type);

    std::function<void(const RecordForChannelChoice&)> onStart;
    std::function<void()> onCancel;
    // Pops a menu up (the application shows it as a top-level menu); none: fields do nothing.
    std::function<void(RecordForChannelMenu menu, QPointF globalPosition)> onOpenMenu;

Q_SIGNALS:
    void changed();

private:
    void refreshPeople();
    void publish();
    std::string ownSubject() const { return myUserID_.value_or(""); }

    std::vector<ChannelsKit::Channel> channels_;
    std::optional<std::string> selectedChannelID_;
    std::vector<ChannelsKit::MeetingType> types_;
    std::optional<std::string> selectedTypeID_;
    std::vector<ChannelMemberDisplay> members_;
    std::string subjectID_;
    ChannelsKit::AnalysisVisibility visibility_ = ChannelsKit::AnalysisVisibility::inherit;
    std::vector<std::string> viewers_;
    bool isLoading_ = false;
    std::optional<std::string> myUserID_;
    TypesLoader loadTypes_;
    MembersLoader loadMembers_;
    std::optional<std::string> myEmail_;
    int selectEpoch_ = 0;
    std::unique_ptr<HubListModel> people_;
    // Lets a loader's late answer find out that the model is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace CorvelleUI
