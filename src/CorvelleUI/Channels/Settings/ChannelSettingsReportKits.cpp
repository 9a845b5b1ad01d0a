#include "CorvelleUI/Channels/Settings/ChannelSettingsReportKits.h"

#include "CorvelleUI/Channels/Settings/ChannelSettingsFields.h"

#include <algorithm>
#include <utility>

#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Text.h"

namespace CorvelleUI {

using Support::attempt;
using Support::Outcome;
using ChannelsKit::ReportKit;

namespace {

QString listText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const ReportKit* reportKitWithID(const std::vector<ReportKit>& kits, const QString& kitID)
{
    const auto id = kitID.toStdString();
    const auto found = std::find_if(kits.begin(), kits.end(), [&](const ReportKit& kit) { return kit.id == id; });
    return found == kits.end() ? nullptr : &*found;
}

} // namespace

ChannelSettingsReportKits::ChannelSettingsReportKits(ChannelSettingsViewModel& settings)
    : settings_(settings)
    , reportKitRows_(std::make_unique<HubListModel>(QList<QByteArray> { "name", "scheduleLabel", "visibilityLabel" }))
    , reportKitEditor_(std::make_unique<ReportKitEditor>(
          DraftAccess<ReportKitDraft> { [this]() -> const std::optional<ReportKitDraft>& { return reportKitDraft_; },
              [this](ReportKitDraft draft) { setReportKitDraft(std::move(draft)); } }))
{
}

ChannelSettingsReportKits::~ChannelSettingsReportKits() = default;

void ChannelSettingsReportKits::setReportKitDraft(std::optional<ReportKitDraft> draft)
{
    if (draft == reportKitDraft_) {
        return;
    }
    auto before = std::exchange(reportKitDraft_, std::move(draft));
    reportKitEditor_->announce(before);
}

void ChannelSettingsReportKits::replaceReportKitEditor(std::optional<ReportKitDraft> draft)
{
    ++editorGeneration_;
    setReportKitDraft(std::move(draft));
    setOptional(*this, reportKitError_, std::nullopt, &ChannelSettingsReportKits::reportKitErrorChanged);
    setOptional(*this, reportImportNotice_, std::nullopt, &ChannelSettingsReportKits::reportImportNoticeChanged);
    setOptional(*this, reportImportError_, std::nullopt, &ChannelSettingsReportKits::reportImportErrorChanged);
}

void ChannelSettingsReportKits::startNewReportKit()
{
    replaceReportKitEditor(ReportKitDraft {});
}

void ChannelSettingsReportKits::editReportKit(const ReportKit& kit)
{
    replaceReportKitEditor(ReportKitDraft::of(kit));
}

void ChannelSettingsReportKits::editReportKit(const QString& kitID)
{
    if (const auto* kit = reportKitWithID(reportKits_, kitID)) {
        editReportKit(*kit);
    }
}

void ChannelSettingsReportKits::cancelReportKitEdit()
{
    replaceReportKitEditor(std::nullopt);
}

void ChannelSettingsReportKits::setReportKitSubject(std::optional<std::string> userID)
{
    if (reportKitDraft_) {
        auto draft = *reportKitDraft_;
        draft.subjectID = std::move(userID);
        setReportKitDraft(std::move(draft));
    }
}

void ChannelSettingsReportKits::applyReportTemplate(const ChannelsKit::PlaybookTemplate& playbookTemplate)
{
    if (reportKitDraft_) {
        auto draft = *reportKitDraft_;
        draft.analysisInstructions = playbookTemplate.playbook;
        setReportKitDraft(std::move(draft));
    }
    setOptional(*this, reportImportNotice_, std::nullopt, &ChannelSettingsReportKits::reportImportNoticeChanged);
    setOptional(*this, reportImportError_, std::nullopt, &ChannelSettingsReportKits::reportImportErrorChanged);
}

void ChannelSettingsReportKits::applyReportTemplate(const QString& templateID)
{
    if (const auto found = ChannelsKit::ChannelPlaybookTemplates::template_(templateID.toStdString())) {
        applyReportTemplate(*found);
    }
}

void ChannelSettingsReportKits::saveReportKit()
{
    if (!settings_.service() || !reportKitDraft_) {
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
    const auto generation = editorGeneration_;
    setSaving(true);
    setOptional(*this, reportKitError_, std::nullopt, &ChannelSettingsReportKits::reportKitErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), channelID = settings_.channel().id, draft, name, noInstructions, viewers,
            subject](std::stop_token stop) {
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
                setOptional(*this, reportKitError_,
                    ChannelSettingsCopy::errorText(saved.error, ChannelSettingsCopy::RefusalWording::reportTypes),
                    &ChannelSettingsReportKits::reportKitErrorChanged);
                setSaving(false);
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
            if (generation == editorGeneration_) {
                ++editorGeneration_;
                setReportKitDraft(std::nullopt);
                setOptional(
                    *this, reportImportNotice_, std::nullopt, &ChannelSettingsReportKits::reportImportNoticeChanged);
                setOptional(
                    *this, reportImportError_, std::nullopt, &ChannelSettingsReportKits::reportImportErrorChanged);
            }
            setSaving(false);
        });
}

void ChannelSettingsReportKits::requestDeleteReportKit(const ReportKit& kit)
{
    setOptional(
        *this, confirmingDeleteReportKitID_, kit.id, &ChannelSettingsReportKits::confirmingDeleteReportKitIDChanged);
    setOptional(*this, reportKitError_, std::nullopt, &ChannelSettingsReportKits::reportKitErrorChanged);
}

void ChannelSettingsReportKits::requestDeleteReportKit(const QString& kitID)
{
    if (const auto* kit = reportKitWithID(reportKits_, kitID)) {
        requestDeleteReportKit(*kit);
    }
}

void ChannelSettingsReportKits::cancelDeleteReportKit()
{
    setOptional(*this, confirmingDeleteReportKitID_, std::nullopt,
        &ChannelSettingsReportKits::confirmingDeleteReportKitIDChanged);
}

void ChannelSettingsReportKits::deleteReportKit(const ReportKit& kit)
{
    if (!settings_.service()) {
        return;
    }
    setOptional(*this, deletingReportKitID_, kit.id, &ChannelSettingsReportKits::deletingReportKitIDChanged);
    setOptional(*this, reportKitError_, std::nullopt, &ChannelSettingsReportKits::reportKitErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), id = kit.id](
            std::stop_token stop) { return attempt([&] { service->deleteReportKit(id, stop); }); },
        [this, id = kit.id](Outcome<Support::Done> deleted) {
            if (deleted.ok()) {
                auto kits = reportKits_;
                kits.erase(
                    std::remove_if(kits.begin(), kits.end(), [&](const ReportKit& listed) { return listed.id == id; }),
                    kits.end());
                changeReportKits(std::move(kits));
                setOptional(*this, confirmingDeleteReportKitID_, std::nullopt,
                    &ChannelSettingsReportKits::confirmingDeleteReportKitIDChanged);
            } else {
                setOptional(*this, reportKitError_,
                    ChannelSettingsCopy::errorText(deleted.error, ChannelSettingsCopy::RefusalWording::reportTypes),
                    &ChannelSettingsReportKits::reportKitErrorChanged);
            }
            setOptional(
                *this, deletingReportKitID_, std::nullopt, &ChannelSettingsReportKits::deletingReportKitIDChanged);
        });
}

void ChannelSettingsReportKits::deleteReportKit(const QString& kitID)
{
    if (const auto* kit = reportKitWithID(reportKits_, kitID)) {
        deleteReportKit(ReportKit(*kit));
    }
}

void ChannelSettingsReportKits::applyImportedReportInstructions(const std::string& text)
{
    settings_.imports().applyImported(ChannelSettingsImports::Target::reportInstructions, text);
}

void ChannelSettingsReportKits::importReportInstructions(const QUrl& url)
{
    settings_.imports().importDocument(ChannelSettingsImports::Target::reportInstructions, url);
}

void ChannelSettingsReportKits::setImportedInstructions(std::string text)
{
    if (reportKitDraft_) {
        auto draft = *reportKitDraft_;
        draft.analysisInstructions = std::move(text);
        setReportKitDraft(std::move(draft));
    }
}

void ChannelSettingsReportKits::setImportOutcome(std::optional<std::string> notice, std::optional<std::string> error)
{
    setOptional(*this, reportImportNotice_, std::move(notice), &ChannelSettingsReportKits::reportImportNoticeChanged);
    setOptional(*this, reportImportError_, std::move(error), &ChannelSettingsReportKits::reportImportErrorChanged);
}

void ChannelSettingsReportKits::setSaving(bool saving)
{
    if (isSavingReportKit_ != saving) {
        isSavingReportKit_ = saving;
        Q_EMIT isSavingReportKitChanged();
    }
}

QString ChannelSettingsReportKits::reportKitErrorText() const
{
    return settingsText(reportKitError_);
}
QString ChannelSettingsReportKits::deletingReportKitIDText() const
{
    return settingsText(deletingReportKitID_);
}
QString ChannelSettingsReportKits::confirmingDeleteReportKitIDText() const
{
    return settingsText(confirmingDeleteReportKitID_);
}
QString ChannelSettingsReportKits::reportImportNoticeText() const
{
    return settingsText(reportImportNotice_);
}
QString ChannelSettingsReportKits::reportImportErrorText() const
{
    return settingsText(reportImportError_);
}

void ChannelSettingsReportKits::changeReportKits(std::vector<ChannelsKit::ReportKit> rows)
{
    ++listVersion_;
    setReportKits(std::move(rows));
}

void ChannelSettingsReportKits::setReportKits(std::vector<ChannelsKit::ReportKit> rows)
{
    const bool changed = rows != reportKits_;
    reportKits_ = std::move(rows);
    QList<HubListRow> shown;
    shown.reserve(static_cast<qsizetype>(reportKits_.size()));
    for (const auto& row : reportKits_) {
        shown.append({ QString::fromStdString(row.id),
            { QString::fromStdString(row.name), listText(ChannelSettingsCopy::reportScheduleLabel(row)),
                listText(ChannelSettingsCopy::reportVisibilityLabel(row.visibility)) } });
    }
    reportKitRows_->setRows(std::move(shown));
    if (changed) {
        Q_EMIT reportKitsChanged();
    }
}

} // namespace CorvelleUI
