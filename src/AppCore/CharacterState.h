#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Support/Json.h"

namespace AppCore {

// What the ghost is doing. `peeking`, `sleeping`, `idleSoft` and `napping` are resting
// activities; the other six are working activities.
enum class Activity {
    peeking,
    listening,
    processing,
    delivering,
    recording,
    muted,
    needsYou,
    sleeping,
    idleSoft,
    napping,
};

// Every activity, in declared order.
inline constexpr std::array<Activity, 10> allActivities {
    Activity::peeking,
    Activity::listening,
    Activity::processing,
    Activity::delivering,
    Activity::recording,
    Activity::muted,
    Activity::needsYou,
    Activity::sleeping,
    Activity::idleSoft,
    Activity::napping,
};

// The raw text of an activity: its case name ("needsYou", "idleSoft", ...).
std::string toString(Activity activity);
// The activity whose raw text is `text` exactly; absent for any other text.
std::optional<Activity> activityFromString(std::string_view text);
// True for the resting activities (peeking, sleeping, idleSoft, napping).
bool isResting(Activity activity);

void to_json(Support::Json::json& json, Activity activity);
// Throws Support::Json::DecodeError when the value is not the raw text of an activity.
void from_json(const Support::Json::json& json, Activity& activity);

// The mood the ghost shows; also the mood stored with a recording.
enum class Mood {
    neutral,
    up,
    heavy,
};

inline constexpr std::array<Mood, 3> allMoods { Mood::neutral, Mood::up, Mood::heavy };

// "neutral", "up" or "heavy".
std::string toString(Mood mood);
// The mood whose raw text is `text` exactly; absent for any other text.
std::optional<Mood> moodFromString(std::string_view text);

void to_json(Support::Json::json& json, Mood mood);
// Throws Support::Json::DecodeError when the value is not the raw text of a mood.
void from_json(const Support::Json::json& json, Mood& mood);

// `fromString<Activity>(text)` / `fromString<Mood>(text)`, for generic callers.
template <class E> std::optional<E> fromString(std::string_view text);
template <> inline std::optional<Activity> fromString<Activity>(std::string_view text)
{
    return activityFromString(text);
}
template <> inline std::optional<Mood> fromString<Mood>(std::string_view text)
{
    return moodFromString(text);
}

// Clamps into 0...1; a negative value or a value that is not a number becomes 0.
double clampUnit(double value);

// What the ghost shows. The constructor clamps `moodIntensity` and `audioLevel` into 0...1;
// assigning a field later stores the value unchanged.
struct CharacterState {
    Activity activity = Activity::peeking;
    Mood mood = Mood::neutral;
    double moodIntensity = 0;
    double audioLevel = 0;

    CharacterState() = default;
    CharacterState(Activity activity, Mood mood, double moodIntensity, double audioLevel);

    bool operator==(const CharacterState&) const = default;
};

// A one-shot animation.
class CharacterTrigger {
public:
    enum class Kind {
        take, // a named one-shot animation of the character controller
        deliverPulse, // the pulse that marks text being delivered
        poke, // a nudge to get the user's attention
    };

    static CharacterTrigger take(std::string name);
    static CharacterTrigger deliverPulse();
    static CharacterTrigger poke();

    Kind kind() const { return kind_; }
    // The animation's name for `take`; empty for the other kinds.
    const std::string& name() const { return name_; }

    bool operator==(const CharacterTrigger&) const = default;

private:
    CharacterTrigger(Kind kind, std::string name)
        : kind_(kind)
        , name_(std::move(name))
    {
    }

    Kind kind_;
    std::string name_;
};

// Anything that shows character states and plays one-shots.
class CharacterRendering {
public:
    virtual ~CharacterRendering() = default;
    // Show this state from now on.
    virtual void render(const CharacterState& state) = 0;
    // Play this one-shot once.
    virtual void fire(const CharacterTrigger& trigger) = 0;
};

// A receiver that only records what it is given, oldest first; nothing is ever removed.
class RecordingCharacterRenderer : public CharacterRendering {
public:
    RecordingCharacterRenderer() = default;

    void render(const CharacterState& state) override;
    void fire(const CharacterTrigger& trigger) override;

    // The last state rendered; absent before the first render.
    std::optional<CharacterState> lastState() const;

    std::vector<CharacterState> states;
    std::vector<CharacterTrigger> firedTriggers;
};

// The events of a dictation take.
struct AppEvent {
    // The take cannot go on: a permission is missing or the service cannot be reached.
    struct PermissionOrOfflineError {
        std::string message;
        bool operator==(const PermissionOrOfflineError&) const = default;
    };
    // A new microphone level.
    struct AudioLevel {
        double level = 0;
        bool operator==(const AudioLevel&) const = default;
    };
    struct MicCapturing {
        bool operator==(const MicCapturing&) const = default;
    };
    struct BackendProcessing {
        bool operator==(const BackendProcessing&) const = default;
    };
    struct InsertionCompleted {
        bool operator==(const InsertionCompleted&) const = default;
    };
    struct ReturnedToIdle {
        bool operator==(const ReturnedToIdle&) const = default;
    };

    using Value = std::variant<PermissionOrOfflineError, AudioLevel, MicCapturing, BackendProcessing,
        InsertionCompleted, ReturnedToIdle>;

    static AppEvent permissionOrOfflineError(std::string message)
    {
        return { PermissionOrOfflineError { std::move(message) } };
    }
    static AppEvent audioLevel(double level) { return { AudioLevel { level } }; }
    static AppEvent micCapturing() { return { MicCapturing {} }; }
    static AppEvent backendProcessing() { return { BackendProcessing {} }; }
    static AppEvent insertionCompleted() { return { InsertionCompleted {} }; }
    static AppEvent returnedToIdle() { return { ReturnedToIdle {} }; }

    Value value;

    bool operator==(const AppEvent&) const = default;
};

} // namespace AppCore

template <> struct std::hash<AppCore::Activity> {
    std::size_t operator()(AppCore::Activity activity) const noexcept
    {
        return std::hash<std::string> {}(AppCore::toString(activity));
    }
};

template <> struct std::hash<AppCore::Mood> {
    std::size_t operator()(AppCore::Mood mood) const noexcept
    {
        return std::hash<std::string> {}(AppCore::toString(mood));
    }
};
