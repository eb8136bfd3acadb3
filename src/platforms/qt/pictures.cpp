#include "pictures.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>

#include <map>
#include <utility>

namespace host::qt {

namespace {
std::map<QString, QImage>& ahead() {
    static std::map<QString, QImage> pictures;
    return pictures;
}
QSet<QString>& asked() {
    static QSet<QString> paths;
    return paths;
}

QImage decode(const QString& path) {
    // The format from the name: left to guess, Qt would load and ask every
    // image plugin first.
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    QImageReader reader(path, format);
    // A name without a suffix still gets detection by content.
    reader.setAutoDetectImageFormat(format.isEmpty());
    return reader.read();
}
}  // namespace

QPixmap takePicture(const QString& path) {
    asked().insert(path);
    const auto it = ahead().find(path);
    if (it == ahead().end()) return QPixmap::fromImage(decode(path));
    QImage picture = std::move(it->second);
    // A later request for the same path decodes it afresh.
    ahead().erase(it);
    return QPixmap::fromImage(std::move(picture));
}

void decodePicturesAhead() {
    // The windows' pictures; the window icon's sizes under icon/ are the icon's.
    QDirIterator it(QStringLiteral(":/assets"), {QStringLiteral("*.png")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!asked().contains(path) && !ahead().count(path)) ahead().emplace(path, decode(path));
    }
}

}  // namespace host::qt
