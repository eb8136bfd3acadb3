/*
 * Builds the text a run-time error carries, such as "Run-time error: Overflow", which the dispatch
 * boundary passes to the platform before the program ends.
 */
#include "runtimeerror.h"

namespace host {

const char* errorName(ErrorCode code) {
    switch (code) {
        case ErrorCode::Overflow:
            return "Overflow";
        case ErrorCode::SubscriptOutOfRange:
            return "Subscript out of range";
        case ErrorCode::OutOfMemory:
            return "Out of memory";
        case ErrorCode::Internal:
            return "Internal error";
    }
    // Reached only by a value that matches no enumerator.
    return "Internal error";
}

RuntimeError::RuntimeError(ErrorCode code)
    : std::runtime_error(std::string("Run-time error: ") + errorName(code)), m_code(code) {}

}  // namespace host
