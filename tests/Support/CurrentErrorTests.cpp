#include "Support/CurrentError.h"

#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

// What `currentError` says inside the catch of what `fail` throws.
std::string causeOf(const std::function<void()>& fail)
{
    try {
        fail();
    } catch (...) {
        return Support::currentError();
    }
    return "nothing thrown";
}

} // namespace

TEST(CurrentError, NamesTheCauseBeingHandledAndOnlyThat)
{
    const struct {
        const char* name;
        std::function<void()> fail;
        std::string expected;
    } cases[] = {
        { "a std::exception", [] { throw std::runtime_error("disk I/O error"); }, "disk I/O error" },
        { "a derived logic error", [] { throw std::invalid_argument("no such table"); }, "no such table" },
        { "not an exception", [] { throw 7; }, "unknown error" },
    };
    for (const auto& one : cases) {
        EXPECT_EQ(causeOf(one.fail), one.expected) << one.name;
    }
    EXPECT_EQ(Support::currentError(), "unknown error") << "outside any catch";
}
