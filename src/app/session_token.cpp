/*
 * Makes the per-start token, keeps it in a file beside the instance file, and checks tokens that
 * requests carry. makeToken hex-encodes 16 secure random bytes. writeTokenFile stores the token,
 * and readTokenFile reads it back trimmed, so a later start can reach this copy. sameToken
 * compares a given token with the expected one.
 */
#include "app/session_token.h"

#include <array>
#include <fstream>
#include <sstream>

#include "app/instance.h"
#include "drives/normalize.h"

namespace kel::app {

std::string makeToken(platform::Host& host) {
  std::array<std::byte, 16> random{};
  host.secureRandom(random);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const std::byte value : random) {
    const auto bits = std::to_integer<unsigned>(value);
    // Each byte gives two digits, high nibble first: 0x3f becomes "3f", so 16 bytes make 32
    // characters.
    token += kHex[bits >> 4];
    token += kHex[bits & 0x0F];
  }
  return token;
}

std::filesystem::path tokenFile(platform::Host& host) {
  return portFile(host).parent_path() / "kelvarnite-token.txt";
}

void writeTokenFile(platform::Host& host, const std::string& token) {
  const auto path = tokenFile(host);
  std::error_code ignored;
  // Removing first makes the write create a new file instead of truncating one that keeps its
  // earlier permissions.
  std::filesystem::remove(path, ignored);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << token;
  file.close();
  using std::filesystem::perms;
  std::filesystem::permissions(path, perms::owner_read | perms::owner_write, ignored);
}

std::string readTokenFile(platform::Host& host) {
  std::ifstream file(tokenFile(host), std::ios::binary);
  if (!file) return {};
  std::stringstream content;
  content << file.rdbuf();
  return drives::trim(content.str());
}

std::string addressWithToken(const std::string& baseAddress, const std::string& token) {
  return token.empty() ? baseAddress : baseAddress + "?token=" + token;
}

bool sameToken(std::string_view given, std::string_view expected) {
  // An empty expected token matches nothing, not even an empty given one.
  if (given.size() != expected.size() || expected.empty()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace kel::app
