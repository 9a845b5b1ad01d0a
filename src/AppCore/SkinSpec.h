#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Support/Json.h"

namespace AppCore {

// The group a skin belongs to. The declared order is the catalogue's first sort key.
enum class SkinFamily { collection, founding, mission, referral, event, secret, seasonal };

// The raw value: the case name ("collection", "founding", ...).
std::string toString(SkinFamily family);
// Exact match on the raw value (case matters); any other text gives no value.
std::optional<SkinFamily> skinFamilyFromString(std::string_view text);

template <class E> std::optional<E> fromString(std::string_view text);
template <> inline std::optional<SkinFamily> fromString<SkinFamily>(std::string_view text)
{
    return skinFamilyFromString(text);
}

// How the user comes to own a skin. Two criteria are equal when they are the same case
// with equal associated values; the unlock engine relies on this to find the skins of a
// completed mission and the late-night skins.
struct UnlockCriterion {
    // Unlocked when the mission with this id completes.
    struct Mission {
        std::string id;
        bool operator==(const Mission&) const = default;
    };
    // A yearly window of months 1 to 12 and days of the month, both ends inclusive; an end
    // before the start runs across the new year. Not range-checked.
    struct SeasonalWindow {
        std::int64_t startMonth = 0;
        std::int64_t startDay = 0;
        std::int64_t endMonth = 0;
        std::int64_t endDay = 0;
        bool operator==(const SeasonalWindow&) const = default;
    };
    // Granted by no progression rule; `kind` is only carried and compared.
    struct ServerOnly {
        std::string kind;
        bool operator==(const ServerOnly&) const = default;
    };
    // Owned from the start.
    struct AlwaysOwned {
        bool operator==(const AlwaysOwned&) const = default;
    };
    // Unlocked by the late-night rule.
    struct SecretMidnight {
        bool operator==(const SecretMidnight&) const = default;
    };

    using Case = std::variant<Mission, SeasonalWindow, ServerOnly, AlwaysOwned, SecretMidnight>;
    Case value;

    static UnlockCriterion mission(std::string id) { return { Mission { std::move(id) } }; }
    static UnlockCriterion seasonalWindow(
        std::int64_t startMonth, std::int64_t startDay, std::int64_t endMonth, std::int64_t endDay)
    {
        return { SeasonalWindow { startMonth, startDay, endMonth, endDay } };
    }
    static UnlockCriterion serverOnly(std::string kind) { return { ServerOnly { std::move(kind) } }; }
    static UnlockCriterion alwaysOwned() { return { AlwaysOwned {} }; }
    static UnlockCriterion secretMidnight() { return { SecretMidnight {} }; }

    // The case's values when the criterion is of that case, else null.
    template <class C> const C* as() const { return std::get_if<C>(&value); }

    bool operator==(const UnlockCriterion&) const = default;
};

// One stop of the body gradient. `hex` is "#RRGGBB" with upper-case digits.
struct SkinGradientStop {
    std::string hex;
    double location = 0; // fraction along the axis, stored as written
    bool operator==(const SkinGradientStop&) const = default;
};

// How the ghost is drawn in a skin. Colours are "#RRGGBB" with upper-case digits;
// opacities, locations and the radius are kept as written (no range is enforced).
struct SkinMaterial {
    std::vector<SkinGradientStop> bodyStops; // at least two, in manifest order
    std::string bodyAxis; // "vertical" or "diagonal"
    std::string outlineHex;
    double outlineOpacity = 0;
    std::string inkHex;
    std::optional<std::string> inkEdgeHex;
    std::optional<double> inkEdgeOpacity;
    std::optional<std::string> glowHex;
    std::optional<double> glowOpacity;
    std::optional<double> glowRadius;
    std::optional<std::string> textureAsset; // base name of a texture image, no extension
    bool shimmer = false;
    bool operator==(const SkinMaterial&) const = default;
};

// One skin, identified by `id` (lower-case ASCII letters, ASCII digits and underscores).
// A value of this type that came from a manifest has passed every manifest rule.
struct SkinSpec {
    std::string id;
    std::string name;
    SkinFamily family = SkinFamily::collection;
    std::string story;
    UnlockCriterion criterion;
    SkinMaterial material;
    bool operator==(const SkinSpec&) const = default;
};

// Why a manifest did not decode. `codingPath` names the offending key from the top level
// (array elements by their index, e.g. {"material", "bodyStops", "0", "hex"}); `what()` is
// the description, which for a broken rule is the rule's own message.
class SkinDecodingError : public Support::Json::DecodeError {
public:
    enum class Kind { keyNotFound, typeMismatch, valueNotFound, dataCorrupted };

    SkinDecodingError(Kind kind, std::vector<std::string> codingPath, const std::string& description)
        : DecodeError(description)
        , kind_(kind)
        , codingPath_(std::move(codingPath))
    {
    }

    Kind kind() const { return kind_; }
    const std::vector<std::string>& codingPath() const { return codingPath_; }

private:
    Kind kind_;
    std::vector<std::string> codingPath_;
};

// The manifest form. Decoding validates every rule in the manifest format's order and
// throws SkinDecodingError at the first failure; encoding writes normalised colours, leaves
// absent optionals out and reads back into an equal record.
void to_json(Support::Json::json& json, const SkinSpec& spec);
void from_json(const Support::Json::json& json, SkinSpec& spec);
void to_json(Support::Json::json& json, const UnlockCriterion& criterion);
void from_json(const Support::Json::json& json, UnlockCriterion& criterion);
void to_json(Support::Json::json& json, const SkinMaterial& material);
void from_json(const Support::Json::json& json, SkinMaterial& material);
void to_json(Support::Json::json& json, const SkinGradientStop& stop);
void from_json(const Support::Json::json& json, SkinGradientStop& stop);

} // namespace AppCore
