/*
 * Passes the bell on to the bridge and returns nothing.
 */
#include "pagesound.h"

#include "bridge.h"

namespace host::web {

void PageSound::beep() {
    m_bridge.beep();
}

}  // namespace host::web
