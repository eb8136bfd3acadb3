#include "fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "text.h"

namespace host::qt {

namespace {
// Closest Debian faces to each name the game asks for; the last entry of each
// list is a face that every install has.
const std::map<std::string, QStringList>& fallbacks() {
    static const std::map<std::string, QStringList> lists = {
        {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
        {"Arial", {"Liberation Sans", "DejaVu Sans"}},
        {"OCR A Extended", {"OCRA", "OCR A", "DejaVu Sans Mono"}},
        // The regular sketch face, emboldened: its own bold's hatching washes
        // out in red on the light-blue board.
        {"Bambi Bold", {"Cabin Sketch", "DejaVu Sans"}},
        {"AtlandSketches BB", {"Cabin Sketch", "DejaVu Sans"}},
        {"Blade 2", {"Z003", "URW Chancery L", "DejaVu Serif"}},
        {"Blackadder ITC", {"Z003", "URW Chancery L", "DejaVu Serif"}},
        {"Baskerville Old Face", {"Baskervald ADF Std", "C059", "DejaVu Serif"}},
        {"Bauhaus 93", {"URW Gothic", "DejaVu Sans"}},
        // "CabinSketch" is the sketch face's true bold.
        {"Apocalypse Now", {"CabinSketch", "Cabin Sketch", "DejaVu Sans"}},
    };
    return lists;
}
// The installed families, read once: each hasFamily() call would ask
// fontconfig to resolve aliases again, which dominates start-up.
bool installed(const QString& family) {
    static const QSet<QString> families = [] {
        QSet<QString> set;
        for (QString f : QFontDatabase::families()) {
            const qsizetype foundry = f.indexOf(QLatin1String(" ["));  // "Z003 [urw]"
            if (foundry > 0) f.truncate(foundry);
            set.insert(f.toCaseFolded());
        }
        return set;
    }();
    return families.contains(family.toCaseFolded());
}

// The family that resolveFont picks for a name.
QString resolvedFamily(const std::string& family) {
    QString name = fromUtf8(family);
    if (installed(name)) return name;
    const auto it = fallbacks().find(family);
    if (it != fallbacks().end()) {
        for (const QString& candidate : it->second)
            if (installed(candidate)) return candidate;
    }
    return QStringLiteral("DejaVu Sans");
}
}  // namespace

void preferOpenTypeCopies() {
    // Qt emboldens a face only from a file with an OpenType weight, and takes
    // fonts-urw-base35's Type 1 copy of Z003 first: "Tamborel" kept the plain
    // stroke. Its OpenType copy, taken as the program's own before Qt reads
    // the installed faces, is found first and emboldened, as the page draws it.
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf"));
    if (id < 0) return;
    // A copy of what fontconfig has, never a face of the program's own: where
    // it has none (no fonts at all), the program brings none either.
    const QString family = QStringLiteral("Z003");
    const QStringList all = QFontDatabase::families();
    const auto copies = std::count_if(all.begin(), all.end(), [&](const QString& f) {
        return f == family || f.startsWith(family + QLatin1String(" ["));
    });
    if (copies < 2) QFontDatabase::removeApplicationFont(id);
}

QFont resolveFont(const Font& font, double scale) {
    QFont f(resolvedFamily(font.family));
    // Points at 96 dpi, as the layout's twips assume, whatever the screen says.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.points * 96.0 / 72.0 * scale))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

qreal inkWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty()) continue;
        const qreal advance = metrics.horizontalAdvance(line);
        const QRectF ink = metrics.tightBoundingRect(line);
        // Centred on its advance, the line needs room for its wider overhang on both sides.
        widest = std::max({widest, advance, advance - 2 * ink.left(), 2 * ink.right() - advance});
    }
    return widest;
}

QFont fitFont(const QFont& font, const QString& text, qreal width) {
    qreal needed = inkWidth(font, text);
    if (needed <= width || needed <= 0) return font;
    // Condensing keeps the caption's height and weight; below half its width a
    // face is no longer readable, so past that it shrinks instead.
    constexpr int kMinStretch = 50;
    QFont f = font;
    int stretch = std::clamp(static_cast<int>(std::floor(100 * width / needed)), kMinStretch, 99);
    for (;; --stretch) {
        f.setStretch(stretch);
        needed = inkWidth(f, text);
        if (needed <= width || stretch == kMinStretch) break;
    }
    while (needed > width && f.pixelSize() > 1) {
        f.setPixelSize(f.pixelSize() - 1);
        needed = inkWidth(f, text);
    }
    return f;
}

}  // namespace host::qt
