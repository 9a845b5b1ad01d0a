#include "AppCore/CallLens.h"

#include "Support/Text.h"

namespace AppCore {

using Support::Json::json;

void to_json(json& out, const CallLens& lens)
{
    out = json::object();
    out["id"] = lens.id;
    out["name"] = lens.name;
    out["instructions"] = lens.instructions;
    out["playbook"] = lens.playbook;
    out["builtin"] = lens.builtin;
    out["createdAt"] = lens.createdAt;
}

void from_json(const json& in, CallLens& lens)
{
    using Support::Json::require;
    lens.id = require<std::string>(in, "id");
    lens.name = require<std::string>(in, "name");
    lens.instructions = require<std::string>(in, "instructions");
    lens.playbook = require<std::string>(in, "playbook");
    lens.builtin = require<bool>(in, "builtin");
    lens.createdAt = require<Support::Date>(in, "createdAt");
}

namespace BuiltinCallLenses {

namespace {

CallLens builtinLens(const char* id, const char* name, const char* instructions, int secondsAfter1970)
{
    return CallLens { id, name, instructions, "", true, Support::Date::fromSecondsSince1970(secondsAfter1970) };
}

// Built on first use; a function-local static is initialised exactly once, whichever thread
// gets there first.
const std::vector<CallLens>& catalogue()
{
    static const std::vector<CallLens> lenses {
        builtinLens("lens_sales", "Sales call",
            "Analyze this as a sales call. Detect the stage the deal is in, every objection raised and how "
            "it was handled, and the concrete next steps agreed with the buyer. Call out buying signals, "
            "risks to the deal, and anything the seller committed to deliver. If a PLAYBOOK is provided, "
            "evaluate the call against it step by step and note what was skipped.",
            0),
        builtinLens("lens_team_sync", "Team sync",
            "Analyze this as a team sync. Surface the status shared for each person or workstream, the "
            "decisions made, and the blockers raised \u2014 including who owns unblocking each one. List "
            "action items with owners and deadlines, and flag topics that were opened but left unresolved.",
            1),
        builtinLens("lens_one_on_one", "1:1",
            "Analyze this as a 1:1 conversation. Capture the topics each person brought up, the feedback "
            "given in either direction, and how it was received. Note wins, concerns, growth themes, and "
            "any commitments made, so nothing personal or career-related gets lost.",
            2),
        builtinLens("lens_discovery", "Client discovery",
            "Analyze this as a client discovery call. Extract the client's context, the problems and pain "
            "points they described, their goals, and constraints like budget, timeline, or decision "
            "process. Distinguish needs stated explicitly from needs implied, and list the open questions "
            "to clarify next.",
            3),
        builtinLens("lens_interview", "Interview",
            "Analyze this as an interview. Summarize the candidate's background and the strongest evidence "
            "for and against them, citing concrete examples they gave. Assess how clearly they "
            "communicated, note red flags and standout moments, and list the areas the next round should "
            "probe.",
            4),
    };
    return lenses;
}

} // namespace

std::vector<CallLens> all()
{
    return catalogue();
}
CallLens sales()
{
    return catalogue()[0];
}
CallLens teamSync()
{
    return catalogue()[1];
}
CallLens oneOnOne()
{
    return catalogue()[2];
}
CallLens discovery()
{
    return catalogue()[3];
}
CallLens interview()
{
    return catalogue()[4];
}

bool isBuiltin(std::string_view id)
{
    return lens(id).has_value();
}

std::optional<CallLens> lens(std::string_view id)
{
    for (const auto& candidate : catalogue()) {
        if (Support::Text::canonicallyEqual(candidate.id, id))
            return candidate;
    }
    return std::nullopt;
}

} // namespace BuiltinCallLenses

} // namespace AppCore
