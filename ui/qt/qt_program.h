// The body of a windowed program's main(): the application on the machine's
// clock, drawn with Qt. `createForms` makes the program's forms (the first
// becomes the main form); the message loop then runs until the main form
// closes. An exception of the component library is shown the way the
// application shows one; any other as one with an empty message. Returns the program's exit code, 0.
#pragma once

#include <functional>

#include "ui/application.h"

namespace ui::qt {

int RunQtProgram(const std::function<void(TApplication&)>& createForms);

}  // namespace ui::qt
