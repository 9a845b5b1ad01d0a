#include "CallPipeline/LiveCallSession.h"

#include <stdexcept>

namespace CallPipeline {

LiveCallSession::LiveCallSession(const TranscriberFactory& makeTranscriber,
    std::shared_ptr<Support::MainQueue> mainQueue, std::shared_ptr<Support::Executor> executor)
    : mainQueue_(std::move(mainQueue))
    , executor_(std::move(executor))
    , transcript_(std::make_shared<LiveTranscript>())
    , you_(makeTranscriber())
    , them_(makeTranscriber())
{
    if (!you_ || !them_)
        throw std::invalid_argument("LiveCallSession: the transcriber factory gave no transcriber");
    micSink_ = [you = you_](const std::vector<std::uint8_t>& pcm16) { you->feed(pcm16); };
    themSink_ = [them = them_](const std::vector<std::uint8_t>& pcm16) { them->feed(pcm16); };
    wire(*you_, CallSpeaker::you);
    wire(*them_, CallSpeaker::them);
}

void LiveCallSession::wire(VoiceClient::LiveCallTranscribing& transcriber, CallSpeaker speaker)
{
    transcriber.setOnFinalTokens(
        [mainQueue = mainQueue_, transcript = transcript_, speaker](const std::vector<VoiceClient::CallToken>& tokens) {
            mainQueue->post([transcript, speaker, tokens] { transcript->appendFinal(tokens, speaker); });
        });
    transcriber.setOnInterim([mainQueue = mainQueue_, transcript = transcript_, speaker](const std::string& text) {
        mainQueue->post([transcript, speaker, text] { transcript->setInterim(text, speaker); });
    });
}

void LiveCallSession::start(const std::optional<std::string>& languageHint, int sampleRate)
{
    you_->start(languageHint, sampleRate);
    them_->start(languageHint, sampleRate);
}

void LiveCallSession::finish(std::function<void()> then)
{
    auto youDone = executor_->spawn([you = you_](std::stop_token) { you->finish(); });
    auto themDone = executor_->spawn([them = them_](std::stop_token) { them->finish(); });
    youDone.wait();
    themDone.wait();
    if (then)
        mainQueue_->post(std::move(then));
}

void LiveCallSession::stop()
{
    you_->stop();
    them_->stop();
}

} // namespace CallPipeline
