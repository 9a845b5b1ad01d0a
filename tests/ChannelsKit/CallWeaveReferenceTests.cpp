#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <random>
#include <set>

#include "AppCore/TurnRules.h"
#include "ChannelsKit/CallWeave.h"
#include "ChannelsKit/CallWeavePrivate.h"
#include "Support/Text.h"

// The weave written the plain way, every pair against every pair, to hold the scanning form to.
namespace CallWeaveReference {

using namespace ChannelsKit;
namespace detail = ChannelsKit::CallWeave::detail;
using Track = RecordingSegment::Track;

struct Seg {
    std::size_t rec;
    std::string recordingID;
    std::string memberID;
    Track track;
    double c0, c1, a0, a1;
    std::string text;
    std::vector<std::string> tokens;
    std::string key;
};

bool alike(const Seg& a, const Seg& b)
{
    return a.tokens.size() >= 3 && b.tokens.size() >= 3 && detail::overlapScore(a.tokens, b.tokens) >= 0.6;
}

std::vector<Seg> align(const std::vector<WeaveContribution>& list, std::map<std::string, bool>& approx)
{
    std::vector<Seg> segs;
    for (std::size_t c = 0; c < list.size(); ++c)
        for (std::size_t i = 0; i < list[c].segments.size(); ++i) {
            const RecordingSegment& s = list[c].segments[i];
            double off = list[c].clockOffsetMs.value_or(0);
            segs.push_back({ c, list[c].recordingID, list[c].memberID, s.track, off + s.t0, off + s.t1, 0, 0, s.text,
                detail::tokens(s.text), list[c].recordingID + "#" + std::to_string(i) });
        }
    struct M {
        std::size_t far, self;
        double fs, ss;
    };
    std::vector<M> matches;
    for (const Seg& f : segs)
        for (const Seg& s : segs) {
            if (f.track != Track::far || s.track != Track::self_ || f.rec == s.rec)
                continue;
            double window = list[f.rec].clockOffsetMs && list[s.rec].clockOffsetMs ? 2000 : 20000;
            double d = f.c0 - s.c0;
            if (!std::isfinite(d) || std::abs(d) > window || !alike(f, s))
                continue;
            matches.push_back({ f.rec, s.rec, f.c0, s.c0 });
        }
    std::vector<int> count(list.size(), 0);
    for (const M& m : matches)
        ++count[m.far], ++count[m.self];
    std::size_t anchor = 0;
    for (std::size_t c = 0; c < list.size(); ++c)
        if (count[c] > count[anchor])
            anchor = c;
    std::vector<std::optional<double>> shift(list.size());
    std::vector<std::size_t> used(list.size(), 0);
    shift[anchor] = 0.0;
    while (true) {
        std::vector<std::optional<double>> next = shift;
        bool any = false;
        for (std::size_t r = 0; r < list.size(); ++r) {
            if (shift[r])
                continue;
            std::vector<double> offsets;
            for (const M& m : matches) {
                if (m.self == r && shift[m.far])
                    offsets.push_back(m.fs - m.ss + *shift[m.far]);
                if (m.far == r && shift[m.self])
                    offsets.push_back(m.ss - m.fs + *shift[m.self]);
            }
            if (!offsets.empty()) {
                used[r] = offsets.size();
                next[r] = detail::median(offsets);
                any = true;
            }
        }
        shift = next;
        if (!any)
            break;
    }
    for (Seg& s : segs) {
        s.a0 = s.c0 + shift[s.rec].value_or(0);
        s.a1 = s.c1 + shift[s.rec].value_or(0);
    }
    for (std::size_t c = 0; c < list.size(); ++c)
        approx[list[c].recordingID] = c != anchor && list[c].timingApprox && used[c] < 3;
    return segs;
}

using Links = std::map<std::string, std::set<std::string>>;

Links pairLinks(const std::vector<const Seg*>& segs)
{
    Links links;
    for (std::size_t i = 0; i < segs.size(); ++i)
        for (std::size_t j = i + 1; j < segs.size(); ++j)
            if (segs[i]->rec != segs[j]->rec && alike(*segs[i], *segs[j])
                && detail::near(segs[i]->a0, segs[i]->a1, segs[j]->a0, segs[j]->a1)) {
                links[segs[i]->key].insert(segs[j]->key);
                links[segs[j]->key].insert(segs[i]->key);
            }
    return links;
}

// Groups by repeated flooding, kept segments greedily: the plain reading of the rule.
std::vector<const Seg*> keep(const std::vector<const Seg*>& segs, const Links& links)
{
    std::map<std::string, const Seg*> byKey;
    for (const Seg* s : segs)
        byKey[s->key] = s;
    std::set<std::string> seen;
    std::vector<const Seg*> kept;
    for (const auto& [key, seg] : byKey) {
        if (seen.contains(key))
            continue;
        std::set<std::string> group { key };
        for (bool grew = true; grew;) {
            grew = false;
            for (const std::string& k : std::set(group))
                if (links.contains(k))
                    for (const std::string& o : links.at(k))
                        grew |= group.insert(o).second;
        }
        seen.insert(group.begin(), group.end());
        std::vector<const Seg*> order;
        for (const std::string& k : group)
            order.push_back(byKey.at(k));
        std::stable_sort(order.begin(), order.end(), [](const Seg* a, const Seg* b) {
            std::size_t la = Support::Text::graphemeCount(a->text), lb = Support::Text::graphemeCount(b->text);
            if (la != lb)
                return la > lb;
            return std::tie(a->recordingID, a->key) < std::tie(b->recordingID, b->key);
        });
        std::set<std::string> settled;
        for (const Seg* s : order) {
            if (settled.contains(s->key))
                continue;
            settled.insert(s->key);
            kept.push_back(s);
            if (links.contains(s->key))
                settled.insert(links.at(s->key).begin(), links.at(s->key).end());
        }
    }
    return kept;
}

struct Span {
    std::optional<std::string> id;
    std::string label;
    double a0, a1;
    std::string text;
    bool echo, approx;
    std::string rec;
    std::string speakerKey() const { return id ? *id : label; }
};

std::vector<WovenLine> assemble(const std::vector<WeaveContribution>& list,
    const std::vector<std::string>& participants, const std::map<std::string, std::string>& names)
{
    std::map<std::string, bool> approx;
    std::vector<Seg> segs = align(list, approx);
    std::map<std::string, std::string> nameByMember;
    for (const WeaveContribution& c : list)
        nameByMember.try_emplace(c.memberID, c.displayName);
    std::vector<const Seg*> self, far;
    for (const Seg& s : segs)
        (s.track == Track::self_ ? self : far).push_back(&s);
    Links dup = pairLinks(self);
    std::vector<const Seg*> keptGroups = keep(self, dup);
    std::set<const Seg*> keptSet(keptGroups.begin(), keptGroups.end());
    std::vector<const Seg*> kept;
    for (const Seg* s : self)
        if (keptSet.contains(s))
            kept.push_back(s);
    std::vector<const Seg*> remaining;
    for (const Seg* f : far) {
        bool copy = false;
        for (const Seg* s : kept)
            copy = copy || (s->rec != f->rec && alike(*f, *s) && detail::near(f->a0, f->a1, s->a0, s->a1));
        if (!copy)
            remaining.push_back(f);
    }
    std::vector<const Seg*> guests = keep(remaining, pairLinks(remaining));
    std::vector<std::string> absent;
    for (const std::string& p : participants)
        if (std::none_of(list.begin(), list.end(), [&](auto& c) { return c.memberID == p; })
            && std::find(absent.begin(), absent.end(), p) == absent.end())
            absent.push_back(p);
    std::string guestLabel = absent.size() == 1 ? "likely: " + detail::label(absent[0], nameByMember, names) : "Guest";
    std::vector<Span> spans;
    for (const Seg* s : kept)
        spans.push_back({ s->memberID, detail::label(s->memberID, nameByMember, names), s->a0, s->a1, s->text,
            dup.contains(s->key), approx[s->recordingID], s->recordingID });
    for (const Seg* g : guests)
        spans.push_back(
            { std::nullopt, guestLabel, g->a0, g->a1, g->text, false, approx[g->recordingID], g->recordingID });
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        if (auto o = std::strong_order(a.a0, b.a0); o != 0)
            return o < 0;
        return std::make_tuple(a.speakerKey(), a.rec) < std::make_tuple(b.speakerKey(), b.rec);
    });
    std::vector<WovenLine> lines;
    double end = 0;
    for (const Span& s : spans) {
        std::string text = Support::Text::trimmed(s.text);
        if (!lines.empty() && lines.back().speakerID == s.id && lines.back().speakerLabel == s.label
            && AppCore::TurnRules::shouldJoin(lines.back().text, detail::wholeMs(end), text, detail::wholeMs(s.a0))) {
            WovenLine& line = lines.back();
            if (!text.empty())
                line.text += (line.text.empty() ? "" : " ") + text;
            if (s.a1 > end)
                end = s.a1;
            line.echoSuspect |= s.echo;
            line.approx |= s.approx;
            continue;
        }
        lines.push_back({ s.id, s.label, s.a0, text, s.echo, s.approx });
        end = s.a1;
    }
    return lines;
}

WovenTranscript weave(const std::vector<WeaveContribution>& input, const std::vector<std::string>& participants,
    const std::map<std::string, std::string>& names)
{
    WovenTranscript t;
    std::vector<WeaveContribution> list = detail::normalized(input);
    t.inputsHash = detail::hashInputs(list);
    if (list.empty())
        return t;
    std::map<std::string, bool> approx;
    std::vector<Seg> segs = align(list, approx);
    std::vector<const Seg*> self;
    for (const Seg& s : segs)
        if (s.track == Track::self_)
            self.push_back(&s);
    Links dup = pairLinks(self);
    std::vector<int> total(list.size()), dups(list.size());
    for (const Seg* s : self)
        ++total[s->rec], dups[s->rec] += dup.contains(s->key);
    std::vector<bool> room(list.size());
    for (std::size_t c = 0; c < list.size(); ++c)
        room[c] = dups[c] >= 4 && dups[c] * 2 >= total[c];
    bool inPerson = list.size() >= 2 && std::count_if(total.begin(), total.end(), [](int n) { return n > 0; }) >= 2
        && std::find(room.begin(), room.end(), true) != room.end();
    if (inPerson) {
        std::vector<bool> core = room;
        for (const Seg* s : self)
            if (core[s->rec] && dup.contains(s->key))
                for (const Seg* o : self)
                    if (dup.at(s->key).contains(o->key))
                        room[o->rec] = true;
        std::vector<double> speech(list.size());
        for (const Seg& s : segs)
            if (std::isfinite(s.a1 - s.a0) && s.a1 > s.a0)
                speech[s.rec] += s.a1 - s.a0;
        std::size_t r = list.size();
        for (std::size_t c = 0; c < list.size(); ++c)
            if (room[c] && (r == list.size() || speech[c] > speech[r]))
                r = c;
        std::vector<WeaveContribution> subset;
        for (std::size_t c = 0; c < list.size(); ++c)
            if (c == r || !room[c])
                subset.push_back(list[c]);
        t.lines = assemble(subset, participants, names);
        t.mode = { WeaveMode::Kind::inPerson, list[r].memberID };
    } else {
        t.lines = assemble(list, participants, names);
        t.mode = { list.size() == 1 ? WeaveMode::Kind::solo : WeaveMode::Kind::multi, {} };
    }
    for (const WovenLine& l : t.lines)
        if (std::find(t.speakers.begin(), t.speakers.end(), l.speakerLabel) == t.speakers.end())
            t.speakers.push_back(l.speakerLabel);
    return t;
}

// A generated call: members with their own clocks, some sharing a room, guests, echoes, jitter,
// and blank or short segments.
struct Call {
    std::vector<WeaveContribution> sides;
    std::vector<std::string> participants;
};

Call generate(std::uint32_t seed)
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % std::uint32_t(n)); };
    static const char* words[] = { "plan", "budget", "review", "friday", "launch", "team", "the", "we", "need",
        "slides", "report", "client", "call", "next", "week", "ship", "beta", "notes", "deck", "hiring", "ok", "sure",
        "caf\xC3\xA9", "2024", "is", "on", "for", "a", "yes", "no" };
    int members = 2 + pick(3);
    int guests = pick(3);
    std::vector<int> roomOf(members);
    for (int m = 0; m < members; ++m)
        roomOf[m] = pick(3) == 0 ? 0 : m + 1; // room 0 is shared
    std::vector<double> clockError(members);
    std::vector<std::optional<double>> offset(members);
    Call call;
    for (int m = 0; m < members; ++m) {
        clockError[m] = pick(3) == 0 ? 0 : (pick(40000) - 20000);
        int kind = pick(3);
        offset[m] = kind == 0 ? std::nullopt
            : kind == 1       ? std::optional<double>(-clockError[m] + pick(200))
                              : std::optional<double>(-clockError[m] + (pick(7) - 3) * 1000.0);
        call.sides.push_back({ "rec-" + std::to_string(pick(1000)) + "-" + std::to_string(m),
            "member-" + std::to_string(m), pick(2) ? "Member " + std::to_string(m) : "", {}, offset[m], pick(3) == 0 });
        call.participants.push_back(call.sides.back().memberID);
    }
    if (pick(2))
        call.participants.push_back("absent-person");
    double t = 0;
    int utterances = 10 + pick(40);
    for (int u = 0; u < utterances; ++u) {
        t += 200 + pick(4000);
        int speaker = pick(members + guests);
        int length = pick(5) == 0 ? pick(3) : 3 + pick(8);
        std::string text;
        for (int w = 0; w < length; ++w)
            text += std::string(w ? " " : "") + words[pick(30)];
        if (pick(12) == 0)
            text = "  \n";
        double duration = 300 + pick(3000);
        for (int m = 0; m < members; ++m) {
            double local = t + clockError[m] + pick(300);
            bool ownVoice = speaker == m;
            bool inRoom = speaker < members && roomOf[speaker] == 0 && roomOf[m] == 0;
            if (ownVoice || (inRoom && pick(4) != 0))
                call.sides[m].segments.push_back({ local, local + duration, Track::self_, text });
            else if (!inRoom && pick(6) != 0)
                call.sides[m].segments.push_back({ local + pick(400), local + duration, Track::far, text });
        }
    }
    for (WeaveContribution& side : call.sides)
        if (pick(8) == 0)
            std::shuffle(side.segments.begin(), side.segments.end(), random);
    return call;
}

TEST(CallWeaveReference, TheScanningWeaveEqualsThePlainOneOnGeneratedCalls)
{
    std::map<WeaveMode::Kind, int> modes;
    std::size_t echoes = 0, guests = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Call call = generate(seed);
        std::map<std::string, std::string> names { { "member-1", "Bea" } };
        WovenTranscript fast = CallWeave::weave(call.sides, call.participants, names);
        EXPECT_EQ(fast, weave(call.sides, call.participants, names)) << "seed " << seed;

        std::vector<WeaveContribution> permuted = call.sides;
        std::mt19937 random(seed);
        std::shuffle(permuted.begin(), permuted.end(), random);
        EXPECT_EQ(CallWeave::weave(permuted, call.participants, names), fast) << "seed " << seed;

        for (std::size_t i = 1; i < fast.lines.size(); ++i)
            EXPECT_LE(fast.lines[i - 1].startMs, fast.lines[i].startMs) << "seed " << seed;
        ++modes[fast.mode.kind];
        for (const WovenLine& line : fast.lines)
            echoes += line.echoSuspect, guests += !line.speakerID;
    }
    // The generated calls reach rooms, remote sides, echoes and guests.
    EXPECT_GT(modes[WeaveMode::Kind::inPerson], 10);
    EXPECT_GT(modes[WeaveMode::Kind::multi], 10);
    EXPECT_GT(echoes, 10u);
    EXPECT_GT(guests, 10u);
}

// Every self segment of the sides that were woven shows in a line of its speaker, unless it was
// dropped as a direct duplicate of a segment that did.
TEST(CallWeaveReference, NoSelfSegmentIsLostUnlessItRepeatsAKeptOne)
{
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Call call = generate(seed);
        WovenTranscript woven = CallWeave::weave(call.sides, call.participants, {});
        std::vector<WeaveContribution> list = detail::normalized(call.sides);
        std::vector<WeaveContribution> used;
        for (const WeaveContribution& side : list)
            if (woven.mode.kind != WeaveMode::Kind::inPerson || side.memberID == woven.mode.recordedBy
                || std::any_of(woven.lines.begin(), woven.lines.end(),
                    [&](const WovenLine& l) { return l.speakerID == side.memberID; }))
                used.push_back(side);
        detail::Alignment alignment = detail::align(used);
        detail::Duplicates dups = detail::findDuplicates(alignment.segments);
        auto shown = [&](std::size_t i) {
            const detail::WSeg& seg = alignment.segments[i];
            std::string text = Support::Text::trimmed(seg.text);
            return std::any_of(woven.lines.begin(), woven.lines.end(), [&](const WovenLine& l) {
                return l.speakerID == seg.memberID && l.text.find(text) != std::string::npos;
            });
        };
        for (std::size_t i = 0; i < alignment.segments.size(); ++i) {
            if (alignment.segments[i].track != Track::self_ || shown(i))
                continue;
            bool repeatsKept = dups.links.contains(i)
                && std::any_of(
                    dups.links.at(i).begin(), dups.links.at(i).end(), [&](std::size_t j) { return shown(j); });
            EXPECT_TRUE(repeatsKept) << "seed " << seed << ": " << alignment.segments[i].text;
        }
    }
}

} // namespace CallWeaveReference
