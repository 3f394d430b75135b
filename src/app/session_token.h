#pragma once
// The per-start secret that every API call of the page and of scripts carries,
// so that no other web page the user visits can drive the engine.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kel::app {

inline constexpr const char* kTokenHeader = "X-Kelvarnite-Token";
inline constexpr const char* kSessionCookie = "kelvarnite_session";

// 128 random bits from the system's secure source, as 32 hex digits.
std::string makeToken(platform::Host& host);

// The token file beside the instance file, readable by the user only, so a
// later start can hand over to this copy with the token in the address.
std::filesystem::path tokenFile(platform::Host& host);
void writeTokenFile(platform::Host& host, const std::string& token);
// Empty when there is none (a copy that keeps no token).
std::string readTokenFile(platform::Host& host);

// The address the browser is opened on: the base address with the token.
std::string addressWithToken(const std::string& baseAddress, const std::string& token);

// Compares in time independent of where the texts differ.
bool sameToken(std::string_view given, std::string_view expected);

}  // namespace kel::app
