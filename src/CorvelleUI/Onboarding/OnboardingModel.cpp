#include "CorvelleUI/Onboarding/OnboardingModel.h"

#include <algorithm>

#include "CorvelleUI/GhostName.h"
#include "Support/Text.h"

namespace CorvelleUI {

std::shared_ptr<OnboardingModel> OnboardingModel::create(UseCase useCase, Actions actions, Services services)
{
    return std::shared_ptr<OnboardingModel>(new OnboardingModel(useCase, std::move(actions), std::move(services)));
}

OnboardingModel::OnboardingModel(UseCase useCase, Actions actions, Services services)
    : services_(std::move(services))
    , actions_(std::move(actions))
    , flow_(services_.executor, services_.mainQueue)
    , access_(new OnboardingPermissions(
          { actions_.requestMic, actions_.requestScreen, actions_.requestAccessibility }, flow_,
          [this] { return std::shared_ptr<const void>(shared_from_this()); }, this))
    , useCase_(useCase)
    , sequence_(OnboardingScript::sequenceFor(useCase))
{
}

OnboardingModel::~OnboardingModel() = default;

OnboardingModel::Step OnboardingModel::current() const
{
    return sequence_[static_cast<std::size_t>(std::min(cursor_, static_cast<int>(sequence_.size()) - 1))];
}

std::optional<std::string> OnboardingModel::namingReply() const
{
    if (!committedName_) {
        return std::nullopt;
    }
    return "\u2026" + *committedName_ + ". I love it.";
}

void OnboardingModel::advance(bool accepting)
{
    if (isComplete_) {
        return;
    }
    if (accepting && current() == Step::firstCall && !didPlantMission_) {
        didPlantMission_ = true;
        Q_EMIT didPlantMissionChanged();
        if (actions_.plantFirstCallMission) {
            actions_.plantFirstCallMission();
        }
    }
    const int next = cursor_ + 1;
    if (next >= static_cast<int>(sequence_.size())) {
        finish();
        return;
    }
    cursor_ = next;
    Q_EMIT cursorChanged();
}

void OnboardingModel::skip()
{
    if (!isComplete_) {
        finish();
    }
}

void OnboardingModel::finish()
{
    if (isComplete_) {
        return;
    }
    isComplete_ = true;
    Q_EMIT isCompleteChanged();
    // A tour left while the demonstration still listens would leave the microphone recording.
    if (isDemoListening_) {
        isDemoListening_ = false;
        Q_EMIT isDemoListeningChanged();
        if (actions_.stopDictationDemo) {
            actions_.stopDictationDemo();
        }
    }
    if (!actions_.markDone) {
        return;
    }
    flow_.run(
        shared_from_this(), [markDone = actions_.markDone](std::stop_token) { markDone(); }, [] {});
}

void OnboardingModel::startDemo()
{
    if (current() != Step::partyTrick || isDemoListening_ || isComplete_) {
        return;
    }
    isDemoListening_ = true;
    Q_EMIT isDemoListeningChanged();
    if (demoFinalized_) {
        demoFinalized_ = false;
        Q_EMIT demoFinalizedChanged();
    }
    setDemoText({});
    if (actions_.startDictationDemo) {
        actions_.startDictationDemo();
    }
}

void OnboardingModel::updateDemo(const std::string& text)
{
    if (isDemoListening_) {
        setDemoText(text);
    }
}

void OnboardingModel::setDemoText(std::string text)
{
    if (text == demoText_) {
        return;
    }
    demoText_ = std::move(text);
    Q_EMIT demoTextChanged();
}

void OnboardingModel::endDemo()
{
    if (!isDemoListening_) {
        return;
    }
    isDemoListening_ = false;
    Q_EMIT isDemoListeningChanged();
    if (actions_.stopDictationDemo) {
        actions_.stopDictationDemo();
    }
    // A demonstration that heard nothing is no trick to celebrate: the prompt stays and the
    // user may hold again (or go on through the dimmed button).
    if (Support::Text::trimmed(demoText_).empty()) {
        return;
    }
    demoFinalized_ = true;
    Q_EMIT demoFinalizedChanged();
    if (actions_.celebrate) {
        actions_.celebrate();
    }
}

void OnboardingModel::commitName(const std::string& text)
{
    const auto accepted = GhostName::validate(text);
    if (!accepted) {
        return;
    }
    committedName_ = *accepted;
    Q_EMIT committedNameChanged();
    if (actions_.setGhostName) {
        actions_.setGhostName(*accepted);
    }
}

void OnboardingModel::commitName(const QString& text)
{
    commitName(text.toStdString());
}

QStringList OnboardingModel::sequenceNames() const
{
    QStringList names;
    for (const auto step : sequence_) {
        names.append(QString::fromStdString(OnboardingScript::toString(step)));
    }
    return names;
}

QString OnboardingModel::qmlCommittedName() const
{
    return committedName_ ? QString::fromStdString(*committedName_) : QString();
}

QString OnboardingModel::qmlNamingReply() const
{
    const auto reply = namingReply();
    return reply ? QString::fromStdString(*reply) : QString();
}

QStringList OnboardingModel::placeholderNameList() const
{
    QStringList names;
    for (const auto& name : OnboardingScript::placeholderNames()) {
        names.append(QString::fromStdString(name));
    }
    return names;
}

bool OnboardingModel::acceptsName(const QString& text) const
{
    return GhostName::validate(text.toStdString()).has_value();
}

QVariantMap OnboardingModel::textMap() const
{
    const std::pair<const char*, const char*> texts[] {
        { "showMeAroundTitle", OnboardingScript::showMeAroundTitle },
        { "permissionsIntro", OnboardingScript::permissionsIntro },
        { "continueTitle", OnboardingScript::continueTitle },
        { "partyTrickDone", OnboardingScript::partyTrickDone },
        { "namingPrompt", OnboardingScript::namingPrompt },
        { "nameButtonTitle", OnboardingScript::nameButtonTitle },
        { "firstCallLine", OnboardingScript::firstCallLine },
        { "gotItTitle", OnboardingScript::gotItTitle },
        { "skipTitle", OnboardingScript::skipTitle },
        { "allowTitle", OnboardingScript::allowTitle },
        { "grantedTitle", OnboardingScript::grantedTitle },
    };
    QVariantMap map;
    for (const auto& [name, value] : texts) {
        map.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    }
    return map;
}

} // namespace CorvelleUI
