#include "CharacterKit/MissionMeta.h"

namespace CharacterKit {

using Support::Json::json;

void to_json(json& out, const ThreeAppsMeta& meta)
{
    out = json::object();
    out["bundles"] = meta.bundles;
}

void from_json(const json& in, ThreeAppsMeta& meta)
{
    meta.bundles = Support::Json::require<std::vector<std::string>>(in, "bundles");
}

void to_json(json& out, const SevenDaysMeta& meta)
{
    out = json::object();
    out["lastDayEpoch"] = meta.lastDayEpoch;
}

void from_json(const json& in, SevenDaysMeta& meta)
{
    meta.lastDayEpoch = Support::Json::require<double>(in, "lastDayEpoch");
}

void to_json(json& out, const HundredMeta& meta)
{
    out = json::object();
    out["stamps"] = meta.stamps;
}

void from_json(const json& in, HundredMeta& meta)
{
    meta.stamps = Support::Json::require<std::vector<double>>(in, "stamps");
}

} // namespace CharacterKit
