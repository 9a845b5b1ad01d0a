#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Onboarding/OnboardingUseCase.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

// The first-run tour's state machine: the order of its steps (chosen once from the user's
// declared use), the cursor into them, the answer to each permission request, the live text of
// the dictation demonstration, the name given to the companion and whether the tour is over.
// Every effect outside the model goes through one of the nine actions it is made with.
//
// UI thread only. The permission requests and marking the tour done block (they wait for the
// desktop and the backend), so they run on the executor and their answers land on the UI
// thread; every other action runs on the UI thread, inside the operation that calls it. Made
// through `create`; the owner keeps it alive while the tour shows (a request under way keeps it
// alive until its answer has landed).
class OnboardingModel : public QObject, public std::enable_shared_from_this<OnboardingModel> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // The steps of this tour by name ("materialize", "permissions", "partyTrick", "naming",
    // "firstCall").
    Q_PROPERTY(QStringList sequence READ sequenceNames CONSTANT)
    Q_PROPERTY(QString useCase READ useCaseName CONSTANT)
    Q_PROPERTY(int cursor READ cursor NOTIFY cursorChanged)
    Q_PROPERTY(QString current READ currentName NOTIFY cursorChanged)
    Q_PROPERTY(bool isFirst READ isFirst NOTIFY cursorChanged)
    Q_PROPERTY(bool isLast READ isLast NOTIFY cursorChanged)
    Q_PROPERTY(double progress READ progress NOTIFY cursorChanged)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY isCompleteChanged)
    // Each kind's state by name: "pending", "granted" or "denied".
    Q_PROPERTY(QVariantMap permissions READ permissionMap NOTIFY permissionsChanged)
    Q_PROPERTY(int grantedCount READ grantedCount NOTIFY permissionsChanged)
    Q_PROPERTY(bool allAnswered READ allAnswered NOTIFY permissionsChanged)
    Q_PROPERTY(int hopCount READ hopCount NOTIFY hopCountChanged)
    // The kind whose request is under way, or empty.
    Q_PROPERTY(QString requesting READ requestingName NOTIFY requestingChanged)
    Q_PROPERTY(bool isDemoListening READ isDemoListening NOTIFY isDemoListeningChanged)
    Q_PROPERTY(QString demoText READ qmlDemoText NOTIFY demoTextChanged)
    Q_PROPERTY(bool demoFinalized READ demoFinalized NOTIFY demoFinalizedChanged)
    // The accepted name, or empty while there is none.
    Q_PROPERTY(QString committedName READ qmlCommittedName NOTIFY committedNameChanged)
    Q_PROPERTY(bool hasCommittedName READ hasCommittedName NOTIFY committedNameChanged)
    // "…Momo. I love it." once a name is accepted, else empty.
    Q_PROPERTY(QString namingReply READ qmlNamingReply NOTIFY committedNameChanged)
    Q_PROPERTY(bool didPlantMission READ didPlantMission NOTIFY didPlantMissionChanged)
    // The tour's fixed texts.
    Q_PROPERTY(QString greeting READ greetingText CONSTANT)
    Q_PROPERTY(QString greetingTail READ greetingTailText CONSTANT)
    Q_PROPERTY(QString partyTrickPrompt READ partyTrickPromptText CONSTANT)
    Q_PROPERTY(QStringList placeholderNames READ placeholderNameList CONSTANT)
    // The rest of them by their names ("showMeAroundTitle", "permissionsIntro", "continueTitle",
    // "partyTrickDone", "namingPrompt", "nameButtonTitle", "firstCallLine", "gotItTitle",
    // "skipTitle", "allowTitle", "grantedTitle").
    Q_PROPERTY(QVariantMap texts READ textMap CONSTANT)

public:
    using UseCase = OnboardingUseCase;
    enum class Step { materialize, permissions, partyTrick, naming, firstCall };
    enum class PermissionKind { mic, screen, accessibility };
    enum class PermissionState { pending, granted, denied };

    static constexpr std::array<Step, 5> allSteps { Step::materialize, Step::permissions, Step::partyTrick,
        Step::naming, Step::firstCall };
    static constexpr std::array<PermissionKind, 3> allPermissionKinds { PermissionKind::mic, PermissionKind::screen,
        PermissionKind::accessibility };

    static std::string toString(UseCase useCase);
    static std::string toString(Step step);
    static std::string toString(PermissionKind kind);
    static std::string toString(PermissionState state);
    static std::optional<UseCase> useCaseFromString(const std::string& raw);
    static std::optional<Step> stepFromString(const std::string& raw);
    static std::optional<PermissionKind> permissionKindFromString(const std::string& raw);

    // The nine actions. Those marked "executor" block and are called off the UI thread; the
    // others are called on the UI thread and must not block.
    struct Actions {
        std::function<bool()> requestMic; // executor; true when granted
        std::function<bool()> requestScreen; // executor; true when granted
        std::function<bool()> requestAccessibility; // executor; true when granted
        std::function<void()> startDictationDemo;
        std::function<void()> stopDictationDemo;
        std::function<void()> celebrate;
        std::function<void(const std::string&)> setGhostName;
        std::function<void()> plantFirstCallMission;
        std::function<void()> markDone; // executor; returns once done, whatever the outcome
    };

    struct Services {
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // The talk key as the demonstration's prompt names it ("right Super", "right Alt").
        std::string talkKeyName = "right Super";
    };

    static std::shared_ptr<OnboardingModel> create(UseCase useCase, Actions actions, Services services);
    ~OnboardingModel() override;

    // The fixed texts, with this desktop's words.
    static const char* const greeting;
    static const char* const greetingTail;
    static const char* const showMeAroundTitle;
    static const char* const permissionsIntro;
    static const char* const allowTitle;
    static const char* const grantedTitle;
    static const char* const continueTitle;
    static const char* const partyTrickDone;
    static const char* const namingPrompt;
    static const char* const nameButtonTitle;
    static const char* const firstCallLine;
    static const char* const gotItTitle;
    static const char* const skipTitle;
    static const std::vector<std::string>& placeholderNames();
    static std::string permissionTitle(PermissionKind kind);
    static std::string permissionReason(PermissionKind kind);
    static std::string permissionDenied(PermissionKind kind);
    // "Hold right Super. Say anything. Watch."
    static std::string partyTrickPromptFor(const std::string& talkKeyName);
    // The steps of a tour for a declared use.
    static std::vector<Step> sequenceFor(UseCase useCase);

    const std::vector<Step>& sequence() const { return sequence_; }
    UseCase useCase() const { return useCase_; }
    int cursor() const { return cursor_; }
    Step current() const;
    bool isFirst() const { return cursor_ == 0; }
    bool isLast() const { return cursor_ == static_cast<int>(sequence_.size()) - 1; }
    double progress() const { return static_cast<double>(cursor_ + 1) / static_cast<double>(sequence_.size()); }
    bool isComplete() const { return isComplete_; }
    const std::map<PermissionKind, PermissionState>& permissions() const { return permissions_; }
    PermissionState state(PermissionKind kind) const;
    int grantedCount() const;
    bool allAnswered() const;
    int hopCount() const { return hopCount_; }
    std::optional<PermissionKind> requesting() const { return requesting_; }
    bool isDemoListening() const { return isDemoListening_; }
    const std::string& demoText() const { return demoText_; }
    bool demoFinalized() const { return demoFinalized_; }
    const std::optional<std::string>& committedName() const { return committedName_; }
    bool hasCommittedName() const { return committedName_.has_value(); }
    std::optional<std::string> namingReply() const;
    bool didPlantMission() const { return didPlantMission_; }

    // Moves to the next step; past the last one the tour finishes. With `accepting`, leaving the
    // first-call step plants its mission once.
    Q_INVOKABLE void advance(bool accepting = true);
    // Finishes the tour from any step.
    Q_INVOKABLE void skip();
    // Marks the tour complete at once (ending a demonstration still listening), then marks it
    // done through its action; nothing when already complete.
    Q_INVOKABLE void finish();
    // Asks for one permission by name ("mic", "screen", "accessibility"); dropped while another
    // request is under way or when the kind is granted already.
    Q_INVOKABLE void request(const QString& kind);
    void request(PermissionKind kind);
    // The hold-to-talk button (or the talk key) going down and coming up.
    Q_INVOKABLE void startDemo();
    Q_INVOKABLE void endDemo();
    // The whole partial transcript of the demonstration so far; ignored unless listening.
    void updateDemo(const std::string& text);
    // The raw typed name; kept only when GhostName::validate accepts it.
    Q_INVOKABLE void commitName(const QString& text);
    void commitName(const std::string& text);

    // The fixed texts for one permission kind by name, for the views.
    Q_INVOKABLE QString titleOf(const QString& kind) const;
    Q_INVOKABLE QString reasonOf(const QString& kind) const;
    Q_INVOKABLE QString deniedOf(const QString& kind) const;
    Q_INVOKABLE QString stateOf(const QString& kind) const;
    // Whether `commitName` would accept the text, for the name field's button.
    Q_INVOKABLE bool acceptsName(const QString& text) const;

    QStringList sequenceNames() const;
    QString useCaseName() const { return QString::fromStdString(toString(useCase_)); }
    QString currentName() const { return QString::fromStdString(toString(current())); }
    QVariantMap permissionMap() const;
    QString requestingName() const;
    QString qmlDemoText() const { return QString::fromStdString(demoText_); }
    QString qmlCommittedName() const;
    QString qmlNamingReply() const;
    QString greetingText() const { return QString::fromUtf8(greeting); }
    QString greetingTailText() const { return QString::fromUtf8(greetingTail); }
    QString partyTrickPromptText() const { return QString::fromStdString(partyTrickPromptFor(services_.talkKeyName)); }
    QStringList placeholderNameList() const;
    QVariantMap textMap() const;

Q_SIGNALS:
    void cursorChanged();
    void isCompleteChanged();
    void permissionsChanged();
    void hopCountChanged();
    void requestingChanged();
    void isDemoListeningChanged();
    void demoTextChanged();
    void demoFinalizedChanged();
    void committedNameChanged();
    void didPlantMissionChanged();

private:
    OnboardingModel(UseCase useCase, Actions actions, Services services);
    const std::function<bool()>& actionFor(PermissionKind kind) const;
    void answer(PermissionKind kind, bool granted);
    void setDemoText(std::string text);

    Services services_;
    Actions actions_;
    Support::AsyncFlow flow_;
    UseCase useCase_;
    std::vector<Step> sequence_;
    int cursor_ = 0;
    bool isComplete_ = false;
    std::map<PermissionKind, PermissionState> permissions_;
    int hopCount_ = 0;
    std::optional<PermissionKind> requesting_;
    bool isDemoListening_ = false;
    std::string demoText_;
    bool demoFinalized_ = false;
    std::optional<std::string> committedName_;
    bool didPlantMission_ = false;
};

} // namespace CorvelleUI
