#include "CorvelleUI/Onboarding/OnboardingModel.h"

#include <algorithm>

#include "CorvelleUI/GhostName.h"
#include "Support/Text.h"

namespace CorvelleUI {

const char* const OnboardingModel::greeting = "Hey. I'm Zib.";
const char* const OnboardingModel::greetingTail
    = "I live on your desktop now. Let me show you around \u2014 3 minutes, tops.";
const char* const OnboardingModel::showMeAroundTitle = "Show me around";
const char* const OnboardingModel::permissionsIntro = "Three quick keys. I'll tell you why each one matters.";
const char* const OnboardingModel::allowTitle = "Allow";
const char* const OnboardingModel::grantedTitle = "Granted";
const char* const OnboardingModel::continueTitle = "Continue";
const char* const OnboardingModel::partyTrickDone = "That's it. That's the whole app.";
const char* const OnboardingModel::namingPrompt = "One more thing. What's my name?";
const char* const OnboardingModel::nameButtonTitle = "That's my name";
const char* const OnboardingModel::firstCallLine
    = "Next call you join, I'll be there. I catch every word \u2014 and nobody sees me but you.";
const char* const OnboardingModel::gotItTitle = "Got it";
const char* const OnboardingModel::skipTitle = "Skip the tour";

std::string OnboardingModel::toString(UseCase useCase)
{
    switch (useCase) {
    case UseCase::dictation:
        return "dictation";
    case UseCase::calls:
        return "calls";
    case UseCase::both:
        return "both";
    }
    return "dictation";
}

std::string OnboardingModel::toString(Step step)
{
    switch (step) {
    case Step::materialize:
        return "materialize";
    case Step::permissions:
        return "permissions";
    case Step::partyTrick:
        return "partyTrick";
    case Step::naming:
        return "naming";
    case Step::firstCall:
        return "firstCall";
    }
    return "materialize";
}

std::string OnboardingModel::toString(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::mic:
        return "mic";
    case PermissionKind::screen:
        return "screen";
    case PermissionKind::accessibility:
        return "accessibility";
    }
    return "mic";
}

std::string OnboardingModel::toString(PermissionState state)
{
    switch (state) {
    case PermissionState::pending:
        return "pending";
    case PermissionState::granted:
        return "granted";
    case PermissionState::denied:
        return "denied";
    }
    return "pending";
}

std::optional<OnboardingModel::UseCase> OnboardingModel::useCaseFromString(const std::string& raw)
{
    for (const auto useCase : { UseCase::dictation, UseCase::calls, UseCase::both }) {
        if (toString(useCase) == raw) {
            return useCase;
        }
    }
    return std::nullopt;
}

std::optional<OnboardingModel::Step> OnboardingModel::stepFromString(const std::string& raw)
{
    for (const auto step : allSteps) {
        if (toString(step) == raw) {
            return step;
        }
    }
    return std::nullopt;
}

std::optional<OnboardingModel::PermissionKind> OnboardingModel::permissionKindFromString(const std::string& raw)
{
    for (const auto kind : allPermissionKinds) {
        if (toString(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

const std::vector<std::string>& OnboardingModel::placeholderNames()
{
    static const std::vector<std::string> names { "Zib", "Boo", "Nova", "Pixel", "Momo" };
    return names;
}

std::string OnboardingModel::permissionTitle(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::mic:
        return "Microphone";
    case PermissionKind::screen:
        return "System audio";
    case PermissionKind::accessibility:
        return "Accessibility";
    }
    return {};
}

std::string OnboardingModel::permissionReason(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::mic:
        return "Your voice becomes text. This is the whole trick.";
    case PermissionKind::screen:
        return "So I hear the other side of your calls, not just you.";
    case PermissionKind::accessibility:
        return "So I can type your words right where your cursor is.";
    }
    return {};
}

std::string OnboardingModel::permissionDenied(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::mic:
        return "No mic yet \u2014 check it in Sound Settings whenever you like.";
    case PermissionKind::screen:
        return "No system audio yet \u2014 I'll still catch your side.";
    case PermissionKind::accessibility:
        return "No accessibility yet \u2014 I'll still type for you, a little slower.";
    }
    return {};
}

std::string OnboardingModel::partyTrickPromptFor(const std::string& talkKeyName)
{
    return "Hold " + (talkKeyName.empty() ? std::string("right Super") : talkKeyName) + ". Say anything. Watch.";
}

std::vector<OnboardingModel::Step> OnboardingModel::sequenceFor(UseCase useCase)
{
    if (useCase == UseCase::calls) {
        return { Step::materialize, Step::permissions, Step::firstCall, Step::naming, Step::partyTrick };
    }
    return { Step::materialize, Step::permissions, Step::partyTrick, Step::naming, Step::firstCall };
}

std::shared_ptr<OnboardingModel> OnboardingModel::create(UseCase useCase, Actions actions, Services services)
{
    return std::shared_ptr<OnboardingModel>(new OnboardingModel(useCase, std::move(actions), std::move(services)));
}

OnboardingModel::OnboardingModel(UseCase useCase, Actions actions, Services services)
    : services_(std::move(services))
    , actions_(std::move(actions))
    , flow_(services_.executor, services_.mainQueue)
    , useCase_(useCase)
    , sequence_(sequenceFor(useCase))
{
    for (const auto kind : allPermissionKinds) {
        permissions_.emplace(kind, PermissionState::pending);
    }
}

OnboardingModel::~OnboardingModel() = default;

OnboardingModel::Step OnboardingModel::current() const
{
    return sequence_[static_cast<std::size_t>(std::min(cursor_, static_cast<int>(sequence_.size()) - 1))];
}

OnboardingModel::PermissionState OnboardingModel::state(PermissionKind kind) const
{
    const auto found = permissions_.find(kind);
    return found == permissions_.end() ? PermissionState::pending : found->second;
}

int OnboardingModel::grantedCount() const
{
    return static_cast<int>(std::count_if(permissions_.begin(), permissions_.end(),
        [](const auto& entry) { return entry.second == PermissionState::granted; }));
}

bool OnboardingModel::allAnswered() const
{
    return std::none_of(allPermissionKinds.begin(), allPermissionKinds.end(),
        [this](PermissionKind kind) { return state(kind) == PermissionState::pending; });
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

const std::function<bool()>& OnboardingModel::actionFor(PermissionKind kind) const
{
    switch (kind) {
    case PermissionKind::screen:
        return actions_.requestScreen;
    case PermissionKind::accessibility:
        return actions_.requestAccessibility;
    case PermissionKind::mic:
        break;
    }
    return actions_.requestMic;
}

void OnboardingModel::request(PermissionKind kind)
{
    if (state(kind) == PermissionState::granted || requesting_) {
        return;
    }
    requesting_ = kind;
    Q_EMIT requestingChanged();
    flow_.run(
        shared_from_this(),
        [action = actionFor(kind)](std::stop_token) {
            // The requester never throws; a missing one or a failure counts as a refusal.
            try {
                return action ? action() : false;
            } catch (...) {
                return false;
            }
        },
        [weak = weak_from_this(), kind](bool granted) {
            if (const auto self = weak.lock()) {
                self->answer(kind, granted);
            }
        });
}

void OnboardingModel::request(const QString& kind)
{
    if (const auto parsed = permissionKindFromString(kind.toStdString())) {
        request(*parsed);
    }
}

void OnboardingModel::answer(PermissionKind kind, bool granted)
{
    requesting_.reset();
    Q_EMIT requestingChanged();
    permissions_[kind] = granted ? PermissionState::granted : PermissionState::denied;
    Q_EMIT permissionsChanged();
    if (granted) {
        ++hopCount_;
        Q_EMIT hopCountChanged();
    }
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

QString OnboardingModel::titleOf(const QString& kind) const
{
    const auto parsed = permissionKindFromString(kind.toStdString());
    return parsed ? QString::fromStdString(permissionTitle(*parsed)) : QString();
}

QString OnboardingModel::reasonOf(const QString& kind) const
{
    const auto parsed = permissionKindFromString(kind.toStdString());
    return parsed ? QString::fromStdString(permissionReason(*parsed)) : QString();
}

QString OnboardingModel::deniedOf(const QString& kind) const
{
    const auto parsed = permissionKindFromString(kind.toStdString());
    return parsed ? QString::fromStdString(permissionDenied(*parsed)) : QString();
}

QString OnboardingModel::stateOf(const QString& kind) const
{
    const auto parsed = permissionKindFromString(kind.toStdString());
    return QString::fromStdString(toString(parsed ? state(*parsed) : PermissionState::pending));
}

QStringList OnboardingModel::sequenceNames() const
{
    QStringList names;
    for (const auto step : sequence_) {
        names.append(QString::fromStdString(toString(step)));
    }
    return names;
}

QVariantMap OnboardingModel::permissionMap() const
{
    QVariantMap map;
    for (const auto kind : allPermissionKinds) {
        map.insert(QString::fromStdString(toString(kind)), QString::fromStdString(toString(state(kind))));
    }
    return map;
}

QString OnboardingModel::requestingName() const
{
    return requesting_ ? QString::fromStdString(toString(*requesting_)) : QString();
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
    for (const auto& name : placeholderNames()) {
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
        { "showMeAroundTitle", showMeAroundTitle },
        { "permissionsIntro", permissionsIntro },
        { "continueTitle", continueTitle },
        { "partyTrickDone", partyTrickDone },
        { "namingPrompt", namingPrompt },
        { "nameButtonTitle", nameButtonTitle },
        { "firstCallLine", firstCallLine },
        { "gotItTitle", gotItTitle },
        { "skipTitle", skipTitle },
        { "allowTitle", allowTitle },
        { "grantedTitle", grantedTitle },
    };
    QVariantMap map;
    for (const auto& [name, value] : texts) {
        map.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    }
    return map;
}

} // namespace CorvelleUI
