#pragma once

#include <QPixmap>
#include <QString>

namespace host::qt {

// The picture at a path, for a form's background or an image control, called
// when its window is built: the one decoded ahead if there is one (handed
// over, not copied), else decoded now. Null if it cannot be read.
QPixmap takePicture(const QString& path);

// Decodes the program's own pictures (its resources at the top of :/assets)
// that no window has asked for yet, so that opening their window later does not wait
// for them. Called once, in idle time, after the first frame is on screen.
void decodePicturesAhead();

}  // namespace host::qt
