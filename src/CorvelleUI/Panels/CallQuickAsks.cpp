#include "CorvelleUI/Panels/CallQuickAsks.h"

namespace CorvelleUI::CallQuickAsks {

const std::vector<CallQuickAsk>& all()
{
    static const std::vector<CallQuickAsk> presets {
        { "Answer that question",
            "Answer the question that was just asked to me in this call \u2014 ready to say out loud, in the "
            "call's language." },
        { "What do they mean?", "Explain what the other person just meant, briefly." },
        { "Summarize so far", "Summarize the call so far in 5 bullets or fewer." },
        { "Search past calls",
            "Search my previous calls and notes for what's relevant to what we're discussing right now, and brief "
            "me." },
    };
    return presets;
}

const CallQuickAsk& answer()
{
    return all()[0];
}

const CallQuickAsk& meaning()
{
    return all()[1];
}

const CallQuickAsk& summary()
{
    return all()[2];
}

const CallQuickAsk& search()
{
    return all()[3];
}

} // namespace CorvelleUI::CallQuickAsks
