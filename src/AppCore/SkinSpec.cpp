#include "AppCore/SkinSpec.h"

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace AppCore {

using Support::Json::json;
using Kind = SkinDecodingError::Kind;
using Path = std::vector<std::string>;

namespace {

constexpr std::array<std::pair<SkinFamily, std::string_view>, 7> familyNames { {
    { SkinFamily::collection, "collection" },
    { SkinFamily::founding, "founding" },
    { SkinFamily::mission, "mission" },
    { SkinFamily::referral, "referral" },
    { SkinFamily::event, "event" },
    { SkinFamily::secret, "secret" },
    { SkinFamily::seasonal, "seasonal" },
} };

// The criterion's case keys, in declared case order.
constexpr std::array<std::string_view, 5> criterionKeys { "mission", "seasonalWindow", "serverOnly", "alwaysOwned",
    "secretMidnight" };

Path joined(const Path& path, std::string key)
{
    Path result = path;
    result.push_back(std::move(key));
    return result;
}

std::string pathText(const Path& path)
{
    if (path.empty())
        return "the top level";
    return fmt::format("\"{}\"", fmt::join(path, "."));
}

const char* typeName(const json& value)
{
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return "a number";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    default:
        return "an unsupported value";
    }
}

[[noreturn]] void fail(Kind kind, const Path& path, const std::string& description)
{
    throw SkinDecodingError(kind, path, description);
}

[[noreturn]] void mismatch(const json& value, const Path& path, const char* expected)
{
    if (value.is_null())
        fail(Kind::valueNotFound, path, fmt::format("{} is null, expected {}", pathText(path), expected));
    fail(Kind::typeMismatch, path, fmt::format("{} is {}, expected {}", pathText(path), typeName(value), expected));
}

const json& asObject(const json& value, const Path& path)
{
    if (!value.is_object())
        mismatch(value, path, "an object");
    return value;
}

std::string asString(const json& value, const Path& path)
{
    if (!value.is_string())
        mismatch(value, path, "a string");
    return value.get<std::string>();
}

double asNumber(const json& value, const Path& path)
{
    if (!value.is_number())
        mismatch(value, path, "a number");
    return value.get<double>();
}

std::int64_t asInteger(const json& value, const Path& path)
{
    constexpr const char* expected = "a 64-bit integer";
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            mismatch(value, path, expected);
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // A number written with a fraction part is still an integer when the fraction is zero.
        double number = value.get<double>();
        if (std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63)
            return static_cast<std::int64_t>(number);
    }
    mismatch(value, path, expected);
}

bool asBoolean(const json& value, const Path& path)
{
    if (!value.is_boolean())
        mismatch(value, path, "a boolean");
    return value.get<bool>();
}

// The value under a required key of an object already checked to be one.
const json& member(const json& object, const char* key, const Path& path)
{
    auto it = object.find(key);
    if (it == object.end())
        fail(Kind::keyNotFound, joined(path, key), fmt::format("missing key {}", pathText(joined(path, key))));
    return *it;
}

// The value under an optional key; null counts as absent.
const json* optionalMember(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

bool isIdCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// "#abc" → "#AABBCC", "#a1b2c3" → "#A1B2C3"; anything else fails with the colour message.
std::string normalisedColour(const json& value, const Path& path)
{
    std::string written = asString(value, path);
    auto broken = [&]() { fail(Kind::dataCorrupted, path, "'" + written + "' is not a #RRGGBB / #RGB hex color"); };
    if (written.empty() || written.front() != '#')
        broken();
    std::string digits;
    for (char c : std::string_view(written).substr(1)) {
        char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (!((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'F')))
            broken();
        digits.push_back(upper);
    }
    if (digits.size() == 3)
        return std::string { '#', digits[0], digits[0], digits[1], digits[1], digits[2], digits[2] };
    if (digits.size() != 6)
        broken();
    return "#" + digits;
}

std::optional<std::string> optionalColour(const json& object, const char* key, const Path& path)
{
    if (const json* value = optionalMember(object, key))
        return normalisedColour(*value, joined(path, key));
    return std::nullopt;
}

std::optional<double> optionalNumber(const json& object, const char* key, const Path& path)
{
    if (const json* value = optionalMember(object, key))
        return asNumber(*value, joined(path, key));
    return std::nullopt;
}

SkinGradientStop decodeStop(const json& value, const Path& path)
{
    const json& object = asObject(value, path);
    SkinGradientStop stop;
    stop.hex = normalisedColour(member(object, "hex", path), joined(path, "hex"));
    stop.location = asNumber(member(object, "location", path), joined(path, "location"));
    return stop;
}

UnlockCriterion decodeCriterion(const json& value, const Path& path)
{
    const json& object = asObject(value, path);
    std::vector<std::string> found;
    for (const auto& [key, ignored] : object.items()) {
        for (std::string_view caseKey : criterionKeys) {
            if (key == caseKey)
                found.push_back(key);
        }
    }
    if (found.size() != 1) {
        std::vector<std::string> quoted;
        for (const auto& key : found)
            quoted.push_back("\"" + key + "\"");
        fail(Kind::dataCorrupted, path,
            fmt::format("UnlockCriterion expects exactly one case key, got [{}]", fmt::join(quoted, ", ")));
    }
    const std::string& key = found.front();
    if (key == "alwaysOwned")
        return UnlockCriterion::alwaysOwned();
    if (key == "secretMidnight")
        return UnlockCriterion::secretMidnight();

    Path casePath = joined(path, key);
    const json& values = asObject(object.at(key), casePath);
    if (key == "mission")
        return UnlockCriterion::mission(asString(member(values, "id", casePath), joined(casePath, "id")));
    if (key == "seasonalWindow") {
        auto integer
            = [&](const char* name) { return asInteger(member(values, name, casePath), joined(casePath, name)); };
        auto startMonth = integer("startMonth");
        auto startDay = integer("startDay");
        auto endMonth = integer("endMonth");
        auto endDay = integer("endDay");
        return UnlockCriterion::seasonalWindow(startMonth, startDay, endMonth, endDay);
    }
    return UnlockCriterion::serverOnly(asString(member(values, "kind", casePath), joined(casePath, "kind")));
}

SkinMaterial decodeMaterial(const json& value, const Path& path)
{
    const json& object = asObject(value, path);
    SkinMaterial material;

    Path stopsPath = joined(path, "bodyStops");
    const json& stops = member(object, "bodyStops", path);
    if (!stops.is_array())
        mismatch(stops, stopsPath, "an array");
    for (std::size_t index = 0; index < stops.size(); ++index)
        material.bodyStops.push_back(decodeStop(stops[index], joined(stopsPath, std::to_string(index))));
    if (material.bodyStops.size() < 2)
        fail(Kind::dataCorrupted, stopsPath,
            fmt::format("a body gradient needs >= 2 stops, got {}", material.bodyStops.size()));

    Path axisPath = joined(path, "bodyAxis");
    material.bodyAxis = asString(member(object, "bodyAxis", path), axisPath);
    if (material.bodyAxis != "vertical" && material.bodyAxis != "diagonal")
        fail(Kind::dataCorrupted, axisPath, "bodyAxis is 'vertical' | 'diagonal', got '" + material.bodyAxis + "'");

    material.outlineHex = normalisedColour(member(object, "outlineHex", path), joined(path, "outlineHex"));
    material.outlineOpacity = asNumber(member(object, "outlineOpacity", path), joined(path, "outlineOpacity"));
    material.inkHex = normalisedColour(member(object, "inkHex", path), joined(path, "inkHex"));
    material.inkEdgeHex = optionalColour(object, "inkEdgeHex", path);
    material.inkEdgeOpacity = optionalNumber(object, "inkEdgeOpacity", path);
    material.glowHex = optionalColour(object, "glowHex", path);
    material.glowOpacity = optionalNumber(object, "glowOpacity", path);
    material.glowRadius = optionalNumber(object, "glowRadius", path);
    if (const json* texture = optionalMember(object, "textureAsset"))
        material.textureAsset = asString(*texture, joined(path, "textureAsset"));
    material.shimmer = asBoolean(member(object, "shimmer", path), joined(path, "shimmer"));
    return material;
}

SkinSpec decodeSpec(const json& value)
{
    const Path root;
    const json& object = asObject(value, root);
    SkinSpec spec;

    spec.id = asString(member(object, "id", root), { "id" });
    bool canonical = !spec.id.empty();
    for (char c : spec.id)
        canonical = canonical && isIdCharacter(c);
    if (!canonical)
        fail(Kind::dataCorrupted, { "id" }, "skin ids are canonical snake_case, got '" + spec.id + "'");

    spec.name = asString(member(object, "name", root), { "name" });
    std::string family = asString(member(object, "family", root), { "family" });
    auto parsedFamily = skinFamilyFromString(family);
    if (!parsedFamily)
        fail(Kind::dataCorrupted, { "family" }, "unknown skin family '" + family + "'");
    spec.family = *parsedFamily;
    spec.story = asString(member(object, "story", root), { "story" });
    spec.criterion = decodeCriterion(member(object, "criterion", root), { "criterion" });
    spec.material = decodeMaterial(member(object, "material", root), { "material" });
    return spec;
}

} // namespace

std::string toString(SkinFamily family)
{
    for (const auto& [value, name] : familyNames) {
        if (value == family)
            return std::string(name);
    }
    return {};
}

std::optional<SkinFamily> skinFamilyFromString(std::string_view text)
{
    for (const auto& [value, name] : familyNames) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

void to_json(json& out, const SkinGradientStop& stop)
{
    out = json { { "hex", stop.hex }, { "location", stop.location } };
}

void from_json(const json& in, SkinGradientStop& stop)
{
    stop = decodeStop(in, {});
}

void to_json(json& out, const UnlockCriterion& criterion)
{
    out = std::visit(
        [](const auto& value) -> json {
            using C = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<C, UnlockCriterion::Mission>)
                return json { { "mission", json { { "id", value.id } } } };
            else if constexpr (std::is_same_v<C, UnlockCriterion::SeasonalWindow>)
                return json { { "seasonalWindow",
                    json { { "startMonth", value.startMonth }, { "startDay", value.startDay },
                        { "endMonth", value.endMonth }, { "endDay", value.endDay } } } };
            else if constexpr (std::is_same_v<C, UnlockCriterion::ServerOnly>)
                return json { { "serverOnly", json { { "kind", value.kind } } } };
            else if constexpr (std::is_same_v<C, UnlockCriterion::AlwaysOwned>)
                return json { { "alwaysOwned", json::object() } };
            else
                return json { { "secretMidnight", json::object() } };
        },
        criterion.value);
}

void from_json(const json& in, UnlockCriterion& criterion)
{
    criterion = decodeCriterion(in, {});
}

void to_json(json& out, const SkinMaterial& material)
{
    out = json::object();
    out["bodyStops"] = material.bodyStops;
    out["bodyAxis"] = material.bodyAxis;
    out["outlineHex"] = material.outlineHex;
    out["outlineOpacity"] = material.outlineOpacity;
    out["inkHex"] = material.inkHex;
    Support::Json::putOptional(out, "inkEdgeHex", material.inkEdgeHex);
    Support::Json::putOptional(out, "inkEdgeOpacity", material.inkEdgeOpacity);
    Support::Json::putOptional(out, "glowHex", material.glowHex);
    Support::Json::putOptional(out, "glowOpacity", material.glowOpacity);
    Support::Json::putOptional(out, "glowRadius", material.glowRadius);
    Support::Json::putOptional(out, "textureAsset", material.textureAsset);
    out["shimmer"] = material.shimmer;
}

void from_json(const json& in, SkinMaterial& material)
{
    material = decodeMaterial(in, {});
}

void to_json(json& out, const SkinSpec& spec)
{
    out = json::object();
    out["id"] = spec.id;
    out["name"] = spec.name;
    out["family"] = toString(spec.family);
    out["story"] = spec.story;
    out["criterion"] = spec.criterion;
    out["material"] = spec.material;
}

void from_json(const json& in, SkinSpec& spec)
{
    spec = decodeSpec(in);
}

} // namespace AppCore
