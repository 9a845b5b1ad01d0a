#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Json.h"

namespace AppCore {

template <class E> std::optional<E> fromString(std::string_view text);

// How much language-model work a mode asks of the enhancement step.
enum class ModeWeight {
    light,
    heavy,
    raw,
};

// One dictation mode. Identified by `id`; built-in modes have ids beginning with "builtin.".
// Equal when every field is equal, texts compared by Unicode canonical equivalence.
struct Mode {
    enum class Scope {
        system, // a built-in mode
        user, // a mode the user made
    };

    std::string id;
    std::string name;
    // The complete instructions the language model receives for the mode ("template" in
    // JSON; the trailing underscore only avoids the keyword).
    std::string template_;
    ModeWeight weight;
    std::optional<std::string> defaultTone;
    // Application identifiers carried with the value. The per-application mapping itself is
    // kept by the mode store; modes read from a store carry an empty list.
    std::vector<std::string> appMapping;
    Scope scope;

    Mode(std::string id, std::string name, std::string template_, ModeWeight weight,
        std::optional<std::string> defaultTone, std::vector<std::string> appMapping, Scope scope);

    bool operator==(const Mode& other) const;

    // Keys "id", "name", "template", "weight", "defaultTone", "appMapping", "scope";
    // "defaultTone" only when present. Throws Support::Json::DecodeError when a required key
    // is missing, a value has the wrong type, or "weight" / "scope" is not a raw text.
    static Mode fromJson(const Support::Json::json& json);
};

// "light", "heavy", "raw".
std::string toString(ModeWeight weight);
// The weight whose raw text is `text` exactly; absent for any other text.
std::optional<ModeWeight> modeWeightFromString(std::string_view text);
// "system", "user".
std::string toString(Mode::Scope scope);
// The scope whose raw text is `text` exactly; absent for any other text.
std::optional<Mode::Scope> modeScopeFromString(std::string_view text);

template <> inline std::optional<ModeWeight> fromString<ModeWeight>(std::string_view text)
{
    return modeWeightFromString(text);
}
template <> inline std::optional<Mode::Scope> fromString<Mode::Scope>(std::string_view text)
{
    return modeScopeFromString(text);
}

void to_json(Support::Json::json& json, ModeWeight weight);
// Throws Support::Json::DecodeError when the value is not a raw text of a weight.
void from_json(const Support::Json::json& json, ModeWeight& weight);
void to_json(Support::Json::json& json, Mode::Scope scope);
// Throws Support::Json::DecodeError when the value is not a raw text of a scope.
void from_json(const Support::Json::json& json, Mode::Scope& scope);

void to_json(Support::Json::json& json, const Mode& mode);

} // namespace AppCore

template <> struct nlohmann::adl_serializer<AppCore::Mode> {
    static void to_json(Support::Json::json& json, const AppCore::Mode& mode) { AppCore::to_json(json, mode); }
    static AppCore::Mode from_json(const Support::Json::json& json) { return AppCore::Mode::fromJson(json); }
};

template <> struct std::hash<AppCore::ModeWeight> {
    std::size_t operator()(AppCore::ModeWeight weight) const noexcept
    {
        return std::hash<std::string> {}(AppCore::toString(weight));
    }
};

template <> struct std::hash<AppCore::Mode::Scope> {
    std::size_t operator()(AppCore::Mode::Scope scope) const noexcept
    {
        return std::hash<std::string> {}(AppCore::toString(scope));
    }
};
