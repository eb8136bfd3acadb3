#pragma once

// The screen that tests on the offscreen platform open their windows on. Left
// to itself the platform offers 800 x 600, where the board would be drawn
// smaller; these tests say which screen they mean.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace tests {

// In logical pixels, with the screen's device pixel ratio.
struct Screen {
    int width = 1600, height = 1200;
    double ratio = 1;
};

// Gives the next QApplication this one screen through the offscreen platform's
// config file (by default one where every window opens at its own place and
// size). Another platform named in QT_QPA_PLATFORM is left as it is.
inline void useScreen(const Screen& screen = {}) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("offscreen")) return;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1,)"
                              R"( "height": %2, "logicalDpi": 96, "dpr": %3}]})")
                   .arg(screen.width)
                   .arg(screen.height)
                   .arg(screen.ratio)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
}

}  // namespace tests
