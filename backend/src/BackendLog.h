#pragma once

#include <QLoggingCategory>

namespace backend {

// Everything the stand-in back end logs (SMS codes included) goes through this category.
Q_DECLARE_LOGGING_CATEGORY(lcBackend)

} // namespace backend
