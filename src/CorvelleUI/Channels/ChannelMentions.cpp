#include "CorvelleUI/Channels/ChannelMentions.h"

#include <algorithm>
#include <set>

#include "Support/Text.h"

namespace CorvelleUI::ChannelMentions {

namespace {

bool isLetterOrNumber(char32_t c)
{
    return Support::Text::isLetter(c) || Support::Text::isNumber(c);
}

// The first non-empty piece of the e-mail before "@"; empty when there is none.
std::string localPart(const std::optional<std::string>& email)
{
    if (!email) {
        return {};
    }
    std::size_t start = 0;
    while (start <= email->size()) {
        const auto at = email->find('@', start);
        const auto end = at == std::string::npos ? email->size() : at;
        if (end > start) {
            return email->substr(start, end - start);
        }
        if (at == std::string::npos) {
            break;
        }
        start = at + 1;
    }
    return {};
}

} // namespace

std::vector<MentionPiece> splitMentions(std::string_view text, const std::vector<std::string>& names)
{
    std::vector<std::string> candidates;
    for (const auto& name : names) {
        if (!name.empty() && std::find(candidates.begin(), candidates.end(), name) == candidates.end()) {
            candidates.push_back(name);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const std::string& a, const std::string& b) { return a.size() > b.size(); });

    std::vector<MentionPiece> pieces;
    std::string plain;
    const auto flush = [&] {
        if (!plain.empty()) {
            pieces.push_back({ std::move(plain), std::nullopt });
            plain.clear();
        }
    };
    // Walk by user-perceived characters, so a name never ends inside one.
    const auto boundaries = Support::Text::graphemeBoundaries(text);
    const auto isBoundary = [&](std::size_t offset) {
        return std::binary_search(boundaries.begin(), boundaries.end(), offset);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto next = *std::upper_bound(boundaries.begin(), boundaries.end(), i);
        if (text[i] == '@' && !candidates.empty()) {
            const std::string* found = nullptr;
            for (const auto& name : candidates) {
                const auto end = i + 1 + name.size();
                if (end > text.size() || text.compare(i + 1, name.size(), name) != 0 || !isBoundary(end)) {
                    continue;
                }
                const auto after = Support::Text::firstCodePoint(text.substr(end));
                if (after && isLetterOrNumber(*after)) {
                    continue;
                }
                found = &name;
                break;
            }
            if (found) {
                flush();
                pieces.push_back({ "@" + *found, *found });
                i += 1 + found->size();
                continue;
            }
        }
        plain.append(text.substr(i, next - i));
        i = next;
    }
    flush();
    return pieces;
}

std::vector<std::string> mentionUserIDs(std::string_view text, const std::vector<MentionToken>& tokens)
{
    std::vector<std::string> names;
    for (const auto& token : tokens) {
        names.push_back(token.display);
    }
    std::set<std::string> mentioned;
    for (const auto& piece : splitMentions(text, names)) {
        if (piece.mention) {
            mentioned.insert(*piece.mention);
        }
    }
    std::vector<std::string> ids;
    for (const auto& token : tokens) {
        if (mentioned.contains(token.display) && std::find(ids.begin(), ids.end(), token.userID) == ids.end()) {
            ids.push_back(token.userID);
        }
    }
    return ids;
}

bool mentionsZibbo(std::string_view text)
{
    const auto pieces = splitMentions(text, { std::string(zibboHandle) });
    return std::any_of(pieces.begin(), pieces.end(), [](const MentionPiece& piece) { return piece.mention.has_value(); });
}

std::string zibboQuestion(std::string_view text)
{
    std::string joined;
    for (const auto& piece : splitMentions(text, { std::string(zibboHandle) })) {
        if (!piece.mention) {
            joined += piece.text;
        }
    }
    return Support::Text::trimmed(joined);
}

std::optional<ActiveMention> activeMentionQuery(std::string_view draft)
{
    // Walk back by user-perceived characters until white space; the "@" must start its word.
    const auto boundaries = Support::Text::graphemeBoundaries(draft);
    const auto startsWithSpace = [&](std::size_t index) {
        const auto c = Support::Text::firstCodePoint(draft.substr(boundaries[index]));
        return c && Support::Text::isWhitespace(*c, Support::Text::WhitespaceSet::whitespaceAndNewlines);
    };
    std::optional<std::size_t> at;
    for (auto index = boundaries.size() - 1; index-- > 0;) {
        if (startsWithSpace(index)) {
            break;
        }
        const auto start = boundaries[index];
        const bool isAt = boundaries[index + 1] - start == 1 && draft[start] == '@';
        if (isAt && (index == 0 || startsWithSpace(index - 1))) {
            at = start;
        }
    }
    if (!at) {
        return std::nullopt;
    }
    return ActiveMention { *at, std::string(draft.substr(*at + 1)) };
}

std::string memberInitials(const std::optional<std::string>& email, std::string_view userID)
{
    const auto local = localPart(email);
    if (!local.empty()) {
        std::vector<std::string> parts;
        std::string current;
        for (const char c : local) {
            if (c == '.' || c == '-' || c == '_' || c == '+') {
                if (!current.empty()) {
                    parts.push_back(std::move(current));
                }
                current.clear();
            } else {
                current += c;
            }
        }
        if (!current.empty()) {
            parts.push_back(std::move(current));
        }
        if (parts.size() >= 2) {
            return Support::Text::uppercased(Support::Text::graphemeSlice(parts[0], 0, 1) + Support::Text::graphemeSlice(parts[1], 0, 1));
        }
        return Support::Text::uppercased(Support::Text::graphemeSlice(local, 0, 2));
    }
    std::string picked;
    int taken = 0;
    for (const auto& character : Support::Text::graphemes(userID)) {
        const auto c = Support::Text::firstCodePoint(character);
        if (c && isLetterOrNumber(*c)) {
            picked += character;
            if (++taken == 2) {
                break;
            }
        }
    }
    return picked.empty() ? std::string("?") : Support::Text::uppercased(picked);
}

std::string memberShortName(const std::optional<std::string>& email, std::string_view userID)
{
    const auto local = localPart(email);
    return local.empty() ? memberInitials(email, userID) : local;
}

std::string writtenBy(const std::optional<std::string>& authorID, const std::optional<std::string>& myUserID,
    const std::optional<std::string>& authorEmail)
{
    if (!authorID || authorID->empty()) {
        return {};
    }
    if (myUserID == authorID) {
        return "Written by you";
    }
    return "Written by " + memberName(authorEmail, *authorID);
}

std::string memberName(const std::optional<std::string>& email, std::string_view userID)
{
    if (email && !localPart(email).empty()) {
        return *email;
    }
    return memberInitials(std::nullopt, userID);
}

std::vector<MentionRun> mentionHighlightRuns(std::string_view text, const std::vector<std::string>& names)
{
    std::vector<MentionRun> runs;
    for (auto& piece : splitMentions(text, names)) {
        runs.push_back({ std::move(piece.text), piece.mention.has_value() });
    }
    return runs;
}

} // namespace CorvelleUI::ChannelMentions
