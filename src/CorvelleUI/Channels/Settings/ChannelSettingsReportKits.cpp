#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "Support/Text.h"

// Report types: the editor's draft, its save, and deletion after a confirmation.
namespace CorvelleUI {

using ChannelFlow::attempt;
using ChannelFlow::Outcome;
using ChannelsKit::ReportKit;

namespace {

const ReportKit* reportKitWithID(const std::vector<ReportKit>& kits, const QString& kitID)
{
    const auto id = kitID.toStdString();
    const auto found = std::find_if(kits.begin(), kits.end(), [&](const ReportKit& kit) { return kit.id == id; });
    return found == kits.end() ? nullptr : &*found;
}

} // namespace

void ChannelSettingsViewModel::changeReportKits(std::vector<ReportKit> kits)
{
    ++versions_.reportKits;
    setReportKits(std::move(kits));
}

void ChannelSettingsViewModel::setReportKitDraft(std::optional<ReportKitDraft> draft)
{
    if (draft == reportKitDraft_) {
        return;
    }
    auto before = std::exchange(reportKitDraft_, std::move(draft));
    reportKitEditor_->announce(before);
}

void ChannelSettingsViewModel::replaceReportKitEditor(std::optional<ReportKitDraft> draft)
{
    ++reportKitEditorGeneration_;
    setReportKitDraft(std::move(draft));
    setOptional(reportKitError_, std::nullopt, &ChannelSettingsViewModel::reportKitErrorChanged);
    setOptional(reportImportNotice_, std::nullopt, &ChannelSettingsViewModel::reportImportNoticeChanged);
    setOptional(reportImportError_, std::nullopt, &ChannelSettingsViewModel::reportImportErrorChanged);
}

void ChannelSettingsViewModel::startNewReportKit()
{
    replaceReportKitEditor(ReportKitDraft {});
}

void ChannelSettingsViewModel::editReportKit(const ReportKit& kit)
{
    replaceReportKitEditor(ReportKitDraft::of(kit));
}

void ChannelSettingsViewModel::editReportKit(const QString& kitID)
{
    if (const auto* kit = reportKitWithID(reportKits_, kitID)) {
        editReportKit(*kit);
    }
}

void ChannelSettingsViewModel::cancelReportKitEdit()
{
    replaceReportKitEditor(std::nullopt);
}

void ChannelSettingsViewModel::setReportKitSubject(std::optional<std::string> userID)
{
    if (reportKitDraft_) {
        auto draft = *reportKitDraft_;
        draft.subjectID = std::move(userID);
        setReportKitDraft(std::move(draft));
    }
}

void ChannelSettingsViewModel::applyReportTemplate(const ChannelsKit::PlaybookTemplate& playbookTemplate)
{
    if (reportKitDraft_) {
        auto draft = *reportKitDraft_;
        draft.analysisInstructions = playbookTemplate.playbook;
        setReportKitDraft(std::move(draft));
    }
    setOptional(reportImportNotice_, std::nullopt, &ChannelSettingsViewModel::reportImportNoticeChanged);
    setOptional(reportImportError_, std::nullopt, &ChannelSettingsViewModel::reportImportErrorChanged);
}

void ChannelSettingsViewModel::applyReportTemplate(const QString& templateID)
{
    if (const auto found = ChannelsKit::ChannelPlaybookTemplates::template_(templateID.toStdString())) {
        applyReportTemplate(*found);
    }
}

void ChannelSettingsViewModel::saveReportKit()
{
    if (!service_ || !reportKitDraft_) {
        return;
    }
    const auto draft = *reportKitDraft_;
    const auto name = Support::Text::trimmed(draft.name);
    if (name.empty()) {
        return;
    }
    const bool noInstructions = Support::Text::trimmed(draft.analysisInstructions).empty();
    const auto viewers = draft.visibility == "custom" ? draft.viewers : std::vector<std::string> {};
    const auto subject = draft.visibility == "owner_admins" ? draft.subjectID : std::nullopt;
    const auto generation = reportKitEditorGeneration_;
    setFlag(isSavingReportKit_, true, &ChannelSettingsViewModel::isSavingReportKitChanged);
    setOptional(reportKitError_, std::nullopt, &ChannelSettingsViewModel::reportKitErrorChanged);
    flow_.run(
        self(),
        [service = service_, channelID = channel_.id, draft, name, noInstructions, viewers, subject](
            std::stop_token stop) {
            return attempt([&] {
                if (draft.id) {
                    ChannelsKit::ReportKitPatch patch;
                    patch.name = name;
                    patch.meetingTypeIDs = draft.meetingTypeIDs;
                    patch.analysisInstructions = draft.analysisInstructions;
                    patch.visibility = draft.visibility;
                    patch.viewers = viewers;
                    patch.subjectID = subject;
                    patch.schedule = draft.schedule;
                    patch.enabled = draft.enabled;
                    return service->updateReportKit(*draft.id, patch, stop);
                }
                return service->createReportKit(channelID, name, draft.meetingTypeIDs,
                    noInstructions ? std::nullopt : std::optional(draft.analysisInstructions), draft.visibility,
                    viewers, subject, draft.schedule, draft.enabled, stop);
            });
        },
        [this, id = draft.id, generation](Outcome<ReportKit> saved) {
            if (!saved.ok()) {
                setOptional(reportKitError_,
                    ChannelSettingsCopy::errorText(saved.error, ChannelSettingsCopy::RefusalWording::reportTypes),
                    &ChannelSettingsViewModel::reportKitErrorChanged);
                setFlag(isSavingReportKit_, false, &ChannelSettingsViewModel::isSavingReportKitChanged);
                return;
            }
            auto kits = reportKits_;
            if (id) {
                const auto found
                    = std::find_if(kits.begin(), kits.end(), [&](const ReportKit& kit) { return kit.id == *id; });
                if (found != kits.end()) {
                    *found = *saved.value;
                    changeReportKits(std::move(kits));
                }
            } else {
                kits.push_back(*saved.value);
                changeReportKits(std::move(kits));
            }
            // Only the editor this save was made from closes.
            if (generation == reportKitEditorGeneration_) {
                ++reportKitEditorGeneration_;
                setReportKitDraft(std::nullopt);
                setOptional(reportImportNotice_, std::nullopt, &ChannelSettingsViewModel::reportImportNoticeChanged);
                setOptional(reportImportError_, std::nullopt, &ChannelSettingsViewModel::reportImportErrorChanged);
            }
            setFlag(isSavingReportKit_, false, &ChannelSettingsViewModel::isSavingReportKitChanged);
        });
}

void ChannelSettingsViewModel::requestDeleteReportKit(const ReportKit& kit)
{
    setOptional(confirmingDeleteReportKitID_, kit.id, &ChannelSettingsViewModel::confirmingDeleteReportKitIDChanged);
    setOptional(reportKitError_, std::nullopt, &ChannelSettingsViewModel::reportKitErrorChanged);
}

void ChannelSettingsViewModel::requestDeleteReportKit(const QString& kitID)
{
    if (const auto* kit = reportKitWithID(reportKits_, kitID)) {
        requestDeleteReportKit(*kit);
    }
}

void ChannelSettingsViewModel::cancelDeleteReportKit()
{
    setOptional(
        confirmingDeleteReportKitID_, std::nullopt, &ChannelSettingsViewModel::confirmingDeleteReportKitIDChanged);
}

void ChannelSettingsViewModel::deleteReportKit(const ReportKit& kit)
{
    if (!service_) {
        return;
    }
    setOptional(deletingReportKitID_, kit.id, &ChannelSettingsViewModel::deletingReportKitIDChanged);
    setOptional(reportKitError_, std::nullopt, &ChannelSettingsViewModel::reportKitErrorChanged);
    flow_.run(
        self(),
        [service = service_, id = kit.id](
            std::stop_token stop) { return attempt([&] { service->deleteReportKit(id, stop); }); },
        [this, id = kit.id](Outcome<ChannelFlow::Done> deleted) {
            if (deleted.ok()) {
                auto kits = reportKits_;
                kits.erase(
                    std::remove_if(kits.begin(), kits.end(), [&](const ReportKit& listed) { return listed.id == id; }),
                    kits.end());
                changeReportKits(std::move(kits));
                setOptional(confirmingDeleteReportKitID_, std::nullopt,
                    &ChannelSettingsViewModel::confirmingDeleteReportKitIDChanged);
            } else {
                setOptional(reportKitError_,
                    ChannelSettingsCopy::errorText(deleted.error, ChannelSettingsCopy::RefusalWording::reportTypes),
                    &ChannelSettingsViewModel::reportKitErrorChanged);
            }
            setOptional(deletingReportKitID_, std::nullopt, &ChannelSettingsViewModel::deletingReportKitIDChanged);
        });
}

void ChannelSettingsViewModel::deleteReportKit(const QString& kitID)
{
    if (const auto* kit = reportKitWithID(reportKits_, kitID)) {
        deleteReportKit(ReportKit(*kit));
    }
}

} // namespace CorvelleUI
