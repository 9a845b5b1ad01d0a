#include "CorvelleUI/Channels/Settings/ChannelSettingsImports.h"

#include "ChannelsKit/ChannelPlaybookTemplates.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/Text.h"
#include "Support/TextFileDecoding.h"

namespace CorvelleUI {

ChannelSettingsImports::ChannelSettingsImports(ChannelSettingsViewModel& settings)
    : settings_(settings)
{
}

std::uint64_t ChannelSettingsImports::editorGeneration(Target target) const
{
    switch (target) {
    case Target::playbook:
        return settings_.meetingTypesEditor()->editorGeneration();
    case Target::lensPlaybook:
        return settings_.lensesEditor()->editorGeneration();
    case Target::reportInstructions:
        return settings_.reportKitsEditor()->editorGeneration();
    }
    return 0;
}

bool ChannelSettingsImports::draftOpen(Target target) const
{
    switch (target) {
    case Target::playbook:
        return settings_.meetingTypesEditor()->typeDraft().has_value();
    case Target::lensPlaybook:
        return settings_.lensesEditor()->lensDraft().has_value();
    case Target::reportInstructions:
        return settings_.reportKitsEditor()->reportKitDraft().has_value();
    }
    return false;
}

void ChannelSettingsImports::setOutcome(
    Target target, std::optional<std::string> notice, std::optional<std::string> error)
{
    switch (target) {
    case Target::playbook:
        settings_.meetingTypesEditor()->setImportOutcome(std::move(notice), std::move(error));
        return;
    case Target::lensPlaybook:
        settings_.lensesEditor()->setImportOutcome(std::move(notice), std::move(error));
        return;
    case Target::reportInstructions:
        settings_.reportKitsEditor()->setImportOutcome(std::move(notice), std::move(error));
        return;
    }
}

void ChannelSettingsImports::applyImported(Target target, const std::string& text)
{
    const bool cut = Support::Text::graphemeCount(text) > ChannelsKit::ChannelPlaybookTemplates::maxPlaybookLength;
    const auto value = cut ? ChannelsKit::ChannelPlaybookTemplates::clampedToMaxLength(text) : text;
    switch (target) {
    case Target::playbook:
        settings_.meetingTypesEditor()->setImportedPlaybook(value);
        break;
    case Target::lensPlaybook:
        settings_.lensesEditor()->setImportedPlaybook(value);
        break;
    case Target::reportInstructions:
        settings_.reportKitsEditor()->setImportedInstructions(value);
        break;
    }
    setOutcome(target, cut ? std::optional(std::string(ChannelSettingsCopy::importTrimmedNotice)) : std::nullopt,
        std::nullopt);
}

void ChannelSettingsImports::importDocument(Target target, const QUrl& url)
{
    if (!url.isLocalFile()) {
        setOutcome(target, std::nullopt, std::string(ChannelSettingsCopy::importFailedText));
        return;
    }
    // Read on the executor: a pipe or a device is refused without blocking, and at most the
    // reader's limit of a large file is read.
    const auto generation = editorGeneration(target);
    settings_.flow().run(
        settings_.shared_from_this(),
        [path = url.toLocalFile().toStdString()](
            std::stop_token) { return Support::TextFileDecoding::readRegularFile(path); },
        [this, target, generation](std::optional<std::string> text) {
            // Chosen for an editor that has closed or been replaced since: dropped.
            if (generation != editorGeneration(target) || !draftOpen(target)) {
                return;
            }
            if (!text) {
                setOutcome(target, std::nullopt, std::string(ChannelSettingsCopy::importFailedText));
                return;
            }
            applyImported(target, *text);
        });
}

} // namespace CorvelleUI
