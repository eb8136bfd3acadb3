#pragma once

#include <QWidget>

#include <functional>

namespace host::qt {

// Runs `work` once, when `window`'s first frame is on screen: after its first
// paint and a short rest in which the event loop sends that frame to the
// display server. Called by QtProgram for the program's first window, with
// what that frame does not need.
void afterFirstFrame(QWidget& window, std::function<void()> work);

}  // namespace host::qt
