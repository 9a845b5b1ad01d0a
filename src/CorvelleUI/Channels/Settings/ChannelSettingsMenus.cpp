#include "CorvelleUI/Channels/Settings/ChannelSettingsMenus.h"

#include <QVariantMap>

#include "ChannelsKit/ChannelPlaybookTemplates.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

namespace CorvelleUI {

namespace {

QString menusText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <std::size_t N> QVariantList menusOptions(const std::array<ChannelSettingsCopy::Option, N>& options)
{
    QVariantList list;
    for (const auto& [value, label] : options) {
        list.append(QVariantMap { { "value", menusText(value) }, { "label", menusText(label) } });
    }
    return list;
}

// A menu entry's title: the emoji, two spaces and the name; the name alone without an emoji.
QString menusTitle(const std::string& emoji, const std::string& name)
{
    return QString::fromStdString(emoji.empty() ? name : emoji + "  " + name);
}

} // namespace

ChannelSettingsMenus::ChannelSettingsMenus(const ChannelSettingsViewModel& settings)
    : settings_(settings)
{
}

QVariantList ChannelSettingsMenus::cadenceOptions() const
{
    return menusOptions(ChannelSettingsCopy::cadenceOptions);
}

QVariantList ChannelSettingsMenus::analysisVisibilityOptions() const
{
    return menusOptions(ChannelSettingsCopy::analysisVisibilityOptions);
}

QVariantList ChannelSettingsMenus::reportVisibilityOptions() const
{
    return menusOptions(ChannelSettingsCopy::reportVisibilityOptions);
}

QVariantList ChannelSettingsMenus::reportScheduleOptions() const
{
    return menusOptions(ChannelSettingsCopy::reportScheduleOptions);
}

QVariantList ChannelSettingsMenus::channelVisibilityOptions() const
{
    return menusOptions(ChannelSettingsCopy::channelVisibilityOptions);
}

QVariantList ChannelSettingsMenus::playbookTemplates() const
{
    QVariantList list;
    for (const auto& entry : ChannelsKit::ChannelPlaybookTemplates::all()) {
        list.append(
            QVariantMap { { "id", QString::fromStdString(entry.id) }, { "name", QString::fromStdString(entry.name) },
                { "emoji", QString::fromStdString(entry.emoji) }, { "title", menusTitle(entry.emoji, entry.name) } });
    }
    return list;
}

QVariantList ChannelSettingsMenus::memberOptions() const
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(settings_.membersEditor()->members().size()));
    for (const auto& member : settings_.membersEditor()->members()) {
        list.append(QVariantMap { { "value", QString::fromStdString(member.userID) },
            { "label", QString::fromStdString(settings_.displayName(member)) } });
    }
    return list;
}

QString ChannelSettingsMenus::analysisVisibilityCaption(const QString& value) const
{
    return QString::fromStdString(ChannelSettingsCopy::analysisVisibilityCaption(value.toStdString()));
}

QString ChannelSettingsMenus::reportVisibilityDescription(const QString& value) const
{
    return menusText(ChannelSettingsCopy::reportVisibilityDescription(value.toStdString()));
}

QString ChannelSettingsMenus::channelVisibilityLabel(const QString& value) const
{
    return menusText(ChannelSettingsCopy::channelVisibilityLabel(value.toStdString()));
}

QString ChannelSettingsMenus::reportSubjectName(const QString& userID) const
{
    const auto id = userID.toStdString();
    for (const auto& member : settings_.membersEditor()->members()) {
        if (!id.empty() && member.userID == id) {
            return QString::fromStdString(settings_.displayName(member));
        }
    }
    return menusText(ChannelSettingsCopy::noSubjectText);
}

} // namespace CorvelleUI
