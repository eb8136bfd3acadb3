#include "faces.h"

#include <iterator>

namespace view {

namespace {

// The closest Debian face to each name, one row a line: src/view/faces.cmake
// reads the same rows for the page's list of font files, so a row keeps this
// shape. Bambi Bold is the regular sketch face emboldened: its own bold's
// hatching washes out in red on the light-blue board; CabinSketch is that
// true bold.
// clang-format off
constexpr Face kFaces[] = {
    {"MS Sans Serif", true, false, "truetype/liberation2/LiberationSans-Bold.ttf", "fonts-liberation2", 700, false, {"Liberation Sans", "DejaVu Sans"}},
    {"Arial", true, false, "truetype/liberation2/LiberationSans-Bold.ttf", "fonts-liberation2", 700, false, {"Liberation Sans", "DejaVu Sans"}},
    {"OCR A Extended", false, false, "truetype/ocr-a/OCRA.ttf", "fonts-ocr-a", 400, false, {"OCRA", "OCR A", "DejaVu Sans Mono"}},
    {"Bambi Bold", true, false, "truetype/cabinsketch/CabinSketch-Regular.ttf", "fonts-cabinsketch", 400, false, {"Cabin Sketch", "DejaVu Sans"}},
    {"AtlandSketches BB", false, true, "truetype/cabinsketch/CabinSketch-Regular.ttf", "fonts-cabinsketch", 400, false, {"Cabin Sketch", "DejaVu Sans"}},
    {"Blade 2", false, true, "opentype/urw-base35/Z003-MediumItalic.otf", "fonts-urw-base35", 400, true, {"Z003", "URW Chancery L", "DejaVu Serif"}},
    {"Blackadder ITC", true, true, "opentype/urw-base35/Z003-MediumItalic.otf", "fonts-urw-base35", 400, true, {"Z003", "URW Chancery L", "DejaVu Serif"}},
    {"Baskerville Old Face", true, false, "truetype/adf/BaskervaldADFStd-Bold.otf", "fonts-adf-baskervald", 700, false, {"Baskervald ADF Std", "C059", "DejaVu Serif"}},
    {"Bauhaus 93", false, false, "opentype/urw-base35/URWGothic-Book.otf", "fonts-urw-base35", 400, false, {"URW Gothic", "DejaVu Sans"}},
    {"Apocalypse Now", true, false, "truetype/cabinsketch/CabinSketch-Bold.ttf", "fonts-cabinsketch", 700, false, {"CabinSketch", "Cabin Sketch", "DejaVu Sans"}},
    {"DejaVu Sans", false, false, "truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core", 400, false, {"DejaVu Sans"}},
    {"DejaVu Sans", true, false, "truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core", 700, false, {"DejaVu Sans"}},
};
// clang-format on

}  // namespace

std::span<const Face> faces() {
    return kFaces;
}

const Face* faceNamed(std::string_view name) {
    for (const Face& f : kFaces)
        if (name == f.name) return &f;
    return nullptr;
}

std::string fontFaceRules(std::string_view folder) {
    std::string css;
    for (const Face& f : kFaces) {
        const std::string_view file(f.file);
        css += "@font-face { font-family: \"";
        css += f.name;
        css += "\";";
        if (f.fileItalic) css += " font-style: italic;";
        if (f.bold) css += " font-weight: 700;";
        css += " src: url(";
        css += folder;
        css += file.substr(file.rfind('/') + 1);
        css += "); }\n";
    }
    return css;
}

}  // namespace view
