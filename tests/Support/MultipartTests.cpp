#include <Support/Multipart.h>

#include <gtest/gtest.h>

#include <stdexcept>

using Support::Multipart;

TEST(Multipart, WritesFieldsThenFilesWithTheClosingDelimiter)
{
    Multipart body("B0UND");
    body.addField("model", "gpt-4o-mini-transcribe");
    body.addField("language", "");
    const std::string wav("RIFF\0\x01\xff\r\n", 9);
    body.addFile("file", "file.wav", "audio/wav", wav);

    const std::string expected = "--B0UND\r\n"
                                 "Content-Disposition: form-data; name=\"model\"\r\n\r\n"
                                 "gpt-4o-mini-transcribe\r\n"
                                 "--B0UND\r\n"
                                 "Content-Disposition: form-data; name=\"language\"\r\n\r\n"
                                 "\r\n"
                                 "--B0UND\r\n"
                                 "Content-Disposition: form-data; name=\"file\"; filename=\"file.wav\"\r\n"
                                 "Content-Type: audio/wav\r\n\r\n"
        + wav + "\r\n--B0UND--\r\n";
    EXPECT_EQ(body.body(), expected);
    EXPECT_EQ(body.contentType(), "multipart/form-data; boundary=B0UND");
}

TEST(Multipart, MovingTheBodyOutGivesTheSameBytesAsCopyingIt)
{
    Multipart form("B0UND");
    form.addField("model", "gpt-4o-transcribe");
    form.addFile("file", "file.wav", "audio/wav", std::string(70000, '\0') + "\r\n--B0UND");
    const std::string copied = form.body();

    const std::string moved = std::move(form).body();

    EXPECT_EQ(moved, copied);
    EXPECT_TRUE(moved.ends_with("\r\n--B0UND\r\n--B0UND--\r\n"));
}

TEST(Multipart, AFileLeftWhereItLiesSitsBetweenAHeadAndATailThatMakeTheSameBody)
{
    const std::string wav = std::string("RIFF\0\r\n", 7) + "\r\n--B0UND";
    Multipart whole("B0UND");
    Multipart around("B0UND");
    for (Multipart* form : { &whole, &around }) {
        form->addField("model", "gpt-4o-transcribe");
        form->addField("prompt", "voxlet.");
    }
    whole.addFile("fi\"le", "file.wav", "audio/wav", wav);

    const auto [head, tail] = std::move(around).bodyEndingWithFile("fi\"le", "file.wav", "audio/wav");

    EXPECT_EQ(head + wav + tail, std::move(whole).body());
    EXPECT_TRUE(head.ends_with("Content-Type: audio/wav\r\n\r\n"));
    EXPECT_EQ(tail, "\r\n--B0UND--\r\n");
    EXPECT_THROW(Multipart("b").bodyEndingWithFile("file", "f", "audio/wav\r\nX-Evil: 1"), std::invalid_argument);
}

TEST(Multipart, DrawsARandomBoundaryNamedForTheProduct)
{
    const Multipart first;
    const Multipart second;
    ASSERT_EQ(first.boundary().size(), 45U);
    EXPECT_TRUE(first.boundary().starts_with("corvelle-"));
    EXPECT_EQ(first.boundary().find_first_of("abcdef", 9), std::string::npos) << "upper-case identifier";
    EXPECT_NE(first.boundary(), second.boundary());
    EXPECT_EQ(first.body(), "--" + first.boundary() + "--\r\n");
}

TEST(Multipart, NamesCannotBreakOutOfTheirQuotesOrLines)
{
    Multipart body("b");
    body.addFile("fi\"le", "a\r\nContent-Type: text/html\".wav", "audio/wav", "x");
    EXPECT_NE(body.body().find("name=\"fi%22le\"; filename=\"a%0D%0AContent-Type: text/html%22.wav\"\r\n"),
        std::string::npos);
    EXPECT_THROW(body.addFile("file", "f", "audio/wav\r\nX-Evil: 1", "x"), std::invalid_argument);
    EXPECT_THROW(Multipart(""), std::invalid_argument);
    EXPECT_THROW(Multipart("with space"), std::invalid_argument);
}
