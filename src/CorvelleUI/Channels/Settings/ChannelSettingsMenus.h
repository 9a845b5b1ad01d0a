#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace CorvelleUI {

class ChannelSettingsViewModel;

// The choices the settings editors offer, in their menus' order, and the captions that go with
// a choice. Each option is a map of "value" and "label"; the templates' of "id", "name", "emoji"
// and "title".
//
// UI thread. Owned by its settings model, whose members the subject menu lists.
class ChannelSettingsMenus final : public QObject {
    Q_OBJECT

public:
    explicit ChannelSettingsMenus(const ChannelSettingsViewModel& settings);

    Q_INVOKABLE QVariantList cadenceOptions() const;
    Q_INVOKABLE QVariantList analysisVisibilityOptions() const;
    Q_INVOKABLE QVariantList reportVisibilityOptions() const;
    Q_INVOKABLE QVariantList reportScheduleOptions() const;
    Q_INVOKABLE QVariantList channelVisibilityOptions() const;
    Q_INVOKABLE QVariantList playbookTemplates() const;
    // The members as the subject menu lists them: "value" the user id, "label" the name.
    Q_INVOKABLE QVariantList memberOptions() const;
    Q_INVOKABLE QString analysisVisibilityCaption(const QString& value) const;
    Q_INVOKABLE QString reportVisibilityDescription(const QString& value) const;
    Q_INVOKABLE QString channelVisibilityLabel(const QString& value) const;
    // The display name of the member with that user id; "No specific person" for none or a
    // user id no member has.
    Q_INVOKABLE QString reportSubjectName(const QString& userID) const;

private:
    const ChannelSettingsViewModel& settings_;
};

} // namespace CorvelleUI
