#pragma once

namespace platform {

// Default: the run loop's usual mode. Tracking: while a touch or a drag is tracked; timers
// added in the default mode wait then. Common: a timer added in it fires in both.
enum class RunLoopMode { Default, Tracking, Common };

} // namespace platform
