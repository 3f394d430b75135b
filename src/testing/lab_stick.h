#pragma once
// The lab's blank USB stick at Windows disk 2, as a scenario's drive entry:
// tests plug one in under another serial to stand for a different stick.

#include <string>

#include <nlohmann/json.hpp>

namespace kel::testing {

// A 64 MiB removable stick whose drive and USB descriptor both report `serial`.
nlohmann::json labStick(const std::string& serial);

}  // namespace kel::testing
