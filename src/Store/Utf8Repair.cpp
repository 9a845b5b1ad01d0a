#include "Store/Utf8Repair.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <unicode/utf8.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Store {

namespace {

// The bytes of `data` from `offset` that are ASCII, up to the first that is not (or up to
// `length`). Reads a word at a time: sixteen bytes a step through a run, then the position of
// the first high bit of the word that holds it.
std::int32_t asciiRunEnd(const std::uint8_t* data, std::int32_t offset, std::int32_t length)
{
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    const auto load = [data](std::int32_t at) {
        std::uint64_t word;
        std::memcpy(&word, data + at, sizeof word);
        return word;
    };
    while (length - offset >= 16 && ((load(offset) | load(offset + 8)) & highBits) == 0)
        offset += 16;
    while (length - offset >= 8) {
        const std::uint64_t high = load(offset) & highBits;
        if (high != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return offset + std::countr_zero(high) / 8;
            else
                return offset + std::countl_zero(high) / 8;
        }
        offset += 8;
    }
    while (offset < length && data[offset] < 0x80)
        ++offset;
    return offset;
}

// Length of the longest well-formed UTF-8 prefix of `bytes` (the forms of the Unicode
// standard's table of well-formed byte sequences, as ICU accepts them): the whole check where
// the processor has no AVX2, and where an ill-formed text first goes wrong on every processor.
// Runs of ASCII are skipped a word at a time and the multi-byte forms are checked by range,
// without decoding code points; a run of multi-byte characters ("ção") is read without going
// back to the ASCII scan between them.
std::int32_t wellFormedPrefix(const std::uint8_t* data, std::int32_t length)
{
    const auto isTrail = [](std::uint8_t byte) { return (byte & 0xC0) == 0x80; };
    std::int32_t offset = 0;
    while (true) {
        offset = asciiRunEnd(data, offset, length);
        if (offset == length)
            return length;
        while (offset < length && data[offset] >= 0x80) {
            const std::uint8_t lead = data[offset];
            const std::int32_t left = length - offset;
            if (lead >= 0xC2 && lead <= 0xDF) {
                if (left < 2 || !isTrail(data[offset + 1]))
                    return offset;
                offset += 2;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                if (left < 3)
                    return offset;
                const std::uint8_t second = data[offset + 1];
                const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
                const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
                if (second < low || second > high || !isTrail(data[offset + 2]))
                    return offset;
                offset += 3;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                if (left < 4)
                    return offset;
                const std::uint8_t second = data[offset + 1];
                const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
                const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
                if (second < low || second > high || !isTrail(data[offset + 2]) || !isTrail(data[offset + 3]))
                    return offset;
                offset += 4;
            } else {
                return offset;
            }
        }
    }
}

#if defined(__x86_64__)

// The vector check, after the lookup method of Keiser and Lemire ("Validating UTF-8 in less
// than one instruction per byte", 2021): every ill-formed pair of a byte and the one before it
// is found by three table look-ups by nibble (the first byte's high and low nibbles, the second
// byte's high nibble), whose common bits name the error; a continuation byte where the byte two
// or three before opens a three- or four-byte form is expected rather than an error.
namespace lookup {

constexpr char tooShort = 1 << 0; // a lead not followed by a continuation
constexpr char tooLong = 1 << 1; // a continuation after ASCII
constexpr char overlong3 = 1 << 2; // E0 followed by 80...9F
constexpr char tooLarge = 1 << 3; // F4 followed by 90...BF, or F5...FF
constexpr char surrogate = 1 << 4; // ED followed by A0...BF
constexpr char overlong2 = 1 << 5; // C0 or C1
constexpr char tooLarge1000 = 1 << 6; // F5...FF followed by 80...8F
constexpr char overlong4 = 1 << 6; // F0 followed by 80...8F
constexpr char twoContinuations = static_cast<char>(1 << 7); // a continuation after a continuation
constexpr char carry = tooShort | tooLong | twoContinuations; // errors the low nibble does not decide

__attribute__((target("avx2"))) inline __m256i twice(const char (&table)[16])
{
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table));
    return _mm256_broadcastsi128_si256(half);
}

// The bytes of `input` shifted one, two or three places later, the first places taken from
// the end of `previous`.
template <int places> __attribute__((target("avx2"))) inline __m256i earlier(__m256i input, __m256i previous)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - places);
}

constexpr char firstHighTable[16] = {
    tooLong, tooLong, tooLong, tooLong, tooLong, tooLong, tooLong, tooLong, // 0___
    twoContinuations, twoContinuations, twoContinuations, twoContinuations, // 10__
    tooShort | overlong2, // 1100
    tooShort, // 1101
    tooShort | overlong3 | surrogate, // 1110
    tooShort | tooLarge | tooLarge1000 | overlong4, // 1111
};
constexpr char firstLowTable[16] = {
    carry | overlong3 | overlong2 | overlong4, // ____0000
    carry | overlong2, // ____0001
    carry, // ____0010
    carry, // ____0011
    carry | tooLarge, // ____0100
    carry | tooLarge | tooLarge1000, // ____0101 to ____1100
    carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000,
    carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000,
    carry | tooLarge | tooLarge1000,
    carry | tooLarge | tooLarge1000 | surrogate, // ____1101
    carry | tooLarge | tooLarge1000, // ____1110
    carry | tooLarge | tooLarge1000, // ____1111
};
constexpr char secondHighTable[16] = {
    tooShort, tooShort, tooShort, tooShort, tooShort, tooShort, tooShort, tooShort, // 0___
    tooLong | overlong2 | twoContinuations | overlong3 | tooLarge1000 | overlong4, // 1000
    tooLong | overlong2 | twoContinuations | overlong3 | tooLarge, // 1001
    tooLong | overlong2 | twoContinuations | surrogate | tooLarge, // 1010
    tooLong | overlong2 | twoContinuations | surrogate | tooLarge, // 1011
    tooShort, tooShort, tooShort, tooShort, // 11__
};

// The state carried from one block of 32 bytes to the next.
struct Carried {
    __m256i previous;
    bool previousIsAscii = true;
};

// Whether one block holds no error, given the block before it. A block of ASCII after one of
// ASCII cannot; after any other it still shows a form the previous block left open.
__attribute__((target("avx2"))) inline bool blockIsWellFormed(__m256i input, Carried& carried)
{
    const bool ascii = _mm256_movemask_epi8(input) == 0;
    if (ascii && carried.previousIsAscii) {
        carried.previous = input;
        return true;
    }
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i before = earlier<1>(input, carried.previous);
    const __m256i errors = _mm256_and_si256(
        _mm256_and_si256(
            _mm256_shuffle_epi8(twice(firstHighTable), _mm256_and_si256(_mm256_srli_epi16(before, 4), nibble)),
            _mm256_shuffle_epi8(twice(firstLowTable), _mm256_and_si256(before, nibble))),
        _mm256_shuffle_epi8(twice(secondHighTable), _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble)));
    // A byte two places after a lead of E0 and over, or three after one of F0 and over, comes
    // out at 80 and over here.
    const __m256i third = _mm256_subs_epu8(earlier<2>(input, carried.previous), _mm256_set1_epi8(0xE0 - 0x80));
    const __m256i fourth = _mm256_subs_epu8(earlier<3>(input, carried.previous), _mm256_set1_epi8(0xF0 - 0x80));
    const __m256i expectedContinuations
        = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    const __m256i left = _mm256_xor_si256(errors, expectedContinuations);
    carried.previous = input;
    carried.previousIsAscii = ascii;
    return _mm256_testz_si256(left, left) != 0;
}

__attribute__((target("avx2"))) bool isWellFormed(const std::uint8_t* data, std::size_t length)
{
    Carried carried { _mm256_setzero_si256() };
    std::size_t offset = 0;
    for (; length - offset >= 32; offset += 32) {
        if (!blockIsWellFormed(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + offset)), carried))
            return false;
    }
    // The rest padded with NULs, which end any form still open as too short; a text of whole
    // blocks gets a block of NULs for the same reason.
    alignas(32) std::uint8_t rest[32] = {};
    if (length > offset)
        std::memcpy(rest, data + offset, length - offset);
    return blockIsWellFormed(_mm256_load_si256(reinterpret_cast<const __m256i*>(rest)), carried);
}

} // namespace lookup

#endif

} // namespace

bool isWellFormedUtf8(std::string_view bytes)
{
#if defined(__x86_64__)
    static const bool vectors = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (vectors)
        return lookup::isWellFormed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
#endif
    return detail::isWellFormedUtf8WithoutVectors(bytes);
}

namespace detail {

bool isWellFormedUtf8WithoutVectors(std::string_view bytes)
{
    const auto length = static_cast<std::int32_t>(bytes.size());
    return wellFormedPrefix(reinterpret_cast<const std::uint8_t*>(bytes.data()), length) == length;
}

} // namespace detail

std::string repairedUtf8(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    if (isWellFormedUtf8(bytes))
        return std::string(bytes);
    std::int32_t offset = wellFormedPrefix(data, length);

    std::string repaired;
    repaired.reserve(bytes.size() + 8);
    repaired.append(bytes.substr(0, static_cast<std::size_t>(offset)));
    while (offset < length) {
        const std::int32_t start = offset;
        UChar32 c;
        U8_NEXT(data, offset, length, c);
        if (c < 0)
            repaired += "\xEF\xBF\xBD";
        else
            repaired.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    }
    return repaired;
}

} // namespace Store
