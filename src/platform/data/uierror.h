#pragma once
// Errors met inside the grid model and the field bindings, which run from Qt's event handling
// where an exception must not travel: they are handed to one handler that the application
// installs (its exception handler); without one they are written to the log.

#include <exception>
#include <functional>

namespace data {

using UiErrorHandler = std::function<void(std::exception_ptr)>;
void setUiErrorHandler(UiErrorHandler handler);
void reportUiError(std::exception_ptr error);

} // namespace data
