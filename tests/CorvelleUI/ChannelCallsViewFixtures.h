#pragma once

// What the Calls tab's views are tested with: a calls model over the scripted channel service,
// its work run only when the test settles it (so loading states stay on screen), as admin,
// member or a member outside the calls, with empty, listed, awkward or many calls.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

#include "CorvelleUI/Channels/Calls/ChannelCallsFixture.h"
#include "Support/MainQueue.h"

class ChannelCallsViewFixtures : public QObject {
    Q_OBJECT

public:
    // `content`: "empty" (no calls), "list" (four calls of two types and none, one analysed),
    // "unshared" (a call with no side yet, and one analysed weeks before today),
    // "inperson" (one call recorded in one room by two members and a third side with its text
    // only), "awkward" (titles and lines with markup, right-to-left text, control characters and
    // 300 characters), "many" (1 000 calls) or "failing" (the list of calls fails). `role`:
    // "admin", "member" (a participant of the calls) or "outsider" (in none of them).
    Q_INVOKABLE QObject* makeCalls(const QString& content, const QString& role)
    {
        using namespace ChannelsKit;
        using ChannelCallsTesting::callSession;
        using ChannelCallsTesting::callSide;
        auto fixture = std::make_unique<ChannelCallsTesting::CallsFixture>();
        auto& service = *fixture->service;
        fixture->admin = role == QStringLiteral("admin");
        fixture->me = std::string(role == QStringLiteral("outsider") ? "u-z" : "u-a");
        fixture->roster = { { "u-a", "ana" }, { "u-b", "bo" }, { "u-c", "cy" }, { "u-z", "zed" } };
        // The language model answers only once a test lets it, so the stored analyses stay as seeded.
        fixture->enrichReply = std::nullopt;
        emails_ = { { "u-a", "ana@example.com" }, { "u-b", "bo@example.com" }, { "u-c", "cy@example.com" } };
        service.types
            = { MeetingType { .id = "t1", .channelID = "c1", .name = "Sales", .emoji = "\U0001F4BC", .color = "teal" },
                  MeetingType { .id = "t2", .channelID = "c1", .name = "Standup", .emoji = "", .color = "plum" },
                  MeetingType { .id = "t3", .channelID = "c1", .name = "Unused", .color = "rose" } };
        if (content == QStringLiteral("list")) {
            auto weekly = callSession("s1", "t1", { "u-a", "u-b", "u-c" });
            weekly.title = "Weekly sync";
            weekly.visibility = "participants";
            weekly.startedAt = "2024-03-04T15:05:00.123456+00:00";
            auto standup = callSession("s2", "t2");
            standup.title = "Morning standup";
            standup.startedAt = "2024-03-04T09:00:00Z";
            standup.visibility = "channel";
            auto catchUp = callSession("s3", std::nullopt, { "u-b", "u-c" }, "u-b");
            catchUp.title = "Quick catch-up";
            catchUp.startedAt = "not a date";
            catchUp.visibility = "channel";
            auto many = callSession("s4", "t1", { "u-a", "u-b", "u-c", "u-d", "u-e", "u-f" });
            many.title = "All hands";
            many.startedAt = "2024-03-03T17:30:00Z";
            many.visibility = "channel";
            service.sessions = { weekly, standup, catchUp, many };
            service.sides = { timedSide("r1", "u-a", "s1",
                                  { { 0, 2000, "Morning everyone, shall we start?" },
                                      { 6000, 9000, "Great, let's ship the pilot on Friday." } }),
                timedSide("r2", "u-b", "s1",
                    { { 2500, 5500, "Yes, the rollout notes are ready." },
                        { 9500, 12000, "I'll send them after this call." } }),
                callSide("r3", "u-a", "s2", "Nothing blocking today."), callSide("r4", "u-b", "s3", "Quick one.") };
            for (const auto* member : { "u-a", "u-b", "u-c", "u-d", "u-e", "u-f" }) {
                service.sides.push_back(callSide(std::string("r-") + member, member, "s4", "Hello."));
            }
            service.analyses = { SessionAnalysis { .sessionID = "s1",
                .summary = "The team agreed to ship the pilot on Friday.",
                .note = "Bo owns the rollout notes.",
                .performance = "Clear agenda; the close ran five minutes over.",
                .subjectID = "u-b",
                .visibility = "owner_admins",
                .viewers = { "u-b" },
                .enrichBy = "u-b",
                .enrichedAt = "2024-03-04T15:40:00Z" } };
        } else if (content == QStringLiteral("inperson")) {
            auto room = callSession("s5", "t1", { "u-a", "u-b", "u-c" });
            room.title = "Workshop in the big room";
            service.sessions = { room };
            const std::vector<std::tuple<double, double, std::string>> spoken { { 0, 2000, "Welcome to the workshop." },
                { 2500, 4500, "First the numbers from March." }, { 5000, 7000, "Then the open questions." },
                { 7500, 9500, "And last the plan for April." }, { 10000, 12000, "Let's begin with March." } };
            service.sides = { timedSide("r5", "u-a", "s5", spoken), timedSide("r6", "u-c", "s5", spoken) };
            auto late = callSide("r7", "u-b", "s5", "I joined late from the train.");
            late.durationSeconds = 0;
            service.sides.push_back(late);
        } else if (content == QStringLiteral("awkward")) {
            auto odd = callSession("s6", "t1");
            odd.title = "<b>Bold</b> & \u05e9\u05dc\u05d5\u05dd \x01 " + std::string(300, 'w');
            odd.visibility = "Channel";
            service.sessions = { odd };
            service.sides
                = { timedSide("r8", "u-a", "s6", { { 0, 2000, "<i>not italic</i> & \u202eevil\u202c \x02 text" } }) };
            service.analyses = { SessionAnalysis { .sessionID = "s6",
                .summary = "<b>sum</b> & \u05e9\u05dc\u05d5\u05dd",
                .note = "   ",
                .performance = "<a href='x'>perf</a>",
                .visibility = "PARTICIPANTS",
                .enrichedAt = "garbage" } };
        } else if (content == QStringLiteral("unshared")) {
            // A call nobody has shared a side of yet, and one analysed three weeks before today.
            auto followUp = callSession("s7", "t1");
            followUp.title = "Pricing follow-up";
            followUp.startedAt = "2024-03-04T14:00:00Z";
            auto review = callSession("s8", "t2");
            review.title = "Design review";
            review.startedAt = "2024-02-12T20:30:00Z";
            service.sessions = { followUp, review };
            service.sides = { callSide("r10", "u-b", "s8", "The review went well.") };
            service.analyses = { SessionAnalysis {
                .sessionID = "s8", .summary = "The review went well.", .enrichedAt = "2024-02-12T21:24:00Z" } };
        } else if (content == QStringLiteral("many")) {
            for (int i = 0; i < 1000; ++i) {
                auto session = callSession(
                    "m" + std::to_string(i), i % 2 == 0 ? std::optional<std::string>("t1") : std::nullopt);
                session.title = "Call number " + std::to_string(i);
                session.visibility = "channel";
                service.sessions.push_back(session);
            }
        } else if (content == QStringLiteral("failing")) {
            service.fail("listSessions");
        }
        auto& model = *fixture->model;
        model.displayProvider = [this](const std::string& userID) -> std::optional<CorvelleUI::ChannelMemberDisplay> {
            const auto found = emails_.find(userID);
            if (found == emails_.end()) {
                return std::nullopt;
            }
            return CorvelleUI::ChannelMemberDisplay { userID, found->second, "member" };
        };
        model.membersProvider = [this] {
            std::vector<CorvelleUI::ChannelMemberDisplay> members;
            for (const auto& [userID, email] : emails_) {
                members.push_back({ userID, email, "member" });
            }
            members.push_back({ "u-longname", std::string(60, 'l') + "@example.com", "member" });
            return members;
        };
        model.onSchedule = [this] { ++schedules_; };
        QQmlEngine::setObjectOwnership(fixture->model.get(), QQmlEngine::CppOwnership);
        fixtures_.push_back(std::move(fixture));
        return fixtures_.back()->model.get();
    }

    // The newest model's language model writes an analysis from now on.
    Q_INVOKABLE void allowAnalysis()
    {
        if (!fixtures_.empty()) {
            fixtures_.back()->enrichReply = CorvelleUI::CallEnrichment { "The team agreed to ship the pilot on Friday.",
                "Bo owns the rollout notes.", "Clear agenda; the close ran five minutes over." };
        }
    }
    // Runs the next piece of waiting work and what it hands back.
    Q_INVOKABLE void step()
    {
        if (!fixtures_.empty()) {
            fixtures_.back()->step();
        }
    }
    // Runs every piece of work and its continuation the newest model has waiting.
    Q_INVOKABLE void settle()
    {
        if (!fixtures_.empty()) {
            fixtures_.back()->settle();
        }
    }
    // The calls the newest model's service had since the last read.
    Q_INVOKABLE QStringList takeCalls()
    {
        QStringList list;
        if (!fixtures_.empty()) {
            for (const auto& call : fixtures_.back()->service->takeCalls()) {
                list.append(QString::fromStdString(call));
            }
        }
        return list;
    }
    // The newest service fails, or answers again, one of its operations.
    Q_INVOKABLE void fail(const QString& operation)
    {
        if (!fixtures_.empty()) {
            fixtures_.back()->service->fail(operation.toStdString());
        }
    }
    Q_INVOKABLE void heal()
    {
        if (!fixtures_.empty()) {
            fixtures_.back()->service->failures.clear();
        }
    }
    Q_INVOKABLE void refuseVisibility(bool refuse)
    {
        if (!fixtures_.empty()) {
            fixtures_.back()->service->refuseVisibility = refuse;
        }
    }
    // The last visibility change the service was sent: "visibility:viewer,viewer".
    Q_INVOKABLE QString lastVisibilityChange() const
    {
        if (fixtures_.empty() || fixtures_.back()->service->visibilityChanges.empty()) {
            return {};
        }
        const auto& [visibility, viewers] = fixtures_.back()->service->visibilityChanges.back();
        auto sorted = viewers;
        std::sort(sorted.begin(), sorted.end());
        QStringList ids;
        for (const auto& id : sorted) {
            ids.append(QString::fromStdString(id));
        }
        return QString::fromStdString(visibility) + ":" + ids.join(',');
    }
    Q_INVOKABLE void refuseMerge(bool refuse)
    {
        if (!fixtures_.empty()) {
            fixtures_.back()->service->mergeFailure = refuse ? std::make_exception_ptr(ChannelsKit::ChannelsError(
                                                          ChannelsKit::ChannelsError::Kind::sessionMergeForbidden))
                                                             : nullptr;
        }
    }
    // A side the live feed brings for the open call, its text only.
    Q_INVOKABLE void shareSide(const QString& sessionID, const QString& sharedBy, const QString& text)
    {
        if (!fixtures_.empty()) {
            auto side = ChannelCallsTesting::callSide("r9-live-" + std::to_string(++liveSides_), sharedBy.toStdString(),
                sessionID.toStdString(), text.toStdString());
            side.durationSeconds = 0;
            fixtures_.back()->model->detail()->noteNewSide(side);
        }
    }
    // Today, for the newest model, is the day of `iso` (an internet date-time).
    Q_INVOKABLE void setNow(const QString& iso)
    {
        if (!fixtures_.empty()) {
            fixtures_.back()->clock->setNow(*Support::Date::parseIso8601(iso.toStdString()));
        }
    }
    Q_INVOKABLE int schedules() const { return schedules_; }
    Q_INVOKABLE int enrichRuns() const { return fixtures_.empty() ? 0 : int(fixtures_.back()->enriched.size()); }
    Q_INVOKABLE void reset()
    {
        fixtures_.clear();
        schedules_ = 0;
    }

private:
    static ChannelsKit::ChannelRecording timedSide(std::string id, std::string sharedBy, std::string sessionID,
        const std::vector<std::tuple<double, double, std::string>>& spoken)
    {
        auto side = ChannelCallsTesting::callSide(std::move(id), std::move(sharedBy), std::move(sessionID), "");
        std::vector<ChannelsKit::RecordingSegment> segments;
        for (const auto& [t0, t1, text] : spoken) {
            segments.push_back({ t0, t1, ChannelsKit::RecordingSegment::Track::self_, text });
        }
        side.segments = std::move(segments);
        return side;
    }

    std::vector<std::unique_ptr<ChannelCallsTesting::CallsFixture>> fixtures_;
    std::map<std::string, std::string> emails_;
    int schedules_ = 0;
    int liveSides_ = 0;
};
