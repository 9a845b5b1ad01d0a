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

#include "CorvelleUI/Onboarding/OnboardingPermissions.h"
#include "CorvelleUI/Onboarding/OnboardingScript.h"
#include "CorvelleUI/Onboarding/OnboardingUseCase.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

// The first-run tour's state machine: the order of its steps (chosen once from the user's
// declared use), the cursor into them, the permission requests (`access`), the live text of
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
    // The permission requests and their answers.
    Q_PROPERTY(CorvelleUI::OnboardingPermissions* access READ access CONSTANT)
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
    using Step = OnboardingStep;
    using PermissionKind = OnboardingPermissionKind;
    using PermissionState = OnboardingPermissionState;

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

    const std::vector<Step>& sequence() const { return sequence_; }
    UseCase useCase() const { return useCase_; }
    int cursor() const { return cursor_; }
    Step current() const;
    bool isFirst() const { return cursor_ == 0; }
    bool isLast() const { return cursor_ == static_cast<int>(sequence_.size()) - 1; }
    double progress() const { return static_cast<double>(cursor_ + 1) / static_cast<double>(sequence_.size()); }
    bool isComplete() const { return isComplete_; }
    OnboardingPermissions* access() const { return access_; }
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
    // The hold-to-talk button (or the talk key) going down and coming up.
    Q_INVOKABLE void startDemo();
    Q_INVOKABLE void endDemo();
    // The whole partial transcript of the demonstration so far; ignored unless listening.
    void updateDemo(const std::string& text);
    // The raw typed name; kept only when GhostName::validate accepts it.
    Q_INVOKABLE void commitName(const QString& text);
    void commitName(const std::string& text);

    // Whether `commitName` would accept the text, for the name field's button.
    Q_INVOKABLE bool acceptsName(const QString& text) const;

    QStringList sequenceNames() const;
    QString useCaseName() const { return QString::fromStdString(OnboardingScript::toString(useCase_)); }
    QString currentName() const { return QString::fromStdString(OnboardingScript::toString(current())); }
    QString qmlDemoText() const { return QString::fromStdString(demoText_); }
    QString qmlCommittedName() const;
    QString qmlNamingReply() const;
    QString greetingText() const { return QString::fromUtf8(OnboardingScript::greeting); }
    QString greetingTailText() const { return QString::fromUtf8(OnboardingScript::greetingTail); }
    QString partyTrickPromptText() const
    {
        return QString::fromStdString(OnboardingScript::partyTrickPromptFor(services_.talkKeyName));
    }
    QStringList placeholderNameList() const;
    QVariantMap textMap() const;

Q_SIGNALS:
    void cursorChanged();
    void isCompleteChanged();
    void isDemoListeningChanged();
    void demoTextChanged();
    void demoFinalizedChanged();
    void committedNameChanged();
    void didPlantMissionChanged();

private:
    OnboardingModel(UseCase useCase, Actions actions, Services services);
    void setDemoText(std::string text);

    Services services_;
    Actions actions_;
    Support::AsyncFlow flow_;
    // A child of this object.
    OnboardingPermissions* access_;
    UseCase useCase_;
    std::vector<Step> sequence_;
    int cursor_ = 0;
    bool isComplete_ = false;
    bool isDemoListening_ = false;
    std::string demoText_;
    bool demoFinalized_ = false;
    std::optional<std::string> committedName_;
    bool didPlantMission_ = false;
};

} // namespace CorvelleUI
