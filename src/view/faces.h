#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace view {

// One face the game names and the Debian font it is drawn in. The one table
// of them (faces.cpp) serves the desktop's resolution, the page's
// @font-face rules, and the page's list of font files and licences.
struct Face {
    const char* name;   // the game's: "Bambi Bold"
    bool bold, italic;  // as the game asks for it
    // Under /usr/share/fonts/: "truetype/cabinsketch/CabinSketch-Regular.ttf".
    const char* file;
    const char* package;  // the Debian package of the file and its licence
    int fileWeight;       // 400 or 700
    bool fileItalic;
    // The installed families tried after the name itself, nearest first: the
    // first is the file's own; the last is on every install.
    std::array<const char*, 3> fallbacks;

    // What the file lacks of what the game asks for is made up: emboldened
    // (by about a 24th of the size, as FreeType does) or slanted.
    bool emboldened() const { return bold && fileWeight < 700; }
    bool slanted() const { return italic && !fileItalic; }
};

// Every face, the game's in the order they are named, then the faces that
// every install has, which the fallbacks end on.
std::span<const Face> faces();
// The face the game names `name`, or null for a name it does not use.
const Face* faceNamed(std::string_view name);
// Where a face nobody named is drawn: every install has it.
inline constexpr const char* kLastResortFamily = "DejaVu Sans";

// The page's @font-face rules, one a face of the table, each file under
// `folder` ("fonts/"): the game's name as the family, weight 700 where the
// game asks bold (an emboldened face is thickened by the page itself, as
// emboldened() says), italic only where the file is, so the browser slants
// the rest.
std::string fontFaceRules(std::string_view folder);

}  // namespace view
