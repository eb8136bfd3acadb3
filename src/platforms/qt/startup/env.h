#pragma once

#include <QString>
#include <QtGlobal>

namespace host::qt {

// An environment variable as text, empty when unset. Read by start-up and
// its checks where each needs one, never kept: a check may have changed it.
inline QString env(const char* name) {
    return qEnvironmentVariable(name);
}

}  // namespace host::qt
