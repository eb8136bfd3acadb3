#pragma once

#include "host/controls.h"

class QWidget;

namespace host::qt {

class Modality;

// The game's popup menu, opened by QtPlatform at the pointer over `parent`
// (the form in front) through `modality`: the chosen entry, or null when the
// player dismisses it or modality.close() shuts it.
MenuEntry* popupMenu(Modality& modality, QWidget* parent, Menu& menu);

}  // namespace host::qt
