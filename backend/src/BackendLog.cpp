/*
 * Defines the backend logging category, enabling info messages and above by default.
 */
#include "BackendLog.h"

namespace backend {

Q_LOGGING_CATEGORY(lcBackend, "halvern.backend", QtInfoMsg)

} // namespace backend
