// A 3 000-word reply revealed tick by tick at 60 Hz on a manual clock (tick k at k/60 s), with
// every block kind and two draft fences. Each tick does the C++ work the reply view does: the
// typewriter's frame, the block model's update with the revealed prefix (which parses it), the
// reveal tail, and the last block's styled text (its inline Markdown through the shared cache and
// its QTextLayout at 480 px). Beside it, in the same run, the floor: the same prefix parsed by md4c
// (a CommonMark parser in C, with tables, walking every block, span and text run) and the same last
// block's text laid out bare in one QTextLayout at 480 px: the least a tick could do to know the
// blocks and draw the one still typing. Our own parser of the prefix alone is reported beside it.
// Reported per tick: the average and the worst, in microseconds and as a share of a 60 Hz frame
// (16.7 ms), and the average against the floor's. Goal: the average under 5 % of a frame and the
// worst under 25 %. The floor lays its text out in one plain format, so the styled block's runs
// (bold, code, links, each word's alpha) are what the ratio shows beyond it.
//
// Before the first repeat, once in the process, what comes before a reply in the application is
// done and timed apart: the first text the process lays out at all (one bare QTextLayout of the
// reply's first line), which reads the desktop's font configuration and Qt's font database
// (about 11 ms, paid the same by the floor when it runs first; the application reads them at
// launch on its executor), and the faces the chat pane loads when it opens
// (ZibboStyledText::loadFaces, as its reveal driver does). The worst tick of the first repeat is
// then what a first reply pays in the pane, beside the floor's own worst tick.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QTextLayout>

#include <md4c.h>

#include <benchmark/benchmark.h>

#include "CorvelleUI/Assistant/ZibboMarkdownBlockModel.h"
#include "CorvelleUI/Assistant/ZibboStyledText.h"
#include "FailingRuns.h"
#include "Support/Text.h"
#include "ZibboCore/ZibboMarkdown.h"
#include "ZibboCore/ZibboTypewriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double frameSeconds = 1.0 / 60.0;

// A reply of about 3 000 words: sections of a heading, paragraphs with inline styles and links,
// lists, a quote, code, a rule and a table, then a note and an e-mail draft.
std::string longReply()
{
    const std::string sentence = "The team agreed to **move the launch** to *next Thursday* after `review` of the "
                                 "[plan](https://example.com/plan), and Ana will check the numbers, then write back. ";
    std::string reply;
    int section = 0;
    const auto words = [&] {
        return static_cast<int>(
            std::count(reply.begin(), reply.end(), ' ') + std::count(reply.begin(), reply.end(), '\n'));
    };
    while (words() < 2900) {
        ++section;
        reply += "## Section " + std::to_string(section) + "\n\n";
        for (int paragraph = 0; paragraph < 2; ++paragraph) {
            for (int index = 0; index < 4; ++index)
                reply += sentence;
            reply += "\n\n";
        }
        reply += "- first point with **weight**\n- second point\n- third point, *briefly*\n\n";
        reply += "1. open the file\n2. read the summary\n3. reply to Rui\n\n";
        reply += "> Keep the scope small and ship.\n\n";
        reply += "```\nlet total = items.reduce(0, +)\nprint(total)\n```\n\n";
        reply += "---\n\n";
        reply += "| Owner | Task | Due |\n|---|---|---|\n| Ana | Numbers | Mon |\n| Rui | Notes | Tue |\n\n";
    }
    reply += "```note\n# Launch follow-up\n\n- confirm the date\n- tell the team\n```\n\n";
    reply += "```email\n{\"to\":[\"me\"],\"subject\":\"Launch\",\"body\":\"Moved to "
             "Thursday.\",\"provenance\":{}}\n```\n\n";
    reply += "That is all for now.";
    return reply;
}

struct Tick {
    double work = 0; // microseconds
    double floor = 0;
    double ownParse = 0;
};

// md4c's callbacks only count what they are handed, so the parse is not optimised away.
int countBlock(MD_BLOCKTYPE, void*, void* counter)
{
    ++*static_cast<long*>(counter);
    return 0;
}

int countSpan(MD_SPANTYPE, void*, void* counter)
{
    ++*static_cast<long*>(counter);
    return 0;
}

int countText(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE size, void* counter)
{
    *static_cast<long*>(counter) += size;
    return 0;
}

long md4cWalk(std::string_view text)
{
    MD_PARSER parser {};
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_PERMISSIVEAUTOLINKS;
    parser.enter_block = countBlock;
    parser.leave_block = countBlock;
    parser.enter_span = countSpan;
    parser.leave_span = countSpan;
    parser.text = countText;
    long counter = 0;
    md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &counter);
    return counter;
}

int bareLayout(const QString& text)
{
    QTextLayout layout(text);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(480);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

void BM_RevealAt60Hz(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "ReplyRevealBench";
    static char* argv[] = { name, nullptr };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);

    const std::string reply = longReply();
    static const double firstText = [&] {
        const auto started = Clock::now();
        benchmark::DoNotOptimize(bareLayout(QString::fromStdString(reply.substr(0, reply.find('\n')))));
        return std::chrono::duration<double, std::micro>(Clock::now() - started).count();
    }();
    static const double paneFaces = [] {
        const auto started = Clock::now();
        CorvelleUI::ZibboStyledText::loadFaces(CorvelleUI::ZibboStyledText::replyLooks());
        return std::chrono::duration<double, std::micro>(Clock::now() - started).count();
    }();
    const auto schedule = ZibboCore::ZibboTypewriter::steps(reply);
    const double duration = ZibboCore::ZibboTypewriter::duration(schedule);
    std::vector<Tick> ticks;
    for (auto _ : state) {
        ticks.clear();
        CorvelleUI::ZibboMarkdownBlockModel model;
        model.setMessageId("m1");
        CorvelleUI::ZibboStyledText lastBlock;
        lastBlock.setWidth(480);
        for (int tick = 0; tick * frameSeconds <= duration + frameSeconds; ++tick) {
            const double t = tick * frameSeconds;
            const auto started = Clock::now();
            const auto frame = ZibboCore::ZibboTypewriter::frame(schedule, t);
            const std::string_view prefix = ZibboCore::ZibboTypewriter::revealedText(reply, schedule, frame.revealed);
            model.setText(QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size())));
            model.setWordAlphas(QList<qreal>(frame.wordAlphas.begin(), frame.wordAlphas.end()));
            model.setBlockAlpha(frame.blockAlpha.value_or(-1));
            if (model.rowCount() > 0) {
                const QModelIndex last = model.index(model.rowCount() - 1);
                lastBlock.setText(model.data(last, CorvelleUI::ZibboMarkdownBlockModel::TextRole).toString());
                lastBlock.setWordAlphaList(
                    model.data(last, CorvelleUI::ZibboMarkdownBlockModel::TailAlphasRole).toList());
                // The frame's polish lays the block out; asking for its lines does the same here.
                benchmark::DoNotOptimize(lastBlock.lineCount());
            }
            const auto worked = Clock::now();
            // The floor lays out the same text the styled block got, taken before the clock starts.
            const QString lastText = model.rowCount() > 0
                ? model.data(model.index(model.rowCount() - 1), CorvelleUI::ZibboMarkdownBlockModel::TextRole)
                      .toString()
                : QString();
            const auto floorStarted = Clock::now();
            benchmark::DoNotOptimize(md4cWalk(prefix));
            benchmark::DoNotOptimize(bareLayout(lastText));
            const auto floored = Clock::now();
            const auto blocks = ZibboCore::ZibboMarkdown::parse(prefix);
            benchmark::DoNotOptimize(blocks.data());
            const auto parsed = Clock::now();
            ticks.push_back({ std::chrono::duration<double, std::micro>(worked - started).count(),
                std::chrono::duration<double, std::micro>(floored - floorStarted).count(),
                std::chrono::duration<double, std::micro>(parsed - floored).count() });
        }
        benchmark::DoNotOptimize(lastBlock.lineCount());
    }
    double work = 0;
    double floor = 0;
    double worst = 0;
    double worstFloor = 0;
    double ownParse = 0;
    for (const Tick& tick : ticks) {
        work += tick.work;
        floor += tick.floor;
        ownParse += tick.ownParse;
        worst = std::max(worst, tick.work);
        worstFloor = std::max(worstFloor, tick.floor);
    }
    const auto count = static_cast<double>(ticks.size());
    state.counters["words"] = static_cast<double>(Support::Text::splitOnWhitespace(reply).size());
    state.counters["ticks"] = count;
    state.counters["first_text_layout_us"] = firstText;
    state.counters["pane_faces_us"] = paneFaces;
    state.counters["tick_avg_us"] = work / count;
    state.counters["tick_worst_us"] = worst;
    state.counters["floor_md4c_layout_avg_us"] = floor / count;
    state.counters["floor_md4c_layout_worst_us"] = worstFloor;
    state.counters["own_parse_avg_us"] = ownParse / count;
    state.counters["avg_pct_of_frame"] = work / count / (frameSeconds * 1e6) * 100;
    state.counters["worst_pct_of_frame"] = worst / (frameSeconds * 1e6) * 100;
    state.counters["floor_worst_pct_of_frame"] = worstFloor / (frameSeconds * 1e6) * 100;
    state.counters["avg_over_floor"] = work / floor;
}
BENCHMARK(BM_RevealAt60Hz)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}
