/*
 * Setting and reporting share one stored handler; reporting falls back to the log while it is
 * empty.
 */
#include "platform/data/uierror.h"

#include "platform/data/dataseterror.h"

#include <QDebug>

namespace data {

namespace {
UiErrorHandler &handler()
{
    // Constructed on first call, so use during static initialisation is fine.
    static UiErrorHandler h;
    return h;
}
} // namespace

void setUiErrorHandler(UiErrorHandler h) { handler() = std::move(h); }

void reportUiError(std::exception_ptr error)
{
    if (handler()) {
        handler()(error);
        return;
    }
    // Rethrowing reveals the exception's type; Aborted is dropped without a log line.
    try {
        std::rethrow_exception(error);
    } catch (const Aborted &) {
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
    } catch (...) {
        qWarning("unknown error");
    }
}

} // namespace data
