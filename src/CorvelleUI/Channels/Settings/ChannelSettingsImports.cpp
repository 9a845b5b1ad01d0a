#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

#include <algorithm>

#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "Support/Text.h"
#include "Support/TextFileDecoding.h"

// The long text fields' documents and templates (a meeting type's playbook, a lens's playbook,
// a report type's instructions), and the choices the editors offer.
namespace CorvelleUI {

namespace {

QString importsText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <std::size_t N> QVariantList importsOptions(const std::array<ChannelSettingsCopy::Option, N>& options)
{
    QVariantList list;
    for (const auto& [value, label] : options) {
        list.append(QVariantMap { { "value", importsText(value) }, { "label", importsText(label) } });
    }
    return list;
}

// A menu entry's title: the emoji, two spaces and the name; the name alone without an emoji.
QString importsMenuTitle(const std::optional<std::string>& emoji, const std::string& name)
{
    if (emoji && !emoji->empty()) {
        return QString::fromStdString(*emoji + "  " + name);
    }
    return QString::fromStdString(name);
}

} // namespace

std::uint64_t ChannelSettingsViewModel::editorGeneration(ImportTarget target) const
{
    switch (target) {
    case ImportTarget::playbook:
        return meetingTypesEditor_->editorGeneration();
    case ImportTarget::lensPlaybook:
        return lensesEditor_->editorGeneration();
    case ImportTarget::reportInstructions:
        return reportKitsEditor_->editorGeneration();
    }
    return 0;
}

bool ChannelSettingsViewModel::draftOpen(ImportTarget target) const
{
    switch (target) {
    case ImportTarget::playbook:
        return meetingTypesEditor_->typeDraft().has_value();
    case ImportTarget::lensPlaybook:
        return lensesEditor_->lensDraft().has_value();
    case ImportTarget::reportInstructions:
        return reportKitsEditor_->reportKitDraft().has_value();
    }
    return false;
}

void ChannelSettingsViewModel::setImportOutcome(
    ImportTarget target, std::optional<std::string> notice, std::optional<std::string> error)
{
    switch (target) {
    case ImportTarget::playbook:
        meetingTypesEditor_->setImportOutcome(std::move(notice), std::move(error));
        return;
    case ImportTarget::lensPlaybook:
        lensesEditor_->setImportOutcome(std::move(notice), std::move(error));
        return;
    case ImportTarget::reportInstructions:
        reportKitsEditor_->setImportOutcome(std::move(notice), std::move(error));
        return;
    }
}

void ChannelSettingsViewModel::applyImported(ImportTarget target, const std::string& text)
{
    const bool cut = Support::Text::graphemeCount(text) > ChannelsKit::ChannelPlaybookTemplates::maxPlaybookLength;
    const auto value = cut ? ChannelsKit::ChannelPlaybookTemplates::clampedToMaxLength(text) : text;
    switch (target) {
    case ImportTarget::playbook:
        meetingTypesEditor_->setImportedPlaybook(value);
        break;
    case ImportTarget::lensPlaybook:
        lensesEditor_->setImportedPlaybook(value);
        break;
    case ImportTarget::reportInstructions:
        reportKitsEditor_->setImportedInstructions(value);
        break;
    }
    setImportOutcome(target, cut ? std::optional(std::string(ChannelSettingsCopy::importTrimmedNotice)) : std::nullopt,
        std::nullopt);
}

void ChannelSettingsViewModel::importDocument(ImportTarget target, const QUrl& url)
{
    if (!url.isLocalFile()) {
        setImportOutcome(target, std::nullopt, std::string(ChannelSettingsCopy::importFailedText));
        return;
    }
    // Read on the executor: a pipe or a device is refused without blocking, and at most the
    // reader's limit of a large file is read.
    const auto generation = editorGeneration(target);
    flow_.run(
        self(),
        [path = url.toLocalFile().toStdString()](
            std::stop_token) { return Support::TextFileDecoding::readRegularFile(path); },
        [this, target, generation](std::optional<std::string> text) {
            // Chosen for an editor that has closed or been replaced since: dropped.
            if (generation != editorGeneration(target) || !draftOpen(target)) {
                return;
            }
            if (!text) {
                setImportOutcome(target, std::nullopt, std::string(ChannelSettingsCopy::importFailedText));
                return;
            }
            applyImported(target, *text);
        });
}

// --- Choices for the editors ---------------------------------------------------------------------

QVariantList ChannelSettingsViewModel::cadenceOptions() const
{
    return importsOptions(ChannelSettingsCopy::cadenceOptions);
}

QVariantList ChannelSettingsViewModel::analysisVisibilityOptions() const
{
    return importsOptions(ChannelSettingsCopy::analysisVisibilityOptions);
}

QVariantList ChannelSettingsViewModel::reportVisibilityOptions() const
{
    return importsOptions(ChannelSettingsCopy::reportVisibilityOptions);
}

QVariantList ChannelSettingsViewModel::reportScheduleOptions() const
{
    return importsOptions(ChannelSettingsCopy::reportScheduleOptions);
}

QVariantList ChannelSettingsViewModel::playbookTemplates() const
{
    QVariantList list;
    for (const auto& entry : ChannelsKit::ChannelPlaybookTemplates::all()) {
        list.append(QVariantMap { { "id", QString::fromStdString(entry.id) },
            { "name", QString::fromStdString(entry.name) }, { "emoji", QString::fromStdString(entry.emoji) },
            { "title", importsMenuTitle(entry.emoji, entry.name) } });
    }
    return list;
}

QString ChannelSettingsViewModel::analysisVisibilityCaption(const QString& value) const
{
    return QString::fromStdString(ChannelSettingsCopy::analysisVisibilityCaption(value.toStdString()));
}

QString ChannelSettingsViewModel::reportVisibilityDescription(const QString& value) const
{
    return importsText(ChannelSettingsCopy::reportVisibilityDescription(value.toStdString()));
}

QString ChannelSettingsViewModel::reportSubjectName(const QString& userID) const
{
    if (const auto* member = userID.isEmpty() ? nullptr : memberWithID(userID)) {
        return QString::fromStdString(displayName(*member));
    }
    return importsText(ChannelSettingsCopy::noSubjectText);
}

QVariantList ChannelSettingsViewModel::memberOptions() const
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(members_.size()));
    for (const auto& member : members_) {
        list.append(QVariantMap { { "value", QString::fromStdString(member.userID) },
            { "label", QString::fromStdString(displayName(member)) } });
    }
    return list;
}

} // namespace CorvelleUI
