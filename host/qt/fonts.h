#pragma once

#include <QFont>
#include <QString>

#include "host/geometry.h"

namespace host::qt {

// The nearest installed face to a named one, of the same size, weight and
// slant: the name itself if installed, else the first of its fallbacks.
QFont resolveFont(const Font& font);
// The family that resolveFont picks for a name (for the README's font table).
QString resolvedFamily(const std::string& family);

}  // namespace host::qt
