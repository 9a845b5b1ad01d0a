#include "AppCore/Mode.h"

#include <algorithm>
#include <utility>

#include "Support/Text.h"

namespace AppCore {

using Support::Json::json;

Mode::Mode(std::string id, std::string name, std::string template_, ModeWeight weight,
    std::optional<std::string> defaultTone, std::vector<std::string> appMapping, Scope scope)
    : id(std::move(id))
    , name(std::move(name))
    , template_(std::move(template_))
    , weight(weight)
    , defaultTone(std::move(defaultTone))
    , appMapping(std::move(appMapping))
    , scope(scope)
{
}

bool Mode::operator==(const Mode& other) const
{
    using Support::Text::canonicallyEqual;
    auto sameTone = defaultTone.has_value() == other.defaultTone.has_value()
        && (!defaultTone || canonicallyEqual(*defaultTone, *other.defaultTone));
    auto sameMapping = std::equal(appMapping.begin(), appMapping.end(), other.appMapping.begin(),
        other.appMapping.end(), [](const std::string& a, const std::string& b) { return canonicallyEqual(a, b); });
    return canonicallyEqual(id, other.id) && canonicallyEqual(name, other.name)
        && canonicallyEqual(template_, other.template_) && weight == other.weight && sameTone && sameMapping
        && scope == other.scope;
}

std::string toString(ModeWeight weight)
{
    switch (weight) {
    case ModeWeight::light:
        return "light";
    case ModeWeight::heavy:
        return "heavy";
    case ModeWeight::raw:
        return "raw";
    }
    return {};
}

std::optional<ModeWeight> modeWeightFromString(std::string_view text)
{
    if (text == "light")
        return ModeWeight::light;
    if (text == "heavy")
        return ModeWeight::heavy;
    if (text == "raw")
        return ModeWeight::raw;
    return std::nullopt;
}

std::string toString(Mode::Scope scope)
{
    switch (scope) {
    case Mode::Scope::system:
        return "system";
    case Mode::Scope::user:
        return "user";
    }
    return {};
}

std::optional<Mode::Scope> modeScopeFromString(std::string_view text)
{
    if (text == "system")
        return Mode::Scope::system;
    if (text == "user")
        return Mode::Scope::user;
    return std::nullopt;
}

void to_json(json& out, ModeWeight weight)
{
    out = toString(weight);
}

void from_json(const json& value, ModeWeight& weight)
{
    auto parsed = value.is_string() ? modeWeightFromString(value.get_ref<const std::string&>()) : std::nullopt;
    if (!parsed)
        throw Support::Json::DecodeError("a mode weight is \"light\", \"heavy\" or \"raw\"");
    weight = *parsed;
}

void to_json(json& out, Mode::Scope scope)
{
    out = toString(scope);
}

void from_json(const json& value, Mode::Scope& scope)
{
    auto parsed = value.is_string() ? modeScopeFromString(value.get_ref<const std::string&>()) : std::nullopt;
    if (!parsed)
        throw Support::Json::DecodeError("\"scope\" is not \"system\" or \"user\"");
    scope = *parsed;
}

void to_json(json& out, const Mode& mode)
{
    out = json::object();
    out["id"] = mode.id;
    out["name"] = mode.name;
    out["template"] = mode.template_;
    out["weight"] = mode.weight;
    Support::Json::putOptional(out, "defaultTone", mode.defaultTone);
    out["appMapping"] = mode.appMapping;
    out["scope"] = mode.scope;
}

Mode Mode::fromJson(const json& in)
{
    using Support::Json::optional;
    using Support::Json::require;
    auto id = require<std::string>(in, "id");
    auto name = require<std::string>(in, "name");
    auto templateText = require<std::string>(in, "template");
    auto weight = require<ModeWeight>(in, "weight");
    auto defaultTone = optional<std::string>(in, "defaultTone");
    auto appMapping = require<std::vector<std::string>>(in, "appMapping");
    auto scope = require<Scope>(in, "scope");
    return Mode(std::move(id), std::move(name), std::move(templateText), weight, std::move(defaultTone),
        std::move(appMapping), scope);
}

} // namespace AppCore
