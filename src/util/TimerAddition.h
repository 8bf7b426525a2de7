#pragma once

#include "platform/foundation/Timer.h"

#include <memory>

// Pause and resume of a scheduled timer. Each does nothing on a null or an
// invalidated timer. A paused timer stays valid and scheduled; after a resume a repeating timer
// fires at its own interval from the new date.

// The fire date becomes the distant future.
void pauseTimer(platform::Timer& timer);
void pauseTimer(const std::shared_ptr<platform::Timer>& timer);

// The fire date becomes now.
void resumeTimer(platform::Timer& timer);
void resumeTimer(const std::shared_ptr<platform::Timer>& timer);

// The fire date becomes now plus `interval` seconds.
void resumeTimerAfterTimeInterval(platform::Timer& timer, double interval);
void resumeTimerAfterTimeInterval(const std::shared_ptr<platform::Timer>& timer, double interval);

// Invalidates the timer.
void stopTimer(platform::Timer& timer);
void stopTimer(const std::shared_ptr<platform::Timer>& timer);
