// The chat's mention rules on any text and any names, ill-formed UTF-8 included: the pieces
// join back to the text, a mention is "@" and one of the names, the companion's question is the
// text without its "@zibbo" mentions, the word being typed is the draft's tail after an "@", and
// the user ids sent are the picked members', each once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "FuzzCheck.h"

namespace Mentions = CorvelleUI::ChannelMentions;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first line holds the names, separated by tabs; the rest is the text.
    const auto input = std::string(Fuzz::bytes(data, size));
    const auto newline = input.find('\n');
    const auto text = newline == std::string::npos ? input : input.substr(newline + 1);
    std::vector<std::string> names;
    if (newline != std::string::npos) {
        std::size_t start = 0;
        const auto header = input.substr(0, newline);
        while (start <= header.size()) {
            const auto tab = header.find('\t', start);
            names.push_back(header.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
    }

    const auto pieces = Mentions::splitMentions(text, names);
    std::string joined;
    bool previousPlain = false;
    for (const auto& piece : pieces) {
        Fuzz::check(!piece.text.empty(), "an empty piece");
        if (piece.mention) {
            Fuzz::check(!piece.mention->empty(), "a mention of an empty name");
            Fuzz::check(std::find(names.begin(), names.end(), *piece.mention) != names.end(), "a mention of no name");
            Fuzz::check(piece.text == "@" + *piece.mention, "a mention that is not @ and its name");
            previousPlain = false;
        } else {
            Fuzz::check(!previousPlain, "two plain pieces in a row");
            previousPlain = true;
        }
        joined += piece.text;
    }
    Fuzz::check(joined == text, "the pieces do not join back to the text");
    Fuzz::check(Mentions::splitMentions(text, names) == pieces, "the same text splits differently");

    std::string withoutZibbo;
    for (const auto& piece : Mentions::splitMentions(text, { "zibbo" })) {
        if (!piece.mention) {
            withoutZibbo += piece.text;
        }
    }
    const auto question = Mentions::zibboQuestion(text);
    Fuzz::check(withoutZibbo.find(question) != std::string::npos, "the question is not a piece of the text");
    Fuzz::check(Mentions::mentionsZibbo(text) == (withoutZibbo.size() != text.size()), "the companion's mention is misread");

    if (const auto active = Mentions::activeMentionQuery(text)) {
        Fuzz::check(active->position < text.size() && text[active->position] == '@', "the typed word starts elsewhere");
        Fuzz::check(text.substr(active->position + 1) == active->query, "the query is not the draft's tail");
    }

    std::vector<CorvelleUI::MentionToken> tokens;
    for (std::size_t i = 0; i < names.size(); ++i) {
        tokens.push_back({ names[i], "u" + std::to_string(i % 3) });
    }
    const auto ids = Mentions::mentionUserIDs(text, tokens);
    Fuzz::check(std::set<std::string>(ids.begin(), ids.end()).size() == ids.size(), "a user id sent twice");

    for (const auto& name : names) {
        Fuzz::check(!Mentions::memberInitials(name, name).empty(), "no initials");
        Fuzz::check(!Mentions::memberShortName(name, name).empty(), "no short name");
    }
    return 0;
}
