#include "CorvelleUI/Library/NoteTitle.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using CorvelleUI::NoteTitle::make;

TEST(NoteTitle, TakesTheFirstLineWithCharactersTrimmedOfSpacesAndCutAfterFortyCharacters)
{
    const std::string forty(40, 'a');
    const std::string thirtyNine(39, 'b');
    struct Case {
        std::string text;
        std::string title;
    };
    const std::vector<Case> cases {
        { "", "Untitled note" },
        { " \t  \t", "Untitled note" },
        { "\n\n\n", "Untitled note" },
        { "\u00a0\u3000\n \n", "Untitled note" },
        { "\n  \n\t\nthird line\nfourth", "third line" },
        { "  two  words\t ", "two  words" },
        { forty, forty },
        { forty + "z", forty + "…" },
        // The cut is not trimmed again.
        { thirtyNine + " tail", thirtyNine + " …" },
        { "abc\n" + std::string(200, 'x'), "abc" },
        // Characters as a reader sees them: an accented letter and an emoji with its skin tone
        // count as one each.
        { std::string(39, 'c') + "e\u0301" + "\U0001F44D\U0001F3FD", std::string(39, 'c') + "e\u0301…" },
        { std::string(38, 'c') + "e\u0301" + "\U0001F44D\U0001F3FD",
            std::string(38, 'c') + "e\u0301\U0001F44D\U0001F3FD" },
        // A line break other than a line feed is not a space, and markup stays as typed.
        { "<b>bold</b> & \"quoted\"", "<b>bold</b> & \"quoted\"" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make(c.text), c.title) << "text: " << c.text;
    }
}
