#include "AppCore/CorrectionPairExtractor.h"

#include <algorithm>
#include <limits>

#include "AppCore/DictionaryRules.h"
#include "Support/Text.h"

namespace AppCore::CorrectionPairExtractor {

namespace {

namespace Text = Support::Text;

constexpr std::size_t maxRunTokens = 6;
constexpr std::size_t maxBlockTokens = 3;

bool isWordCharacter(std::string_view character)
{
    auto first = Text::firstCodePoint(character);
    return first && (Text::isAlphabetic(*first) || Text::hasNumericType(*first));
}

bool isJoiner(std::string_view character)
{
    return character == "-" || character == "'" || character == "\u2019";
}

std::string joined(const std::vector<Token>& tokens, std::size_t from, std::size_t count)
{
    std::string text;
    for (std::size_t t = from; t < from + count; ++t) {
        if (t > from)
            text += ' ';
        text += tokens[t].text;
    }
    return text;
}

std::int64_t weight(const Token& token)
{
    return static_cast<std::int64_t>(Text::graphemeCount(normalizedForm(token.text)));
}

std::size_t runCharacters(const std::vector<Token>& tokens)
{
    std::size_t characters = 0;
    for (const Token& token : tokens)
        characters += static_cast<std::size_t>(weight(token));
    return characters;
}

bool isWithinBounds(const std::vector<Token>& inserted, const std::vector<Token>& field)
{
    if (inserted.size() > maxInsertedTokens)
        return false;
    for (const Token& token : inserted) {
        if (Text::graphemeCount(token.text) > maxTokenCharacters)
            return false;
    }
    // Both at most a few thousand here, so the product cannot overflow.
    return (inserted.size() + 1) * (field.size() + 1) <= maxAlignmentCells;
}

} // namespace

std::vector<Token> tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    std::string current;
    // A joiner (apostrophe, hyphen) seen inside a word; it joins only when a word character
    // follows. Empty when none is pending (a grapheme is never empty).
    std::string pendingJoiner;
    auto endToken = [&] {
        if (!current.empty()) {
            std::string norm = Text::lowercased(current);
            tokens.push_back({ std::move(current), std::move(norm) });
        }
        current.clear();
        pendingJoiner.clear();
    };
    for (const std::string& character : Text::graphemes(text)) {
        if (isWordCharacter(character)) {
            current += pendingJoiner;
            pendingJoiner.clear();
            current += character;
        } else if (isJoiner(character) && !current.empty() && pendingJoiner.empty()) {
            pendingJoiner = character;
        } else {
            endToken();
        }
    }
    endToken();
    return tokens;
}

std::string normalizedForm(std::string_view text)
{
    std::u32string kept;
    for (char32_t c : Text::codePoints(Text::lowercased(text))) {
        if (Text::isLetter(c) || Text::isMark(c) || Text::isNumber(c))
            kept.push_back(c);
    }
    return Text::utf8(kept);
}

std::int64_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<std::string> left = Text::graphemes(Text::nfc(a));
    std::vector<std::string> right = Text::graphemes(Text::nfc(b));
    // Clusters of NFC text compare canonically when compared byte for byte.
    std::vector<std::int64_t> previous(right.size() + 1);
    std::vector<std::int64_t> row(right.size() + 1);
    for (std::size_t j = 0; j <= right.size(); ++j)
        previous[j] = static_cast<std::int64_t>(j);
    for (std::size_t i = 1; i <= left.size(); ++i) {
        row[0] = static_cast<std::int64_t>(i);
        for (std::size_t j = 1; j <= right.size(); ++j) {
            std::int64_t substitute = previous[j - 1] + (left[i - 1] == right[j - 1] ? 0 : 1);
            row[j] = std::min({ substitute, previous[j] + 1, row[j - 1] + 1 });
        }
        std::swap(previous, row);
    }
    return previous[right.size()];
}

bool isSimilar(std::string_view a, std::string_view b)
{
    std::string left = normalizedForm(a);
    std::string right = normalizedForm(b);
    const std::size_t leftLength = Text::graphemeCount(left);
    const std::size_t rightLength = Text::graphemeCount(right);
    const std::size_t longer = std::max(leftLength, rightLength);
    if (longer < 1)
        return false;
    // The distance is at least the difference in length of the forms it measures (in NFC): when
    // that alone is more than half, the quadratic measure is not needed.
    const std::size_t leftMeasured = Text::graphemeCount(Text::nfc(left));
    const std::size_t rightMeasured = Text::graphemeCount(Text::nfc(right));
    const std::size_t leastDistance = std::max(leftMeasured, rightMeasured) - std::min(leftMeasured, rightMeasured);
    if (2 * leastDistance > longer)
        return false;
    return static_cast<double>(editDistance(left, right)) / static_cast<double>(longer) <= 0.5;
}

std::optional<CorrectionPair> makePair(std::string_view wrong, std::string_view right)
{
    std::string wrongForm = normalizedForm(wrong);
    std::string rightForm = normalizedForm(right);
    if (wrongForm.empty() || rightForm.empty() || Text::canonicallyEqual(wrongForm, rightForm))
        return std::nullopt;
    if (!isSimilar(wrong, right))
        return std::nullopt;
    std::vector<Token> rightTokens = tokenize(right);
    if (rightTokens.size() == 1 && DictionaryGlossary::isStopWord(rightTokens.front().norm))
        return std::nullopt;
    return CorrectionPair { std::string(wrong), std::string(right) };
}

std::vector<CorrectionPair> alignHunk(const std::vector<Token>& inserted, const std::vector<Token>& field)
{
    const std::size_t p = inserted.size();
    const std::size_t q = field.size();
    constexpr std::int64_t unreached = std::numeric_limits<std::int64_t>::max();
    struct Step {
        std::size_t k = 0;
        std::size_t l = 0;
    };
    std::vector<std::vector<std::int64_t>> cost(p + 1, std::vector<std::int64_t>(q + 1, unreached));
    std::vector<std::vector<Step>> step(p + 1, std::vector<Step>(q + 1));
    cost[0][0] = 0;
    auto offer = [&](std::size_t i, std::size_t j, std::int64_t candidate, Step how) {
        if (candidate < cost[i][j]) {
            cost[i][j] = candidate;
            step[i][j] = how;
        }
    };
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t j = 0; j <= q; ++j) {
            std::int64_t c = cost[i][j];
            if (c == unreached)
                continue;
            if (i < p)
                offer(i + 1, j, c + 4 * weight(inserted[i]), { 1, 0 });
            if (j < q)
                offer(i, j + 1, c + 4 * weight(field[j]), { 0, 1 });
            if (i < p && j < q) {
                for (std::size_t k = 1; k <= std::min(maxBlockTokens, p - i); ++k) {
                    std::string wrongForm = normalizedForm(joined(inserted, i, k));
                    for (std::size_t l = 1; l <= std::min(maxBlockTokens, q - j); ++l) {
                        std::string rightForm = normalizedForm(joined(field, j, l));
                        std::int64_t blockCost
                            = 4 * editDistance(wrongForm, rightForm) + static_cast<std::int64_t>(k + l) - 2;
                        offer(i + k, j + l, c + blockCost, { k, l });
                    }
                }
            }
        }
    }

    struct Block {
        std::size_t i, k, j, l;
    };
    std::vector<Block> blocks;
    std::size_t i = p;
    std::size_t j = q;
    while (i > 0 || j > 0) {
        Step how = step[i][j];
        if (how.k == 0 && how.l == 0)
            break;
        if (how.k >= 1 && how.l >= 1)
            blocks.push_back({ i - how.k, how.k, j - how.l, how.l });
        i -= how.k;
        j -= how.l;
    }
    std::reverse(blocks.begin(), blocks.end());

    std::vector<CorrectionPair> pairs;
    for (const Block& block : blocks) {
        if (auto pair = makePair(joined(inserted, block.i, block.k), joined(field, block.j, block.l)))
            pairs.push_back(std::move(*pair));
    }
    return pairs;
}

AnchoredResult extractAnchored(std::string_view inserted, std::string_view fieldText)
{
    const std::vector<Token> a = tokenize(inserted);
    const std::vector<Token> b = tokenize(fieldText);
    const std::size_t m = a.size();
    const std::size_t n = b.size();
    if (m == 0 || n == 0 || !isWithinBounds(a, b))
        return { false, {} };

    // Norms compare under canonical equivalence.
    std::vector<std::string> aKeys;
    std::vector<std::string> bKeys;
    for (const Token& token : a)
        aKeys.push_back(Text::nfc(token.norm));
    for (const Token& token : b)
        bKeys.push_back(Text::nfc(token.norm));
    auto differs = [&](std::size_t i, std::size_t j) -> std::int64_t { return aKeys[i] == bKeys[j] ? 0 : 1; };

    // The inserted text may begin anywhere in the field text, hence a free first row. One block
    // of 32-bit cells: no distance here exceeds m + n.
    std::vector<std::int32_t> cells((m + 1) * (n + 1), 0);
    auto d = [&cells, n](std::size_t i, std::size_t j) -> std::int32_t& { return cells[i * (n + 1) + j]; };
    for (std::size_t i = 1; i <= m; ++i) {
        d(i, 0) = static_cast<std::int32_t>(i);
        for (std::size_t j = 1; j <= n; ++j)
            d(i, j) = std::min({ d(i - 1, j - 1) + static_cast<std::int32_t>(differs(i - 1, j - 1)), d(i - 1, j) + 1,
                d(i, j - 1) + 1 });
    }
    std::size_t endColumn = 0;
    for (std::size_t j = 0; j <= n; ++j) {
        if (d(m, j) <= d(m, endColumn))
            endColumn = j;
    }

    std::vector<Op> path;
    std::size_t i = m;
    std::size_t j = endColumn;
    while (i >= 1) {
        if (j >= 1 && d(i, j) == d(i - 1, j - 1) + differs(i - 1, j - 1)) {
            path.push_back({ differs(i - 1, j - 1) == 0 ? Op::Kind::match : Op::Kind::sub, i - 1, j - 1 });
            --i;
            --j;
        } else if (d(i, j) == d(i - 1, j) + 1) {
            path.push_back({ Op::Kind::del, i - 1, 0 });
            --i;
        } else {
            // Only reachable with j >= 1: in column 0 every cell is one more than the one above.
            path.push_back({ Op::Kind::ins, 0, j - 1 });
            --j;
        }
    }
    std::reverse(path.begin(), path.end());

    std::size_t anchors = 0;
    std::size_t edits = 0;
    for (const Op& op : path) {
        if (op.kind == Op::Kind::match)
            ++anchors;
        else if (op.kind == Op::Kind::sub) {
            ++edits;
            if (isSimilar(a[op.i].text, b[op.j].text))
                ++anchors;
        } else if (op.kind == Op::Kind::del)
            ++edits;
    }
    if (2 * anchors < m)
        return { false, {} };
    // m × 0.3 rounded up, in integers so no rounding error can move the budget.
    const std::size_t budget = (m * 3 + 9) / 10;
    if (edits > budget)
        return { true, {} };

    AnchoredResult result { true, {} };
    std::vector<Token> runInserted;
    std::vector<Token> runField;
    auto closeRun = [&] {
        if (!runInserted.empty() && runInserted.size() <= maxRunTokens && !runField.empty()
            && runField.size() <= maxRunTokens && runCharacters(runInserted) <= maxRunCharacters
            && runCharacters(runField) <= maxRunCharacters) {
            for (CorrectionPair& pair : alignHunk(runInserted, runField))
                result.pairs.push_back(std::move(pair));
        }
        runInserted.clear();
        runField.clear();
    };
    for (const Op& op : path) {
        switch (op.kind) {
        case Op::Kind::match:
            closeRun();
            break;
        case Op::Kind::sub:
            runInserted.push_back(a[op.i]);
            runField.push_back(b[op.j]);
            break;
        case Op::Kind::del:
            runInserted.push_back(a[op.i]);
            break;
        case Op::Kind::ins:
            runField.push_back(b[op.j]);
            break;
        }
    }
    closeRun();
    return result;
}

std::vector<CorrectionPair> extract(std::string_view inserted, std::string_view fieldText)
{
    return extractAnchored(inserted, fieldText).pairs;
}

} // namespace AppCore::CorrectionPairExtractor
