/*
 * Checks the table of faces from four sides: against the fonts set on the controls of both forms,
 * against the faces expected to be made up, against the style sheet and file list that CMake
 * derives from the same table, and against the files installed on this machine. The tests share no
 * state and may run in any order. Only the last depends on installed packages, and it skips where
 * they are absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "recorder.h"
#include "view/faces.h"

namespace {

// The kind decides which cast is valid, and the result points into the control itself, so it lives
// no longer than the form. Null means a control of another kind, which callers must pass over.
const host::Font* fontOf(const host::Control& c) {
    if (c.kind() == host::Kind::Label) return &static_cast<const host::Label&>(c).Font;
    if (c.kind() == host::Kind::CommandButton)
        return &static_cast<const host::CommandButton&>(c).Font;
    return nullptr;
}

TEST(Faces, EveryFontTheFormsUseHasItsFaceAsAsked) {
    tests::Forms f;
    int fonts = 0;
    for (const host::Form* form :
         {static_cast<host::Form*>(&f.board), static_cast<host::Form*>(&f.splash)}) {
        for (const host::Control* c : form->controls()) {
            const host::Font* font = fontOf(*c);
            if (!font) continue;
            ++fonts;
            const view::Face* face = view::faceNamed(font->family);
            // Stops the test here on a missing face, since the next lines dereference it.
            ASSERT_NE(face, nullptr) << c->name() << ": " << font->family;
            EXPECT_EQ(face->bold, font->bold) << font->family;
            EXPECT_EQ(face->italic, font->italic) << font->family;
            EXPECT_NE(face->fallbacks[0], nullptr) << font->family;
        }
    }
    // Keeps the loop from passing without looking at anything; a label or button added to either
    // form changes this count.
    EXPECT_EQ(fonts, 12);
}

// What the file lacks is made up: the page thickens or slants these, as
// FreeType does on the desktop; the sketch face's own bold would wash out.
TEST(Faces, OnlyTheFacesWhoseFileLacksTheirBoldOrSlantAreMadeUp) {
    std::set<std::string> emboldened, slanted;
    for (const view::Face& face : view::faces()) {
        if (face.emboldened()) emboldened.insert(face.name);
        if (face.slanted()) slanted.insert(face.name);
    }
    EXPECT_EQ(emboldened, (std::set<std::string>{"Bambi Bold", "Blackadder ITC"}));
    EXPECT_EQ(slanted, (std::set<std::string>{"AtlandSketches BB"}));
}

// The page's build reads the table with CMake (src/view/faces.cmake): it
// reads what C++ reads.
TEST(Faces, ThePagesRulesAndFilesAreTheTablesAsCMakeReadsIt) {
    std::ifstream css(TAMBOREL_FACES_CSS);
    ASSERT_TRUE(css) << TAMBOREL_FACES_CSS;
    std::stringstream text;
    text << css.rdbuf();
    EXPECT_EQ(text.str(), view::fontFaceRules("fonts/"));
    // One rule spelled out, so that a mistake shared by both sides of the comparison above still
    // shows.
    EXPECT_NE(text.str().find("@font-face { font-family: \"Blackadder ITC\"; font-style: italic; "
                              "font-weight: 700; src: url(fonts/Z003-MediumItalic.otf); }\n"),
              std::string::npos);

    std::set<std::string> files;
    for (const view::Face& face : view::faces())
        files.insert(std::string("/usr/share/fonts/") + face.file);
    std::set<std::string> cmake;
    std::stringstream list(TAMBOREL_FACE_FILES);
    for (std::string f; std::getline(list, f, '|');) cmake.insert(f);
    // As sets, order does not matter and a file shared by several faces counts once.
    EXPECT_EQ(cmake, files);
}

TEST(Faces, EachFileIsWhereItsPackagePutsIt) {
    std::string missing;
    for (const view::Face& face : view::faces()) {
        const std::filesystem::path file = std::filesystem::path("/usr/share/fonts") / face.file;
        if (!std::filesystem::exists(file)) missing += " " + file.string();
        const std::filesystem::path package =
            std::filesystem::path("/usr/share/doc") / face.package / "copyright";
        if (!std::filesystem::exists(package)) missing += " " + package.string();
    }
    if (!missing.empty()) GTEST_SKIP() << "not installed (scripts/install-deps web):" << missing;
}

}  // namespace
