#include "CorvelleApp/Companion/Companion.h"

#include <vector>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/DailyMood.h"
#include "CharacterKit/CeremonyDirector.h"
#include "CharacterKit/CharacterController.h"
#include "CharacterKit/MissionEngine.h"
#include "CharacterKit/SkinUnlockEngine.h"
#include "CorvelleApp/Companion/StatusIcon.h"
#include "CorvelleApp/SmokeHarness.h"
#include "Store/CompanionStores.h"
#include "Store/ModeStore.h"
#include "Store/RecordingStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"

namespace CorvelleApp {

namespace {

AppCore::CharacterState pose(AppCore::Activity activity, double audioLevel)
{
    return AppCore::CharacterState(activity, AppCore::Mood::neutral, 0, audioLevel);
}

} // namespace

std::shared_ptr<Companion> Companion::create(Dependencies dependencies)
{
    return std::shared_ptr<Companion>(new Companion(std::move(dependencies)));
}

Companion::Companion(Dependencies dependencies)
    : character_(std::move(dependencies.character))
    , stateHub_(std::make_shared<AppCore::CharacterStateHub>(
          std::vector<std::shared_ptr<AppCore::CharacterRendering>> { character_ }, dependencies.now))
    , timers_(std::move(dependencies.timers))
    , mainQueue_(std::move(dependencies.mainQueue))
    , executor_(std::move(dependencies.executor))
    , now_(std::move(dependencies.now))
    , calendar_(dependencies.calendar)
{
}

Companion::~Companion() = default;

void Companion::setStatus(const std::string& text)
{
    status_ = text;
    if (statusIcon_) {
        statusIcon_->setStatus(text);
    }
}

void Companion::setAccountActions(StatusIcon::AccountActions actions)
{
    accountActions_ = actions;
    if (statusIcon_) {
        statusIcon_->setAccountActions(std::move(actions));
    }
}

void Companion::showAccount(const std::optional<std::string>& signedInEmail)
{
    account_ = signedInEmail;
    if (statusIcon_) {
        statusIcon_->showAccount(signedInEmail);
    }
}

void Companion::showStatusIcon(std::unique_ptr<StatusIcon> icon)
{
    statusIcon_ = std::move(icon);
    if (!statusIcon_) {
        return;
    }
    if (status_) {
        statusIcon_->setStatus(*status_);
    }
    if (accountActions_) {
        statusIcon_->setAccountActions(*accountActions_);
    }
    if (account_) {
        statusIcon_->showAccount(*account_);
    }
}

void Companion::startProgression(Progression progression)
{
    if (progression_) {
        return;
    }
    progression_ = std::move(progression);
    auto& stores = *progression_;
    std::weak_ptr<Companion> weak = weak_from_this();

    ceremonyDirector_ = std::make_shared<CharacterKit::CeremonyDirector>(stores.ceremonies, stores.events, now_);
    ceremonyDirector_->onPendingChanged = Support::weakly(weak, &Companion::pendingChanged);
    character_->setPendingGlow(ceremonyDirector_->hasPending());

    skinUnlockEngine_ = std::make_shared<CharacterKit::SkinUnlockEngine>(
        stores.catalog, stores.skins, stores.events, ceremonyDirector_, now_, calendar_);
    missionEngine_ = std::make_shared<CharacterKit::MissionEngine>(
        stores.missions, stores.events, skinUnlockEngine_, now_, calendar_);
    // The newest dictation of an earlier run counts as fed: only takes from now on feed the
    // missions.
    lastMissionFedDictationID_ = stores.latestDictationID;
    Support::Log::info(
        "Corvelle missions: engine live (pending ceremonies={})", ceremonyDirector_->hasPending() ? "YES" : "no");
}

std::optional<std::string> Companion::latestDictationID(Store::RecordingStore& recordings)
{
    try {
        if (const auto latest = recordings.latestRecording(AppCore::Recording::Kind::dictation)) {
            return latest->id;
        }
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle missions: latest dictation unread: {}", error.what());
    }
    return std::nullopt;
}

void Companion::pendingChanged(bool pending)
{
    // A real change replaces a preview glow at once.
    character_->setPendingGlow(pending);
    if (onPendingChanged) {
        onPendingChanged(pending);
    }
}

CharacterKit::ResolvedSkinStyle Companion::resolveEquippedSkinStyle(Store::IdentityStore& identity,
    const AppCore::SkinCatalog& catalog, const std::filesystem::path& bundle, const AppCore::ImageDecoding& decoder)
{
    std::string equipped(AppCore::SkinCatalog::commonSkinID);
    try {
        equipped = identity.loadIdentity().equippedSkinID;
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle skins: equipped skin unread, the common one is worn: {}", error.what());
    }
    if (equipped == AppCore::SkinCatalog::commonSkinID) {
        return CharacterKit::ResolvedSkinStyle::classic();
    }
    const auto skin = catalog.skin(equipped);
    if (!skin) {
        return CharacterKit::ResolvedSkinStyle::classic();
    }
    std::shared_ptr<const AppCore::DecodedImage> texture;
    if (skin->material.textureAsset) {
        if (auto image = AppCore::SkinCatalog::textureImage(bundle, *skin->material.textureAsset, decoder)) {
            texture = std::make_shared<const AppCore::DecodedImage>(std::move(*image));
        }
    }
    return CharacterKit::ResolvedSkinStyle(skin->material, std::move(texture));
}

void Companion::applyEquippedLook()
{
    if (!progression_) {
        return;
    }
    if (!progression_->identity || !progression_->decoder) {
        recomputeDailyMood();
        return;
    }
    // The identity row is read and the texture decoded off the UI thread; of two looks asked
    // for, only the newer dresses the ghost.
    Support::AsyncFlow(executor_, mainQueue_)
        .runLatest(
            shared_from_this(), &Companion::looks_,
            [identity = progression_->identity, catalog = progression_->catalog, bundle = progression_->bundle,
                decoder = progression_->decoder](
                std::stop_token) { return resolveEquippedSkinStyle(*identity, catalog, bundle, *decoder); },
            [](Companion& self, CharacterKit::ResolvedSkinStyle style) {
                self.character_->setSkin(style);
                self.recomputeDailyMood();
            });
}

void Companion::recomputeDailyMood()
{
    if (!progression_) {
        return;
    }
    const auto now = now_();
    const auto cutoff = now.addingSeconds(-dailyMoodWindowSeconds);
    struct MoodReads {
        bool recentActivity = false;
        bool dormant = false;
    };
    // Read off the UI thread; the newest request sets the mood.
    Support::AsyncFlow(executor_, mainQueue_)
        .runLatest(
            shared_from_this(), &Companion::moodReads_,
            [recordings = progression_->recordings, identity = progression_->identity, cutoff](std::stop_token) {
                // One recording made since the cutoff is enough: the store stops at the first,
                // so the mood costs the same with a library of any size.
                MoodReads reads;
                if (recordings) {
                    try {
                        reads.recentActivity = !recordings->recordingsInPeriod(cutoff, std::nullopt, {}, 1).empty();
                    } catch (const std::exception& error) {
                        Support::Log::error("Corvelle mood: recent activity unread: {}", error.what());
                    }
                }
                if (identity) {
                    try {
                        reads.dormant = identity->loadIdentity().dormant;
                    } catch (const std::exception& error) {
                        Support::Log::error("Corvelle mood: dormancy unread: {}", error.what());
                    }
                }
                return reads;
            },
            [now](Companion& self, MoodReads reads) {
                self.character_->dailyMood
                    = AppCore::DailyMoodEngine().mood(now, self.calendar_, false, reads.recentActivity, reads.dormant);
            });
}

bool Companion::showGhost()
{
    return character_->show(ghostSize);
}

void Companion::hideGhost()
{
    character_->hide();
}

std::unique_ptr<Support::OneShotTimer> Companion::scheduleOnSelf(double seconds, void (Companion::*action)())
{
    std::weak_ptr<Companion> weak = weak_from_this();
    return timers_->schedule(seconds, [weak, action] {
        if (const auto self = weak.lock()) {
            ((*self).*action)();
        }
    });
}

void Companion::scheduleDemoListening()
{
    std::weak_ptr<Companion> weak = weak_from_this();
    demoListening_ = timers_->schedule(demoListeningDelaySeconds, [weak] {
        if (const auto self = weak.lock()) {
            self->stateHub_->render(pose(AppCore::Activity::listening, demoListeningLevel));
        }
    });
}

void Companion::takeStarted(const std::optional<std::string>& applicationName)
{
    character_->deliveredLabel = applicationName && !applicationName->empty() ? *applicationName : "Cursor";
}

void Companion::textRoutedToNotepad()
{
    character_->deliveredLabel = "Notepad";
}

void Companion::takeEnded(Support::TaskHandle lastSave)
{
    if (skinUnlockEngine_) {
        skinUnlockEngine_->checkSecretMidnight();
    }
    // The take just finished is in the store once its save is done: wait for it off the UI
    // thread, then feed on the UI thread.
    Support::AsyncFlow(executor_, mainQueue_)
        .runWeakly(
            weak_from_this(), [lastSave](std::stop_token) { lastSave.wait(); },
            [](Companion& self) { self.feedMissionsFromDictation(); });
}

void Companion::feedMissionsFromDictation()
{
    if (!progression_ || !progression_->recordings || !missionEngine_) {
        return;
    }
    const auto fed = feedLatestDictationToMissions(
        *progression_->recordings, lastMissionFedDictationID_, *missionEngine_, skinUnlockEngine_.get());
    if (!fed) {
        return;
    }
    lastMissionFedDictationID_ = fed;
    Support::Log::info("Corvelle missions: dictation fed — mission rows updated");
}

bool Companion::previewMovesArmed() const
{
    if (!progression_ || !progression_->flags) {
        return false;
    }
    try {
        return progression_->flags->isFlagSet("debug.preview.moves");
    } catch (const std::exception&) {
        // A debug flag that cannot be read counts as not set.
        return false;
    }
}

void Companion::previewMove(PreviewMove move)
{
    switch (move) {
    case PreviewMove::wave:
    case PreviewMove::stretch:
    case PreviewMove::sigh:
    case PreviewMove::yawn:
    case PreviewMove::happyWake:
    case PreviewMove::bigHappyWake:
        stateHub_->fire(AppCore::CharacterTrigger::take(toString(move)));
        return;
    case PreviewMove::deliverPop:
        stateHub_->fire(AppCore::CharacterTrigger::deliverPulse());
        return;
    case PreviewMove::holdListening:
    case PreviewMove::holdThinking:
    case PreviewMove::holdNap:
    case PreviewMove::holdSleep:
    case PreviewMove::holdMuted:
        previewHolds_.insert(move);
        if (move == PreviewMove::holdListening) {
            stateHub_->render(pose(AppCore::Activity::listening, heldListeningLevel));
        } else if (move == PreviewMove::holdThinking) {
            stateHub_->render(pose(AppCore::Activity::processing, 0));
        } else if (move == PreviewMove::holdNap) {
            stateHub_->setIdleRung(AppCore::IdleRung::nap);
        } else if (move == PreviewMove::holdSleep) {
            stateHub_->setSleeping(true);
        } else {
            stateHub_->setMuted(true);
        }
        // A further hold restarts the wait: every hold ends together, 6 s after the last.
        if (previewStateRevert_) {
            previewStateRevert_->invalidate();
        }
        previewStateRevert_ = scheduleOnSelf(heldPoseSeconds, &Companion::revertPreviewState);
        return;
    case PreviewMove::pendingGlow:
        character_->setPendingGlow(true);
        if (previewGlowRevert_) {
            previewGlowRevert_->invalidate();
        }
        previewGlowRevert_ = scheduleOnSelf(previewGlowSeconds, &Companion::revertPreviewGlow);
        return;
    }
}

void Companion::revertPreviewState()
{
    if (previewHolds_.contains(PreviewMove::holdMuted)) {
        stateHub_->setMuted(false);
    }
    if (previewHolds_.contains(PreviewMove::holdSleep)) {
        stateHub_->setSleeping(false);
    }
    if (previewHolds_.contains(PreviewMove::holdNap)) {
        stateHub_->setIdleRung(std::nullopt);
    }
    if (previewHolds_.contains(PreviewMove::holdListening) || previewHolds_.contains(PreviewMove::holdThinking)) {
        // A take that has moved on (delivering, say) is left alone.
        const auto activity = stateHub_->resolved().activity;
        if (activity == AppCore::Activity::listening || activity == AppCore::Activity::processing) {
            stateHub_->render(pose(AppCore::Activity::peeking, 0));
        }
    }
    previewHolds_.clear();
}

void Companion::revertPreviewGlow()
{
    character_->setPendingGlow(ceremonyDirector_ && ceremonyDirector_->hasPending());
}

} // namespace CorvelleApp
