#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/ReportRows.h"

// The settings' three editor drafts, and the small objects through which a view edits the open
// one: one read/write property per field. A write while no draft of that kind is open does
// nothing, so a keystroke that arrives after its editor closed never opens it again.
namespace CorvelleUI {

struct MeetingTypeDraft {
    std::optional<std::string> id;
    std::string name;
    std::string emoji;
    std::string color = "royal";
    std::string lensInstructions;
    std::string defaultVisibility = "channel";
    std::string cadenceHint = "none";
    bool autoShare = false;
    std::string playbook;
    std::string analysisVisibility = "inherit";
    std::vector<std::string> analysisViewers;
    std::optional<std::string> lensRef;

    bool operator==(const MeetingTypeDraft&) const = default;
    // The draft of a stored type: its absent texts as empty ones.
    static MeetingTypeDraft of(const ChannelsKit::MeetingType& type);
};

struct LensDraft {
    std::optional<std::string> id;
    std::string name;
    std::string instructions;
    std::string playbook;

    bool operator==(const LensDraft&) const = default;
    static LensDraft of(const ChannelsKit::ChannelLens& lens);
};

struct ReportKitDraft {
    std::optional<std::string> id;
    std::string name;
    std::vector<std::string> meetingTypeIDs;
    std::string analysisInstructions;
    std::string visibility = "admins";
    std::vector<std::string> viewers;
    std::optional<std::string> subjectID;
    std::string schedule = "off";
    bool enabled = true;

    bool operator==(const ReportKitDraft&) const = default;
    static ReportKitDraft of(const ChannelsKit::ReportKit& kit);
};

// The list with `id` appended when it is not in it, else without every copy of it.
std::vector<std::string> toggledID(std::vector<std::string> ids, const std::string& id);
// "532 / 12000" for the text's user-perceived characters.
QString characterCountText(const std::string& text);

// How an editor object reaches its draft in the model: reading it, and storing an edited copy.
template <class Draft> struct DraftAccess {
    std::function<const std::optional<Draft>&()> read;
    std::function<void(Draft)> store;
};

class MeetingTypeEditor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ open NOTIFY openChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY openChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY emojiChanged)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString lensInstructions READ lensInstructions WRITE setLensInstructions NOTIFY lensInstructionsChanged)
    Q_PROPERTY(
        QString defaultVisibility READ defaultVisibility WRITE setDefaultVisibility NOTIFY defaultVisibilityChanged)
    Q_PROPERTY(QString cadenceHint READ cadenceHint WRITE setCadenceHint NOTIFY cadenceHintChanged)
    Q_PROPERTY(bool autoShare READ autoShare WRITE setAutoShare NOTIFY autoShareChanged)
    Q_PROPERTY(QString playbook READ playbook WRITE setPlaybook NOTIFY playbookChanged)
    Q_PROPERTY(QString playbookCount READ playbookCount NOTIFY playbookChanged)
    Q_PROPERTY(
        QString analysisVisibility READ analysisVisibility WRITE setAnalysisVisibility NOTIFY analysisVisibilityChanged)
    Q_PROPERTY(QStringList analysisViewers READ analysisViewers WRITE setAnalysisViewers NOTIFY analysisViewersChanged)
    // Empty for no lens; writing empty stores none.
    Q_PROPERTY(QString lensRef READ lensRef WRITE setLensRef NOTIFY lensRefChanged)

public:
    explicit MeetingTypeEditor(DraftAccess<MeetingTypeDraft> access);

    bool open() const { return access_.read().has_value(); }
    bool isNew() const { return open() && !access_.read()->id; }
    QString name() const;
    QString emoji() const;
    QString color() const;
    QString lensInstructions() const;
    QString defaultVisibility() const;
    QString cadenceHint() const;
    bool autoShare() const;
    QString playbook() const;
    QString playbookCount() const;
    QString analysisVisibility() const;
    QStringList analysisViewers() const;
    QString lensRef() const;
    void setName(const QString& value);
    void setEmoji(const QString& value);
    void setColor(const QString& value);
    void setLensInstructions(const QString& value);
    void setDefaultVisibility(const QString& value);
    void setCadenceHint(const QString& value);
    void setAutoShare(bool value);
    void setPlaybook(const QString& value);
    void setAnalysisVisibility(const QString& value);
    void setAnalysisViewers(const QStringList& value);
    void setLensRef(const QString& value);
    // Ticks the member when unticked, else unticks every copy of them.
    Q_INVOKABLE void toggleViewer(const QString& userID);

    // Announces the fields that differ between `before` and the draft now held.
    void announce(const std::optional<MeetingTypeDraft>& before);

Q_SIGNALS:
    void openChanged();
    void nameChanged();
    void emojiChanged();
    void colorChanged();
    void lensInstructionsChanged();
    void defaultVisibilityChanged();
    void cadenceHintChanged();
    void autoShareChanged();
    void playbookChanged();
    void analysisVisibilityChanged();
    void analysisViewersChanged();
    void lensRefChanged();

private:
    template <class Edit> void edit(Edit change);
    DraftAccess<MeetingTypeDraft> access_;
};

class LensEditor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ open NOTIFY openChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY openChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString instructions READ instructions WRITE setInstructions NOTIFY instructionsChanged)
    Q_PROPERTY(QString playbook READ playbook WRITE setPlaybook NOTIFY playbookChanged)
    Q_PROPERTY(QString playbookCount READ playbookCount NOTIFY playbookChanged)

public:
    explicit LensEditor(DraftAccess<LensDraft> access);

    bool open() const { return access_.read().has_value(); }
    bool isNew() const { return open() && !access_.read()->id; }
    QString name() const;
    QString instructions() const;
    QString playbook() const;
    QString playbookCount() const;
    void setName(const QString& value);
    void setInstructions(const QString& value);
    void setPlaybook(const QString& value);

    void announce(const std::optional<LensDraft>& before);

Q_SIGNALS:
    void openChanged();
    void nameChanged();
    void instructionsChanged();
    void playbookChanged();

private:
    template <class Edit> void edit(Edit change);
    DraftAccess<LensDraft> access_;
};

class ReportKitEditor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ open NOTIFY openChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY openChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QStringList meetingTypeIDs READ meetingTypeIDs WRITE setMeetingTypeIDs NOTIFY meetingTypeIDsChanged)
    Q_PROPERTY(QString analysisInstructions READ analysisInstructions WRITE setAnalysisInstructions NOTIFY
            analysisInstructionsChanged)
    Q_PROPERTY(QString analysisInstructionsCount READ analysisInstructionsCount NOTIFY analysisInstructionsChanged)
    Q_PROPERTY(QString visibility READ visibility WRITE setVisibility NOTIFY visibilityChanged)
    Q_PROPERTY(QStringList viewers READ viewers WRITE setViewers NOTIFY viewersChanged)
    // Empty for no specific person; writing empty stores none.
    Q_PROPERTY(QString subjectID READ subjectID WRITE setSubjectID NOTIFY subjectIDChanged)
    Q_PROPERTY(QString schedule READ schedule WRITE setSchedule NOTIFY scheduleChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit ReportKitEditor(DraftAccess<ReportKitDraft> access);

    bool open() const { return access_.read().has_value(); }
    bool isNew() const { return open() && !access_.read()->id; }
    QString name() const;
    QStringList meetingTypeIDs() const;
    QString analysisInstructions() const;
    QString analysisInstructionsCount() const;
    QString visibility() const;
    QStringList viewers() const;
    QString subjectID() const;
    QString schedule() const;
    bool enabled() const;
    void setName(const QString& value);
    void setMeetingTypeIDs(const QStringList& value);
    void setAnalysisInstructions(const QString& value);
    void setVisibility(const QString& value);
    void setViewers(const QStringList& value);
    void setSubjectID(const QString& value);
    void setSchedule(const QString& value);
    void setEnabled(bool value);
    Q_INVOKABLE void toggleMeetingType(const QString& typeID);
    Q_INVOKABLE void toggleViewer(const QString& userID);

    void announce(const std::optional<ReportKitDraft>& before);

Q_SIGNALS:
    void openChanged();
    void nameChanged();
    void meetingTypeIDsChanged();
    void analysisInstructionsChanged();
    void visibilityChanged();
    void viewersChanged();
    void subjectIDChanged();
    void scheduleChanged();
    void enabledChanged();

private:
    template <class Edit> void edit(Edit change);
    DraftAccess<ReportKitDraft> access_;
};

} // namespace CorvelleUI
