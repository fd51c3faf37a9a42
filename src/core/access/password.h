// Login passwords are stored as Argon2id hashes, never in the clear.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// The most characters the login dialog's password field takes.
inline constexpr std::size_t kLoginPasswordMaxLength = 12;

// A self-describing Argon2id hash string (salt and costs included).
std::string hashPassword(std::string_view password);

// True when the password matches the stored hash. A stored value that is not
// a hash of ours never matches.
bool verifyPassword(std::string_view storedHash, std::string_view password);

} // namespace korvane
