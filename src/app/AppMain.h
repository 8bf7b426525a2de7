#pragma once

#include <QStringList>

// Starts the application as the platform would: the window with its first screen, the
// delegate, launch and the run loop. Returns the exit code.
int runApplication(const QStringList& arguments);
