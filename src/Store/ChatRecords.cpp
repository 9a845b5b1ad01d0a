#include "Store/ChatRecords.h"

namespace Store {

using Support::Json::json;

void to_json(json& object, const ZibboSource& source)
{
    object = json::object();
    object["id"] = source.id;
    object["kind"] = source.kind;
    Support::Json::putOptional(object, "title", source.title);
    object["date"] = source.date.secondsSince1970();
}

void from_json(const json& object, ZibboSource& source)
{
    source.id = Support::Json::require<std::string>(object, "id");
    source.kind = Support::Json::require<std::string>(object, "kind");
    source.title = Support::Json::optional<std::string>(object, "title");
    auto date = Support::Date::checkedFromSecondsSince1970(Support::Json::require<double>(object, "date"));
    if (!date)
        throw Support::Json::DecodeError("\"date\" is not a date in the years 0000 to 9999");
    source.date = *date;
}

std::optional<std::string> ZibboSource::encodeList(const std::vector<ZibboSource>& sources)
{
    if (sources.empty())
        return std::nullopt;
    try {
        json array = json::array();
        for (const auto& source : sources) {
            // Written in sorted key order, the form library sync compares and exchanges.
            json object = json::object();
            object["date"] = source.date.secondsSince1970();
            object["id"] = source.id;
            object["kind"] = source.kind;
            Support::Json::putOptional(object, "title", source.title);
            array.push_back(std::move(object));
        }
        return array.dump();
    } catch (const json::exception&) {
        return std::nullopt; // e.g. invalid UTF-8: the message is kept without its sources
    }
}

std::vector<ZibboSource> ZibboSource::decodeList(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return {};
    auto parsed = Support::Json::parse(*text);
    if (!parsed || !parsed->is_array())
        return {};
    auto decoded = Support::Json::decode<std::vector<ZibboSource>>(*parsed);
    return decoded ? std::move(*decoded) : std::vector<ZibboSource> {};
}

std::string_view toString(ZibboMessage::Role role)
{
    switch (role) {
    case ZibboMessage::Role::user:
        return "user";
    case ZibboMessage::Role::assistant:
        return "assistant";
    }
    return "user";
}

std::optional<ZibboMessage::Role> roleFromString(std::string_view text)
{
    if (text == "user")
        return ZibboMessage::Role::user;
    if (text == "assistant")
        return ZibboMessage::Role::assistant;
    return std::nullopt;
}

} // namespace Store
