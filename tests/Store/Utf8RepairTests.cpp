#include "Store/Utf8Repair.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unicode/utf8.h>

namespace {

TEST(StoreUtf8Repair, ReplacesEachIllFormedSequenceWhereverItStandsAndKeepsWellFormedText)
{
    // Positions around the word-sized ASCII runs and the 32-byte blocks matter: before, inside
    // and after one.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "", "" },
        { "plain ascii text, longer than eight bytes", "plain ascii text, longer than eight bytes" },
        { "reunião com a equipe — orçamento ☕ 📞", "reunião com a equipe — orçamento ☕ 📞" },
        { "\xFF", replacement },
        { "12345678\xFF", "12345678" + replacement },
        { "1234567\xFF"
          "9abcdefgh",
            "1234567" + replacement + "9abcdefgh" },
        { "café 12345678 \xC3", "café 12345678 " + replacement },
        { "abcdefghijkl\xED\xA0\x80xyz", "abcdefghijkl" + replacement + replacement + replacement + "xyz" },
        { "ok é\x80 then more ascii \xFE end", "ok é" + replacement + " then more ascii " + replacement + " end" },
        { std::string(31, 'a') + "\xC3", std::string(31, 'a') + replacement },
        { std::string(30, 'a') + "\xE2\x80", std::string(30, 'a') + replacement },
        { std::string(32, 'a') + "\xF0\x9F\x93", std::string(32, 'a') + replacement },
        { std::string(63, 'a') + "\xF0\x9F\x93\x9E", std::string(63, 'a') + "📞" },
        { "ãããããããããããããããã" + std::string("\xC3\xA3\x80"), "ããããããããããããããããã" + replacement },
        { std::string(40, 'a') + "\xF4\x90\x80\x80" + std::string(40, 'b'),
            std::string(40, 'a') + replacement + replacement + replacement + replacement + std::string(40, 'b') },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Store::repairedUtf8(c.bytes), c.expected) << c.bytes;
}

// The repair as ICU's own decoder gives it, one U8_NEXT at a time.
struct IcuReading {
    bool wellFormed = true;
    std::string repaired;
};

IcuReading readWithIcu(std::string_view bytes)
{
    IcuReading reading;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t offset = 0;
    while (offset < length) {
        const std::int32_t start = offset;
        UChar32 c;
        U8_NEXT(data, offset, length, c);
        if (c < 0) {
            reading.wellFormed = false;
            reading.repaired += "\xEF\xBF\xBD";
        } else {
            reading.repaired.append(
                bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
        }
    }
    return reading;
}

std::string hex(std::string_view bytes)
{
    std::string text;
    for (unsigned char byte : bytes)
        text += fmt::format("{:02X} ", byte);
    return text;
}

TEST(StoreUtf8Repair, AgreesWithIcuOnEveryShortSequenceAtEveryPlaceInABlock)
{
    // Every sequence of three (and of four) of the bytes where the well-formed ranges begin and
    // end, set after ASCII or after two-byte characters, at the start of a 32-byte block, across
    // the end of one and at the end of the text, then or followed by more text.
    const std::vector<std::uint8_t> edges { 0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
        0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF };
    const std::vector<std::uint8_t> fewerEdges { 0x41, 0x80, 0x8F, 0x90, 0xBF, 0xC2, 0xE0, 0xF0, 0xF4, 0xF5 };
    const auto before = [](std::vector<std::size_t> places) {
        std::vector<std::string> texts;
        for (std::size_t place : places) {
            texts.emplace_back(place, 'a');
            std::string accented;
            for (std::size_t i = 0; i + 2 <= place; i += 2)
                accented += "ã";
            accented.resize(place, 'a');
            texts.push_back(std::move(accented));
        }
        return texts;
    };
    const std::vector<std::string> afterNothingOrText { "", " and then some more text, read past the block" };
    int failures = 0;
    const auto check = [&](const std::string& sequence, const std::vector<std::string>& starts) {
        for (const auto& start : starts) {
            for (const auto& end : afterNothingOrText) {
                const std::string text = start + sequence + end;
                const IcuReading expected = readWithIcu(text);
                if (Store::isWellFormedUtf8(text) != expected.wellFormed
                    || Store::detail::isWellFormedUtf8WithoutVectors(text) != expected.wellFormed
                    || Store::repairedUtf8(text) != expected.repaired) {
                    ADD_FAILURE() << "differs from ICU on " << hex(text);
                    if (++failures == 10)
                        return false;
                }
            }
        }
        return true;
    };
    const auto threeBytesAt = before({ 1, 29, 30, 31 });
    for (std::uint8_t first : edges)
        for (std::uint8_t second : edges)
            for (std::uint8_t third : edges)
                if (!check({ static_cast<char>(first), static_cast<char>(second), static_cast<char>(third) },
                        threeBytesAt))
                    return;
    const auto fourBytesAt = before({ 28, 30 });
    for (std::uint8_t first : fewerEdges)
        for (std::uint8_t second : fewerEdges)
            for (std::uint8_t third : fewerEdges)
                for (std::uint8_t fourth : fewerEdges)
                    if (!check({ static_cast<char>(first), static_cast<char>(second), static_cast<char>(third),
                                   static_cast<char>(fourth) },
                            fourBytesAt))
                        return;
}

} // namespace
