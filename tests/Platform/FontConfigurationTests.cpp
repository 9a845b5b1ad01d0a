#include "Platform/FontConfiguration.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The files fontconfig lists for `family`, as the toolkit's font database reads them.
std::vector<std::string> filesOf(const char* family)
{
    std::vector<std::string> files;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int index = 0; index < set->nfont; ++index) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[index], FC_FILE, 0, &file) == FcResultMatch)
                files.emplace_back(reinterpret_cast<const char*>(file));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return files;
}

// fontconfig keeps what its initialisation read until it is finished; the suite finishes it, so
// that the leak check sees only what the code under test lost.
class FontConfiguration : public testing::Test {
protected:
    static void TearDownTestSuite() { FcFini(); }
};

} // namespace

// The program reads the font configuration on a worker before its application object exists:
// fontconfig answers, from any thread and more than once.
TEST_F(FontConfiguration, IsReadThroughTheFontconfigThatQtGuiLoadedFromAnyThread)
{
    bool readOnWorker = false;
    std::thread worker([&readOnWorker] { readOnWorker = Platform::readFontConfiguration(); });
    worker.join();
    EXPECT_TRUE(readOnWorker);
    EXPECT_TRUE(Platform::readFontConfiguration());
}

// The symbol font is installed as TrueType, WOFF and WOFF2 files of one face; once the
// configuration is read, the face is listed through its TrueType file alone.
TEST_F(FontConfiguration, ListsAFaceInstalledAlsoAsWebFontsThroughItsPlainFileOnly)
{
    ASSERT_TRUE(Platform::readFontConfiguration());
    const auto files = filesOf("Material Icons");
    ASSERT_EQ(files.size(), 1U) << "the symbol font (fonts-material-design-icons-iconfont) is not installed once";
    EXPECT_EQ(files.front().substr(files.front().size() - 4), ".ttf");
}

TEST_F(FontConfiguration, NamesTheWebFontsOfFacesThatAPlainFileAlsoHolds)
{
    struct Case {
        const char* what;
        std::vector<Platform::FontFace> faces;
        std::vector<std::string> redundant;
    };
    const std::vector<Case> cases {
        { "both web forms beside the TrueType file",
            { { "Icons", "Regular", "/f/Icons.woff2" }, { "Icons", "Regular", "/f/Icons.ttf" },
                { "Icons", "Regular", "/f/Icons.woff" } },
            { "/f/Icons.woff2", "/f/Icons.woff" } },
        { "an OpenType twin, the extension in capitals", { { "A", "Bold", "/f/A.WOFF2" }, { "A", "Bold", "/f/A.otf" } },
            { "/f/A.WOFF2" } },
        { "a web font alone is kept", { { "Web", "Regular", "/f/Web.woff2" } }, {} },
        { "another style is another face",
            { { "B", "Regular", "/f/B.ttf" }, { "B", "Bold", "/f/B-Bold.woff2" } }, {} },
        { "another family is another face", { { "C", "Regular", "/f/C.ttf" }, { "D", "Regular", "/f/D.woff" } },
            {} },
        { "two web files of one face keep each other", { { "E", "Regular", "/f/E.woff" }, { "E", "Regular", "/f/E.woff2" } },
            {} },
        { "a name with a wildcard is never named",
            { { "F", "Regular", "/f/F*.woff2" }, { "F", "Regular", "/f/F.ttf" } }, {} },
        { "the same file listed twice is named once",
            { { "G", "Regular", "/f/G.woff2" }, { "G", "Regular", "/f/G.woff2" }, { "G", "Regular", "/f/G.ttf" } },
            { "/f/G.woff2" } },
        { "a file without an extension is plain", { { "H", "Regular", "/f/H" }, { "H", "Regular", "/f/H.woff" } },
            { "/f/H.woff" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::redundantWebFonts(c.faces), c.redundant) << c.what;
}
