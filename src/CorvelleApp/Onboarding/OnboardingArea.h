#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvelleApp/Onboarding/OnboardingProfileClient.h"
#include "CorvelleApp/Permissions/PermissionRequester.h"
#include "CorvelleUI/Onboarding/OnboardingModel.h"
#include "CorvelleUI/Onboarding/OnboardingPresenter.h"
#include "Support/AsyncFlow.h"

namespace Store {
class SettingsStore;
}

namespace CorvelleApp {

// The first-run tour in the application: whether it is due (once per user, or once on the local
// profile when accounts are off), the model it runs on with its nine actions, and how it is put
// on screen through the presenter and the hub. While the tour's current step is the
// demonstration, the talk key runs the demonstration instead of a take.
//
// UI thread only; the settings and the backend are read and written on the executor.
class OnboardingArea : public std::enable_shared_from_this<OnboardingArea> {
public:
    struct Dependencies {
        // Read and written off the UI thread only.
        std::shared_ptr<Store::SettingsStore> settings;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<CorvelleUI::OnboardingPresenter> presenter;
        // The backend profile; none with accounts off (the local profile's tour then).
        std::shared_ptr<OnboardingProfileClient> profile;
        // The signed-in user's id now (UI thread); unused with accounts off.
        std::function<std::optional<std::string>()> signedInUserID;
        // Whether the hub's window shows, and showing it on home (not floating).
        std::function<bool()> hubVisible;
        std::function<void()> showHub;
        // Claims the kind's ask for this launch, then asks the desktop; blocks (executor).
        std::function<bool(PermissionAsk)> requestPermission;
        // The demonstration's take: started with a sink for its partial transcripts, and
        // abandoned (nothing transcribed in batch, inserted or saved). UI thread.
        std::function<void(std::function<void(const std::string&)> sink)> startDemo;
        std::function<void()> stopDemo;
        // Hands the talk key's press and release to these two, or back to dictation when both
        // are empty. UI thread.
        std::function<void(std::function<void()> down, std::function<void()> up)> routeTalkKey;
        // Writes a local event without properties; blocks (executor). May be empty.
        std::function<void(const std::string& name)> logEvent;
        // Names the companion as typed, and pins a mission on the board. UI thread.
        std::function<void(const std::string& name)> nameGhost;
        std::function<void(const std::string& missionID)> pinMission;
        // The talk key as the prompt names it ("right Super").
        std::function<std::string()> talkKeyName;
    };

    static std::shared_ptr<OnboardingArea> create(Dependencies dependencies);
    ~OnboardingArea();

    // The check at the end of the launch: with accounts off, the local profile's tour; with a
    // backend, the signed-in user's (nothing when nobody is signed in).
    void runLaunchCheck();
    // The check after a sign-in.
    void runSignedInCheck();

    // How long the finished tour stays before the presenter lets it go.
    static constexpr double dismissDelaySeconds = 0.7;
    static constexpr const char* partyTrickEvent = "ev_onboarding_party_trick";
    static constexpr const char* firstCallMission = "m_first_meeting";

private:
    explicit OnboardingArea(Dependencies dependencies);

    // What a check read off the UI thread.
    struct CheckReading {
        std::optional<std::string> localFlag;
        std::optional<OnboardingProfileClient::ProfileState> profile;
        // The tour was finished here and its backend call went through only now.
        bool mended = false;
    };
    void runLocalCheck();
    void finishCheck(const std::optional<std::string>& startedFor, const std::string& key, const CheckReading& reading);
    void present(OnboardingProfileClient::UseCase useCase, std::string key);
    CorvelleUI::OnboardingModel::Actions actionsFor(const std::string& key);
    void followTalkKey();

    Dependencies dependencies_;
    Support::AsyncFlow flow_;
    bool checkRunning_ = false;
    bool localCheckDone_ = false;
    // The tour's model, to route the talk key while it is on its demonstration.
    std::weak_ptr<CorvelleUI::OnboardingModel> shown_;
    bool talkKeyRouted_ = false;
};

} // namespace CorvelleApp
