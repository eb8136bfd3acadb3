#include "fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QSet>

#include <algorithm>

#include "text.h"
#include "view/faces.h"
#include "view/twips.h"

namespace host::qt {

namespace {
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
    if (const view::Face* face = view::faceNamed(family)) {
        for (const char* candidate : face->fallbacks) {
            if (candidate && installed(QString::fromLatin1(candidate)))
                return QString::fromLatin1(candidate);
        }
    }
    return QString::fromLatin1(view::kLastResortFamily);
}

view::InkExtents extents(const QFontMetricsF& metrics, const QString& line) {
    const QRectF ink = metrics.tightBoundingRect(line);
    return {metrics.horizontalAdvance(line), ink.left(), ink.right()};
}

// Measures every line in one font, whatever the view layer asks.
class FixedFontMeasure final : public view::TextMeasure {
public:
    explicit FixedFontMeasure(const QFont& font) : m_metrics(font) {}
    view::InkExtents measureLine(const view::FontRequest&, std::string_view line) const override {
        return extents(m_metrics, fromUtf8(line));
    }
    double textHeight(const view::FontRequest&, int lines) const override {
        return m_metrics.height() * lines;
    }

private:
    QFontMetricsF m_metrics;
};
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
    return toQFont(view::fontAt(font, scale));
}

QFont toQFont(const view::FontRequest& request) {
    const Font& font = *request.font;
    QFont f(resolvedFamily(font.family));
    f.setPixelSize(request.pixelSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    // Unset unless condensed: a stretch asked for changes which face matches.
    if (request.stretch != 100) f.setStretch(request.stretch);
    return f;
}

const QFont& FontMeasure::font(const view::FontRequest& request) const {
    for (const Kept& k : m_kept)
        if (k.request.font && k.request == request) return k.font;
    Kept& k = m_kept[m_next];
    m_next = (m_next + 1) % 2;
    k = {request, toQFont(request)};
    return k.font;
}

view::InkExtents FontMeasure::measureLine(const view::FontRequest& request,
                                          std::string_view line) const {
    return extents(QFontMetricsF(font(request)), fromUtf8(line));
}

double FontMeasure::textHeight(const view::FontRequest& request, int lines) const {
    const QFontMetrics metrics(font(request));
    if (lines <= 1) return metrics.height();
    // As Qt sets that many lines: their height, and the leading between them.
    QString text(lines * 2 - 1, QLatin1Char('\n'));
    for (qsizetype k = 0; k < text.size(); k += 2) text[k] = QLatin1Char('X');
    return metrics.size(0, text).height();
}

qreal inkWidth(const QFont& font, const QString& text) {
    const Font unused;
    return view::inkWidth(FixedFontMeasure(font), view::fontAt(unused, 1), toUtf8(text));
}

}  // namespace host::qt
