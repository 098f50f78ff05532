#pragma once
// Exceptions raised by the object model.
#include <stdexcept>
#include <string>

namespace kyt {

// Base of every exception the system raises on purpose.
class EVornException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A broken internal assumption: writing an unregistered class, an over-long string, a nil sub-object.
class EAssertionFailed : public EVornException {
 public:
  explicit EAssertionFailed(const std::string& message = "Assertion failure") : EVornException(message) {}
};

// A stream that ends early or holds values that cannot be right (truncated or corrupted data).
class EStreamError : public EVornException {
 public:
  using EVornException::EVornException;
};

}  // namespace kyt
