#pragma once

#include "dialogs.h"
#include "lifecycle.h"
#include "sound.h"
#include "view.h"

namespace host {

// Everything a platform gives the host besides its clock, one service a
// header: the Qt platform for the program, the scripted one for tests and
// tools. The host holds it for its whole life.
class Platform : public Views, public Dialogs, public Sound, public LifeCycle {
public:
    virtual ~Platform() = default;
};

}  // namespace host
