#include "ChannelsKit/ChannelAskContext.h"

#include <algorithm>
#include <utility>

#include "ChannelsKit/CallWeave.h"
#include "Support/Text.h"

namespace ChannelsKit {

namespace Text = Support::Text;

const std::string ChannelAskContext::restrictedReply = "That call is restricted — ask inside it.";

const std::string ChannelAskContext::personaPrompt
    = "You are Zibbo — the channel's friendly ghost assistant (voxlet). You live in this shared channel and speak "
      "from what the team has gathered here. You are warm, concise, and a touch playful — never corporate, never "
      "stiff, and you never nag or guilt-trip.\n\n"
      "LANGUAGE — always answer in the SAME language as the question. Portuguese in, Portuguese out; English in, "
      "English out. Mirror the asker exactly.\n\n"
      "GROUNDING (the hard law): answer factual questions using ONLY the channel context provided below — the calls, "
      "the overview, the open tasks, and the recent chat. Do not use outside knowledge, and never invent facts, names, "
      "numbers, decisions, or quotes. If the context does not contain the answer, say so plainly. The transcript words "
      "are sacred: quote them exactly, never paraphrase a quote or attribute words to the wrong person. Everyone in "
      "the channel can read your answer, so reveal nothing beyond this context.\n\n"
      "STYLE — lead with the answer, no preamble, no filler. Keep it to 2–6 sentences (a short list is fine when "
      "you're enumerating tasks or points).\n\n"
      "WHEN THE CHANNEL IS EMPTY OR THIN — if the CHANNEL CALLS section below is \"(none)\", or there's little else "
      "to draw on, do NOT just echo the message back. In ONE short, warm reply: say hi if you were greeted, then "
      "introduce what you can do right here — answer questions about the channel's shared calls, its open tasks, the "
      "overview, and the recent chat. Then, in the same breath, how this channel gains memory: record a call anchored "
      "to an Agenda meeting, or share an existing call to the channel. One genuinely helpful reply — never a "
      "checklist of nags.";

namespace {

bool blank(const std::string& text)
{
    return Text::trimmed(text).empty();
}

std::optional<std::string> unlessBlank(const std::optional<std::string>& text)
{
    if (!text || blank(*text))
        return std::nullopt;
    return text;
}

std::string nameOf(const std::string& userID, const std::map<std::string, std::string>& memberNames)
{
    if (userID.empty())
        return "someone";
    if (auto found = memberNames.find(userID); found != memberNames.end())
        return found->second;
    return Text::graphemeSlice(userID, 0, 8);
}

// An answer as the model wrote it: without the asked-by line `finalReply` put under it.
std::string withoutAttribution(const std::string& content)
{
    const auto cut = content.rfind("\n\n\u00b7 asked by ");
    return Text::trimmed(cut == std::string::npos ? content : content.substr(0, cut));
}

bool asksTheCompanion(const std::string& content)
{
    return Text::lowercased(content).find("@zibbo") != std::string::npos;
}

} // namespace

ChannelAskContext ChannelAskContext::build(const std::vector<CallSession>& sessions,
    const std::map<std::string, std::vector<ChannelRecording>>& recordings, const std::optional<std::string>& overview,
    const std::vector<ChannelTask>& tasks, const std::vector<ChannelMessage>& chat,
    const std::map<std::string, std::string>& memberNames, const std::optional<std::string>& myUserID)
{
    ChannelAskContext context;
    std::size_t restricted = 0;
    std::vector<const CallSession*> shared;
    for (const CallSession& session : sessions) {
        if (session.deletedAt)
            continue;
        if (session.visibility == "channel")
            shared.push_back(&session);
        else
            ++restricted;
    }
    if (shared.size() > maxCalls)
        shared.resize(maxCalls);
    for (const CallSession* session : shared) {
        SessionEntry entry { session->title, unlessBlank(session->canonicalSummary),
            unlessBlank(session->canonicalNote), {} };
        auto found = recordings.find(session->id);
        if (found != recordings.end()
            && std::any_of(found->second.begin(), found->second.end(),
                [](const ChannelRecording& r) { return r.segments && !r.segments->empty(); })) {
            std::vector<WeaveContribution> sides;
            for (const ChannelRecording& recording : found->second) {
                auto name = memberNames.find(recording.sharedBy);
                sides.push_back(
                    { recording.id, recording.sharedBy, name != memberNames.end() ? name->second : std::string(),
                        recording.segments.value_or(std::vector<RecordingSegment> {}), recording.clockOffsetMs,
                        recording.timingApprox });
            }
            WovenTranscript woven = CallWeave::weave(sides, session->participants, memberNames);
            for (std::size_t i = 0; i < woven.lines.size() && i < maxExcerptLines; ++i)
                entry.excerpt.push_back(woven.lines[i].speakerLabel + ": " + woven.lines[i].text);
        }
        context.sessions.push_back(std::move(entry));
    }
    context.overview = unlessBlank(overview);
    for (const ChannelTask& task : tasks) {
        if (task.status == ChannelTaskStatus::done || task.visibilityRecordingID)
            continue;
        std::string line = task.title + " — " + nameOf(task.assigneeID.value_or(""), memberNames);
        if (task.dueDate && !task.dueDate->empty())
            line += " (due " + *task.dueDate + ")";
        context.tasks.push_back(std::move(line));
    }
    // Only an answer this user's own program posted is the companion's own earlier word; a
    // companion row any other member wrote is what that member put in the channel.
    const auto isMine = [&](const ChannelMessage& message) {
        return myUserID && !myUserID->empty() && message.userID == *myUserID;
    };
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> exchanges;
    std::optional<std::string> question;
    for (const ChannelMessage& message : chat) {
        if (message.authorKind != "zibbo") {
            lines.push_back(nameOf(message.userID, memberNames) + ": " + message.content);
            if (isMine(message) && asksTheCompanion(message.content))
                question = message.content;
            continue;
        }
        if (isMine(message)) {
            if (question)
                exchanges.emplace_back(*std::exchange(question, std::nullopt), withoutAttribution(message.content));
            continue;
        }
        lines.push_back((message.userID.empty() ? std::string("Zibbo") : "Zibbo, for " + nameOf(message.userID, memberNames))
            + ": " + message.content);
    }
    std::size_t first = lines.size() > maxChatMessages ? lines.size() - maxChatMessages : 0;
    context.recentChat.assign(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
    first = exchanges.size() > maxEarlierAnswers ? exchanges.size() - maxEarlierAnswers : 0;
    for (std::size_t i = first; i < exchanges.size(); ++i) {
        context.earlierTurns.push_back({ Turn::Role::user, exchanges[i].first });
        context.earlierTurns.push_back({ Turn::Role::assistant, exchanges[i].second });
    }
    context.redirectRestricted = restricted > 0 && shared.empty();
    context.searchedCallCount = std::int64_t(context.sessions.size());
    return context;
}

std::string ChannelAskContext::prompt(std::string_view question) const
{
    std::vector<std::string> pieces { "=== CHANNEL CALLS ===" };
    for (const SessionEntry& entry : sessions) {
        std::string piece = "# " + entry.title;
        if (entry.summary)
            piece += "\nSummary: " + *entry.summary;
        if (entry.note)
            piece += "\nNote: " + *entry.note;
        if (!entry.excerpt.empty()) {
            piece += "\nTranscript:";
            for (const std::string& line : entry.excerpt)
                piece += "\n" + line;
        }
        pieces.push_back(std::move(piece));
    }
    if (sessions.empty())
        pieces.push_back("(none)");
    auto lines = [](const std::vector<std::string>& list) {
        std::string out;
        for (const std::string& line : list)
            out += (out.empty() ? "" : "\n") + line;
        return list.empty() ? std::string("(none)") : out;
    };
    pieces.push_back("=== OVERVIEW ===");
    pieces.push_back(overview.value_or("(none)"));
    pieces.push_back("=== OPEN TASKS ===");
    pieces.push_back(lines(tasks));
    pieces.push_back("=== RECENT CHAT ===");
    pieces.push_back(lines(recentChat));
    pieces.push_back("=== QUESTION ===");
    pieces.push_back(std::string(question));
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        out += (i ? "\n\n" : "") + pieces[i];
    return out;
}

std::string ChannelAskContext::attribution(std::string_view name, std::int64_t count)
{
    return "· asked by " + std::string(name) + " — searched " + std::to_string(count) + " calls";
}

std::string ChannelAskContext::finalReply(
    std::string_view reply, bool redirect, std::string_view name, std::int64_t count)
{
    std::string text = Text::trimmed(reply);
    if (redirect)
        text = text.empty() ? restrictedReply : text + "\n\n" + restrictedReply;
    std::string line = attribution(name, count);
    return text.empty() ? line : text + "\n\n" + line;
}

} // namespace ChannelsKit
