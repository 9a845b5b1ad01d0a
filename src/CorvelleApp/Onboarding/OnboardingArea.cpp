#include "CorvelleApp/Onboarding/OnboardingArea.h"

#include <utility>

#include "Store/SettingsStore.h"
#include "Support/AsyncFlow.h"
#include "Support/CurrentError.h"
#include "Support/Log.h"

namespace CorvelleApp {

namespace {

    using CorvelleUI::OnboardingModel;

    std::optional<std::string> onboardingAreaRead(Store::SettingsStore& settings, const std::string& key)
    {
        try {
            return settings.setting(key);
        } catch (const std::exception&) {
            // An unreadable setting counts as unset; the next launch reads it again.
            return std::nullopt;
        }
    }

    void onboardingAreaWrite(Store::SettingsStore& settings, const std::string& key, const std::string* value)
    {
        try {
            if (value != nullptr) {
                settings.setSetting(*value, key);
            } else {
                settings.removeSetting(key);
            }
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle: onboarding flag not saved ({})", error.what());
        }
    }

} // namespace

std::shared_ptr<OnboardingArea> OnboardingArea::create(Dependencies dependencies)
{
    return std::shared_ptr<OnboardingArea>(new OnboardingArea(std::move(dependencies)));
}

OnboardingArea::OnboardingArea(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , flow_(dependencies_.executor, dependencies_.mainQueue)
{
}

OnboardingArea::~OnboardingArea()
{
    if (talkKeyRouted_ && dependencies_.routeTalkKey) {
        dependencies_.routeTalkKey(nullptr, nullptr);
    }
}

void OnboardingArea::runLaunchCheck()
{
    if (dependencies_.profile) {
        runSignedInCheck();
    } else {
        runLocalCheck();
    }
}

void OnboardingArea::runLocalCheck()
{
    if (localCheckDone_ || !dependencies_.settings) {
        return;
    }
    localCheckDone_ = true;
    flow_.runWeakly(
        shared_from_this(),
        [settings = dependencies_.settings](std::stop_token) {
            return onboardingAreaRead(*settings, OnboardingProfileClient::localDoneKey);
        },
        [](OnboardingArea& self, std::optional<std::string> flag) {
            if (flag == std::optional<std::string>("1") || self.dependencies_.presenter->model()) {
                return;
            }
            self.present(OnboardingProfileClient::UseCase::dictation, OnboardingProfileClient::localDoneKey);
        });
}

void OnboardingArea::runSignedInCheck()
{
    if (!dependencies_.profile || !dependencies_.settings || checkRunning_ || dependencies_.presenter->model()) {
        return;
    }
    const auto userID = dependencies_.signedInUserID ? dependencies_.signedInUserID() : std::nullopt;
    const auto key = OnboardingProfileClient::onboardingDoneKey(userID);
    if (!key) {
        return;
    }
    checkRunning_ = true;
    flow_.runWeakly(
        shared_from_this(),
        [settings = dependencies_.settings, profile = dependencies_.profile, key = *key,
            pendingKey = *OnboardingProfileClient::markPendingKey(userID)](std::stop_token stop) {
            CheckReading reading;
            reading.localFlag = onboardingAreaRead(*settings, key);
            // A tour finished here whose backend call failed: the call goes again, and the tour
            // stays finished whatever the profile still says.
            if (reading.localFlag == std::optional<std::string>("1") && onboardingAreaRead(*settings, pendingKey)) {
                if (profile->markDone(stop)) {
                    onboardingAreaWrite(*settings, pendingKey, nullptr);
                }
                reading.mended = true;
                return reading;
            }
            reading.profile = profile->fetch(stop);
            if (reading.profile && reading.profile->done) {
                const std::string done = "1";
                onboardingAreaWrite(*settings, key, &done);
            }
            return reading;
        },
        [startedFor = userID, key = *key](OnboardingArea& self, CheckReading reading) {
            self.finishCheck(startedFor, key, reading);
        });
}

void OnboardingArea::finishCheck(
    const std::optional<std::string>& startedFor, const std::string& key, const CheckReading& reading)
{
    checkRunning_ = false;
    const auto now = dependencies_.signedInUserID ? dependencies_.signedInUserID() : std::nullopt;
    if (!OnboardingProfileClient::isSameUser(startedFor, now)) {
        return;
    }
    if (reading.mended) {
        return;
    }
    // The profile's answer decides, even against the local flag; without one the flag does.
    const bool finished = reading.profile ? reading.profile->done : reading.localFlag == std::optional<std::string>("1");
    if (finished || dependencies_.presenter->model()) {
        return;
    }
    present(reading.profile ? reading.profile->useCase : OnboardingProfileClient::UseCase::dictation, key);
}

void OnboardingArea::present(OnboardingProfileClient::UseCase useCase, std::string key)
{
    auto model = OnboardingModel::create(useCase, actionsFor(key),
        { dependencies_.executor, dependencies_.mainQueue,
            dependencies_.talkKeyName ? dependencies_.talkKeyName() : std::string("right Super") });
    shown_ = model;
    std::weak_ptr<OnboardingArea> weak = weak_from_this();
    const auto follow = [weak] {
        if (const auto self = weak.lock()) {
            self->followTalkKey();
        }
    };
    QObject::connect(model.get(), &OnboardingModel::cursorChanged, model.get(), follow);
    QObject::connect(model.get(), &OnboardingModel::isCompleteChanged, model.get(), follow);
    QObject::connect(model.get(), &QObject::destroyed, dependencies_.presenter.get(), follow);
    for (const auto step : OnboardingHostPolicy::steps(dependencies_.hubVisible && dependencies_.hubVisible())) {
        if (step == OnboardingHostPolicy::Step::showHub) {
            if (dependencies_.showHub) {
                dependencies_.showHub();
            }
        } else {
            dependencies_.presenter->setModel(model);
        }
    }
    followTalkKey();
}

void OnboardingArea::followTalkKey()
{
    if (!dependencies_.routeTalkKey) {
        return;
    }
    const auto model = shown_.lock();
    const bool wanted = model && !model->isComplete() && model->current() == OnboardingModel::Step::partyTrick;
    if (wanted) {
        std::weak_ptr<OnboardingModel> weak = model;
        dependencies_.routeTalkKey(
            Support::weakly(weak, &OnboardingModel::startDemo), Support::weakly(weak, &OnboardingModel::endDemo));
        talkKeyRouted_ = true;
    } else if (talkKeyRouted_) {
        dependencies_.routeTalkKey(nullptr, nullptr);
        talkKeyRouted_ = false;
    }
}

OnboardingModel::Actions OnboardingArea::actionsFor(const std::string& key)
{
    std::weak_ptr<OnboardingArea> weak = weak_from_this();
    const auto ask = [request = dependencies_.requestPermission](PermissionAsk kind) {
        return [request, kind] { return request ? request(kind) : false; };
    };
    OnboardingModel::Actions actions;
    actions.requestMic = ask(PermissionAsk::mic);
    actions.requestScreen = ask(PermissionAsk::screen);
    actions.requestAccessibility = ask(PermissionAsk::accessibility);
    actions.startDictationDemo = [weak] {
        const auto self = weak.lock();
        if (!self || !self->dependencies_.startDemo) {
            return;
        }
        self->dependencies_.startDemo([model = self->shown_](const std::string& text) {
            if (const auto strong = model.lock()) {
                strong->updateDemo(text);
            }
        });
    };
    actions.stopDictationDemo = [weak] {
        if (const auto self = weak.lock(); self && self->dependencies_.stopDemo) {
            self->dependencies_.stopDemo();
        }
    };
    actions.celebrate = [executor = dependencies_.executor, logEvent = dependencies_.logEvent] {
        if (logEvent) {
            executor->spawn([logEvent](std::stop_token) {
                try {
                    logEvent(partyTrickEvent);
                } catch (...) {
                    Support::Log::error("Corvelle: onboarding event not logged ({})", Support::currentError());
                }
            });
        }
    };
    actions.setGhostName = [weak](const std::string& name) {
        if (const auto self = weak.lock(); self && self->dependencies_.nameGhost) {
            self->dependencies_.nameGhost(name);
        }
    };
    actions.plantFirstCallMission = [weak] {
        if (const auto self = weak.lock(); self && self->dependencies_.pinMission) {
            self->dependencies_.pinMission(firstCallMission);
        }
    };
    std::optional<std::string> pendingKey;
    if (dependencies_.profile && key != OnboardingProfileClient::localDoneKey) {
        pendingKey = *OnboardingProfileClient::markPendingKey(key.substr(std::string("onboarding.done.").size()));
    }
    actions.markDone = [settings = dependencies_.settings, profile = dependencies_.profile, key, pendingKey,
                           mainQueue = dependencies_.mainQueue,
                           presenter = std::weak_ptr<CorvelleUI::OnboardingPresenter>(dependencies_.presenter)] {
        const std::string done = "1";
        onboardingAreaWrite(*settings, key, &done);
        if (pendingKey) {
            onboardingAreaWrite(*settings, *pendingKey, &done);
        }
        Support::onMainQueue(mainQueue, Support::weakly(presenter, [](CorvelleUI::OnboardingPresenter& shown) {
            shown.dismiss(dismissDelaySeconds);
        }))();
        if (profile && pendingKey && profile->markDone()) {
            onboardingAreaWrite(*settings, *pendingKey, nullptr);
        }
    };
    return actions;
}

} // namespace CorvelleApp
