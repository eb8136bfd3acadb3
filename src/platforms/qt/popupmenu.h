#pragma once

#include <QPoint>

#include <optional>

#include "host/controls.h"

class QWidget;

namespace host::qt {

class Modality;

// The game's popup menu, opened by QtPlatform at the pointer over `parent`
// (the form in front) through `modality`, or where the keyboard asked for it
// (`keyboardAt`, global pixels) with its first entry highlighted: the chosen
// entry, or null when the player dismisses it or modality.close() shuts it.
MenuEntry* popupMenu(Modality& modality, QWidget* parent, Menu& menu,
                     std::optional<QPoint> keyboardAt = std::nullopt);

}  // namespace host::qt
