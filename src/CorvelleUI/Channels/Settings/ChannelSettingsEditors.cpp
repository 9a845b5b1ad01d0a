#include "CorvelleUI/Channels/Settings/ChannelSettingsEditors.h"

#include <algorithm>

#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "Support/Text.h"

namespace CorvelleUI {

namespace {

QString editorText(const std::string& text)
{
    return QString::fromStdString(text);
}

QStringList editorList(const std::vector<std::string>& ids)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(ids.size()));
    for (const auto& id : ids) {
        list.append(QString::fromStdString(id));
    }
    return list;
}

std::vector<std::string> editorIDs(const QStringList& list)
{
    std::vector<std::string> ids;
    ids.reserve(static_cast<std::size_t>(list.size()));
    for (const auto& id : list) {
        ids.push_back(id.toStdString());
    }
    return ids;
}

std::optional<std::string> editorOptional(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional(value.toStdString());
}

// Emits `signal` when the field read by `field` differs between the two drafts (an open and a
// closed draft always differ).
template <class Draft, class Field, class Owner>
void announceField(Owner* owner, const std::optional<Draft>& before, const std::optional<Draft>& now, Field field,
    void (Owner::*signal)())
{
    if (before.has_value() != now.has_value() || (before && field(*before) != field(*now))) {
        (owner->*signal)();
    }
}

} // namespace

MeetingTypeDraft MeetingTypeDraft::of(const ChannelsKit::MeetingType& type)
{
    return MeetingTypeDraft { .id = type.id,
        .name = type.name,
        .emoji = type.emoji.value_or(""),
        .color = type.color,
        .lensInstructions = type.lensInstructions.value_or(""),
        .defaultVisibility = type.defaultVisibility,
        .cadenceHint = type.cadenceHint,
        .autoShare = type.autoShare,
        .playbook = type.playbook.value_or(""),
        .analysisVisibility = type.analysisVisibility,
        .analysisViewers = type.analysisViewers,
        .lensRef = type.lensRef };
}

LensDraft LensDraft::of(const ChannelsKit::ChannelLens& lens)
{
    return LensDraft { .id = lens.id,
        .name = lens.name,
        .instructions = lens.instructions.value_or(""),
        .playbook = lens.playbook.value_or("") };
}

ReportKitDraft ReportKitDraft::of(const ChannelsKit::ReportKit& kit)
{
    return ReportKitDraft { .id = kit.id,
        .name = kit.name,
        .meetingTypeIDs = kit.meetingTypeIDs,
        .analysisInstructions = kit.analysisInstructions.value_or(""),
        .visibility = kit.visibility,
        .viewers = kit.viewers,
        .subjectID = kit.subjectID,
        .schedule = kit.schedule,
        .enabled = kit.enabled };
}

std::vector<std::string> toggledID(std::vector<std::string> ids, const std::string& id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
    } else {
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    }
    return ids;
}

QString characterCountText(const std::string& text)
{
    return QString::fromStdString(
        ChannelSettingsCopy::characterCountLabel(static_cast<long long>(Support::Text::graphemeCount(text))));
}

// --- Meeting type ------------------------------------------------------------------------------

MeetingTypeEditor::MeetingTypeEditor(DraftAccess<MeetingTypeDraft> access)
    : access_(std::move(access))
{
}

template <class Edit> void MeetingTypeEditor::edit(Edit change)
{
    if (const auto& draft = access_.read()) {
        auto next = *draft;
        change(next);
        if (!(next == *draft)) {
            access_.store(std::move(next));
        }
    }
}

QString MeetingTypeEditor::name() const
{
    return open() ? editorText(access_.read()->name) : QString();
}
QString MeetingTypeEditor::emoji() const
{
    return open() ? editorText(access_.read()->emoji) : QString();
}
QString MeetingTypeEditor::color() const
{
    return open() ? editorText(access_.read()->color) : QString();
}
QString MeetingTypeEditor::lensInstructions() const
{
    return open() ? editorText(access_.read()->lensInstructions) : QString();
}
QString MeetingTypeEditor::defaultVisibility() const
{
    return open() ? editorText(access_.read()->defaultVisibility) : QString();
}
QString MeetingTypeEditor::cadenceHint() const
{
    return open() ? editorText(access_.read()->cadenceHint) : QString();
}
bool MeetingTypeEditor::autoShare() const
{
    return open() && access_.read()->autoShare;
}
QString MeetingTypeEditor::playbook() const
{
    return open() ? editorText(access_.read()->playbook) : QString();
}
QString MeetingTypeEditor::playbookCount() const
{
    return characterCountText(open() ? access_.read()->playbook : std::string());
}
QString MeetingTypeEditor::analysisVisibility() const
{
    return open() ? editorText(access_.read()->analysisVisibility) : QString();
}
QStringList MeetingTypeEditor::analysisViewers() const
{
    return open() ? editorList(access_.read()->analysisViewers) : QStringList();
}
QString MeetingTypeEditor::lensRef() const
{
    return open() && access_.read()->lensRef ? editorText(*access_.read()->lensRef) : QString();
}

void MeetingTypeEditor::setName(const QString& value)
{
    edit([&](MeetingTypeDraft& draft) { draft.name = value.toStdString(); });
}
void MeetingTypeEditor::setEmoji(const QString& value)
{
    edit([&](MeetingTypeDraft& draft) { draft.emoji = value.toStdString(); });
}
void MeetingTypeEditor::setColor(const QString& value)
{
    edit([&](MeetingTypeDraft& draft) { draft.color = value.toStdString(); });
}
void MeetingTypeEditor::setLensInstructions(const QString& value)
{
    edit([&](MeetingTypeDraft& draft) { draft.lensInstructions = value.toStdString(); });
}
void MeetingTypeEditor::setDefaultVisibility(const QString& value)
{
    edit([&](MeetingTypeDraft& draft) { draft.defaultVisibility = value.toStdString(); });
}
void MeetingTypeEditor::setCadenceHint(const QString& value)
{
    edit([&](MeetingTypeDraft& draft) { draft.cadenceHint = value.toStdString(); });
}
void MeetingTypeEditor::setAutoShare(bool value)
{
    edit([&](MeetingTypeDraft& draft) { draft.autoShare = value; });
}
void MeetingTypeEditor::setPlaybook(const QString& value)
{
    edit([&](MeetingTypeDraft& draft) { draft.playbook = value.toStdString(); });
}
void MeetingTypeEditor::setAnalysisVisibility(const QString& value)
{
    edit([&](MeetingTypeDraft& draft) { draft.analysisVisibility = value.toStdString(); });
}
void MeetingTypeEditor::setAnalysisViewers(const QStringList& value)
{
    edit([&](MeetingTypeDraft& draft) { draft.analysisViewers = editorIDs(value); });
}
void MeetingTypeEditor::setLensRef(const QString& value)
{
    edit([&](MeetingTypeDraft& draft) { draft.lensRef = editorOptional(value); });
}
void MeetingTypeEditor::toggleViewer(const QString& userID)
{
    edit([&](MeetingTypeDraft& draft) {
        draft.analysisViewers = toggledID(std::move(draft.analysisViewers), userID.toStdString());
    });
}

void MeetingTypeEditor::announce(const std::optional<MeetingTypeDraft>& before)
{
    const auto& now = access_.read();
    using D = MeetingTypeDraft;
    using E = MeetingTypeEditor;
    if (before.has_value() != now.has_value() || (before && before->id != now->id)) {
        Q_EMIT openChanged();
    }
    announceField(
        this, before, now, [](const D& d) { return d.name; }, &E::nameChanged);
    announceField(
        this, before, now, [](const D& d) { return d.emoji; }, &E::emojiChanged);
    announceField(
        this, before, now, [](const D& d) { return d.color; }, &E::colorChanged);
    announceField(
        this, before, now, [](const D& d) { return d.lensInstructions; }, &E::lensInstructionsChanged);
    announceField(
        this, before, now, [](const D& d) { return d.defaultVisibility; }, &E::defaultVisibilityChanged);
    announceField(
        this, before, now, [](const D& d) { return d.cadenceHint; }, &E::cadenceHintChanged);
    announceField(
        this, before, now, [](const D& d) { return d.autoShare; }, &E::autoShareChanged);
    announceField(
        this, before, now, [](const D& d) { return d.playbook; }, &E::playbookChanged);
    announceField(
        this, before, now, [](const D& d) { return d.analysisVisibility; }, &E::analysisVisibilityChanged);
    announceField(
        this, before, now, [](const D& d) { return d.analysisViewers; }, &E::analysisViewersChanged);
    announceField(
        this, before, now, [](const D& d) { return d.lensRef; }, &E::lensRefChanged);
}

// --- Lens --------------------------------------------------------------------------------------

LensEditor::LensEditor(DraftAccess<LensDraft> access)
    : access_(std::move(access))
{
}

template <class Edit> void LensEditor::edit(Edit change)
{
    if (const auto& draft = access_.read()) {
        auto next = *draft;
        change(next);
        if (!(next == *draft)) {
            access_.store(std::move(next));
        }
    }
}

QString LensEditor::name() const
{
    return open() ? editorText(access_.read()->name) : QString();
}
QString LensEditor::instructions() const
{
    return open() ? editorText(access_.read()->instructions) : QString();
}
QString LensEditor::playbook() const
{
    return open() ? editorText(access_.read()->playbook) : QString();
}
QString LensEditor::playbookCount() const
{
    return characterCountText(open() ? access_.read()->playbook : std::string());
}
void LensEditor::setName(const QString& value)
{
    edit([&](LensDraft& draft) { draft.name = value.toStdString(); });
}
void LensEditor::setInstructions(const QString& value)
{
    edit([&](LensDraft& draft) { draft.instructions = value.toStdString(); });
}
void LensEditor::setPlaybook(const QString& value)
{
    edit([&](LensDraft& draft) { draft.playbook = value.toStdString(); });
}

void LensEditor::announce(const std::optional<LensDraft>& before)
{
    const auto& now = access_.read();
    using D = LensDraft;
    using E = LensEditor;
    if (before.has_value() != now.has_value() || (before && before->id != now->id)) {
        Q_EMIT openChanged();
    }
    announceField(
        this, before, now, [](const D& d) { return d.name; }, &E::nameChanged);
    announceField(
        this, before, now, [](const D& d) { return d.instructions; }, &E::instructionsChanged);
    announceField(
        this, before, now, [](const D& d) { return d.playbook; }, &E::playbookChanged);
}

// --- Report kit --------------------------------------------------------------------------------

ReportKitEditor::ReportKitEditor(DraftAccess<ReportKitDraft> access)
    : access_(std::move(access))
{
}

template <class Edit> void ReportKitEditor::edit(Edit change)
{
    if (const auto& draft = access_.read()) {
        auto next = *draft;
        change(next);
        if (!(next == *draft)) {
            access_.store(std::move(next));
        }
    }
}

QString ReportKitEditor::name() const
{
    return open() ? editorText(access_.read()->name) : QString();
}
QStringList ReportKitEditor::meetingTypeIDs() const
{
    return open() ? editorList(access_.read()->meetingTypeIDs) : QStringList();
}
QString ReportKitEditor::analysisInstructions() const
{
    return open() ? editorText(access_.read()->analysisInstructions) : QString();
}
QString ReportKitEditor::analysisInstructionsCount() const
{
    return characterCountText(open() ? access_.read()->analysisInstructions : std::string());
}
QString ReportKitEditor::visibility() const
{
    return open() ? editorText(access_.read()->visibility) : QString();
}
QStringList ReportKitEditor::viewers() const
{
    return open() ? editorList(access_.read()->viewers) : QStringList();
}
QString ReportKitEditor::subjectID() const
{
    return open() && access_.read()->subjectID ? editorText(*access_.read()->subjectID) : QString();
}
QString ReportKitEditor::schedule() const
{
    return open() ? editorText(access_.read()->schedule) : QString();
}
bool ReportKitEditor::enabled() const
{
    return open() && access_.read()->enabled;
}

void ReportKitEditor::setName(const QString& value)
{
    edit([&](ReportKitDraft& draft) { draft.name = value.toStdString(); });
}
void ReportKitEditor::setMeetingTypeIDs(const QStringList& value)
{
    edit([&](ReportKitDraft& draft) { draft.meetingTypeIDs = editorIDs(value); });
}
void ReportKitEditor::setAnalysisInstructions(const QString& value)
{
    edit([&](ReportKitDraft& draft) { draft.analysisInstructions = value.toStdString(); });
}
void ReportKitEditor::setVisibility(const QString& value)
{
    edit([&](ReportKitDraft& draft) { draft.visibility = value.toStdString(); });
}
void ReportKitEditor::setViewers(const QStringList& value)
{
    edit([&](ReportKitDraft& draft) { draft.viewers = editorIDs(value); });
}
void ReportKitEditor::setSubjectID(const QString& value)
{
    edit([&](ReportKitDraft& draft) { draft.subjectID = editorOptional(value); });
}
void ReportKitEditor::setSchedule(const QString& value)
{
    edit([&](ReportKitDraft& draft) { draft.schedule = value.toStdString(); });
}
void ReportKitEditor::setEnabled(bool value)
{
    edit([&](ReportKitDraft& draft) { draft.enabled = value; });
}
void ReportKitEditor::toggleMeetingType(const QString& typeID)
{
    edit([&](ReportKitDraft& draft) {
        draft.meetingTypeIDs = toggledID(std::move(draft.meetingTypeIDs), typeID.toStdString());
    });
}
void ReportKitEditor::toggleViewer(const QString& userID)
{
    edit([&](ReportKitDraft& draft) { draft.viewers = toggledID(std::move(draft.viewers), userID.toStdString()); });
}

void ReportKitEditor::announce(const std::optional<ReportKitDraft>& before)
{
    const auto& now = access_.read();
    using D = ReportKitDraft;
    using E = ReportKitEditor;
    if (before.has_value() != now.has_value() || (before && before->id != now->id)) {
        Q_EMIT openChanged();
    }
    announceField(
        this, before, now, [](const D& d) { return d.name; }, &E::nameChanged);
    announceField(
        this, before, now, [](const D& d) { return d.meetingTypeIDs; }, &E::meetingTypeIDsChanged);
    announceField(
        this, before, now, [](const D& d) { return d.analysisInstructions; }, &E::analysisInstructionsChanged);
    announceField(
        this, before, now, [](const D& d) { return d.visibility; }, &E::visibilityChanged);
    announceField(
        this, before, now, [](const D& d) { return d.viewers; }, &E::viewersChanged);
    announceField(
        this, before, now, [](const D& d) { return d.subjectID; }, &E::subjectIDChanged);
    announceField(
        this, before, now, [](const D& d) { return d.schedule; }, &E::scheduleChanged);
    announceField(
        this, before, now, [](const D& d) { return d.enabled; }, &E::enabledChanged);
}

} // namespace CorvelleUI
