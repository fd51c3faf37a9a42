/*
 * Hashes and checks login passwords with libsodium's Argon2id string format, which stores salt and
 * cost settings inside the hash text.
 */
#include "core/access/password.h"

#include <sodium.h>

#include <stdexcept>

namespace korvane {

namespace {

void ensureSodium() {
    // sodium_init runs once and its result is cached, so a failed start makes every later call
    // throw.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("密码模块初始化失败");
}

} // namespace

std::string hashPassword(std::string_view password) {
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("内存不足，无法计算密码摘要");
    return out;
}

bool verifyPassword(std::string_view storedHash, std::string_view password) {
    ensureSodium();
    // An empty or oversized value cannot be a valid hash.
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES)
        return false;
    std::string hash(storedHash); // the library wants a terminated string
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace korvane
