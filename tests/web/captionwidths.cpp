// The desktop's side of the page's caption test (captions.mjs): every caption
// of the board and the splash as the Qt platform draws it at the desktop's own
// scale, on the offscreen platform, with the width of its ink in pixels as
// drawn. One line a caption: the control's name, a tab, the ink's width, a
// tab, the text.
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

#include "../view/fixtures.h"

namespace {

// The columns the text's ink covers, drawn in black in the widget's font
// alone on white: a column counts where a pixel is darker than three
// quarters white.
int inkColumns(const QFont& font, const QString& text) {
    const QFontMetricsF m(font);
    const int margin = static_cast<int>(m.height());
    QImage img(static_cast<int>(m.horizontalAdvance(text)) + 2 * margin,
               static_cast<int>(m.height()) + 2 * margin, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(margin, margin + m.ascent()), text);
    }
    int left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qGray(img.pixel(x, y)) >= 192) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return right < left ? 0 : right - left + 1;
}

void print(const host::Control& c, const QWidget& w, const QString& text) {
    if (text.isEmpty()) return;
    std::printf("%s\t%d\t%s\n", c.name().c_str(), inkColumns(w.font(), text),
                text.toUtf8().constData());
}

void printCaptions(tests::QtHost& qt, const host::Form& form) {
    for (const host::Control* c : form.controls()) {
        if (c->kind() == host::Kind::Label) {
            const auto& w = static_cast<const QLabel&>(qt.child(form, *c));
            print(*c, w, w.text());
        } else if (c->kind() == host::Kind::CommandButton) {
            const auto& w = static_cast<const QPushButton&>(qt.child(form, *c));
            print(*c, w, w.text());
        }
    }
}

}  // namespace

int main() {
    {
        tests::SplashView s;
        printCaptions(s, s.splash);
    }
    tests::BoardView b;
    printCaptions(b, b.board);
    return 0;
}
