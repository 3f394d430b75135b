#pragma once

namespace kel::app {

inline constexpr const char* kProductName = "Kelvarnite";
// Fixed when the executable is built; compared when a second copy starts.
inline constexpr const char* kVersion = KEL_VERSION;
inline constexpr const char* kBuildStamp = KEL_BUILD_STAMP;

}  // namespace kel::app
