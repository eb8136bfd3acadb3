#pragma once

#include <stdexcept>
#include <string>

namespace host {

// Thrown by End(); caught only at the dispatch boundary. Deliberately not a
// std::exception so that no handler can swallow it by accident.
struct EndRequest {};
// Thrown by the host when a dialog or the popup menu returns because its form
// was closed meanwhile: the handler that waited on it unwinds as from End, and
// the close is carried out at the dispatch boundary.
struct CloseRequest {};

enum class ErrorCode { Overflow = 6, SubscriptOutOfRange = 9, OutOfMemory = 7, Internal = 51 };

// A run-time error of the host: ends the program with its message.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(ErrorCode code);
    ErrorCode code() const { return m_code; }

private:
    ErrorCode m_code;
};

// The words the host shows for an error code ("Overflow").
const char* errorName(ErrorCode code);

}  // namespace host
