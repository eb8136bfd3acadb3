#pragma once

#include <string_view>

#include "host/dialogs.h"

class QWidget;

namespace host::qt {

class Modality;

// The real dialogs, opened by QtPlatform over `parent`
// (the form in front) through `modality`. Each returns when the player is
// done with it, or at once when modality.close() shuts it; character 13 in a
// text breaks its line. The dialogs are drawn as a desktop's message boxes:
// a title bar with a close button only, a size of their own that cannot be
// changed, wide enough for the title, centred over the parent.

// A message box with one OK button.
void showMessageBox(Modality& modality, QWidget* parent, std::string_view text, MsgIcon icon,
                    std::string_view title);
// A text prompt: the edited text on OK, not ok on Cancel or when shut.
InputResult askText(Modality& modality, QWidget* parent, std::string_view prompt,
                    std::string_view title, std::string_view defaultText);

}  // namespace host::qt
