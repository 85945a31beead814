/*
 * Hashes files and checks signatures with libsodium, answering false on failure instead of
 * throwing an error code. FileSha256 and VerifyEd25519 first make sure the library is initialised.
 */
#include "platform/inet/filecheck.h"

#include <sodium.h>

#include <fstream>

namespace {

// sodium_init gives 0 the first time, 1 when already initialised and -1 on failure. The static
// runs it once and keeps the answer for later calls.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool HexToBytes(const std::string& hex, uint8_t* out, size_t length) {
    size_t used = 0;
    return hex.size() == 2 * length &&
           sodium_hex2bin(out, length, hex.c_str(), hex.size(), nullptr, &used, nullptr) == 0 &&
           used == length;
}

bool FileSha256(const std::string& path, TSha256& digest) {
    if (!SodiumReady()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    char block[16384];
    // The last read usually comes up short and fails, yet gcount still holds its bytes: a file of
    // 20000 bytes is hashed as 16384 and then 3616, and the next read with gcount 0 ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(block),
                                  static_cast<unsigned long long>(in.gcount()));
    if (in.bad()) return false;
    crypto_hash_sha256_final(&state, digest.data());
    return true;
}

bool SameDigest(const TSha256& a, const TSha256& b) {
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool VerifyEd25519(const std::string& text, const std::string& signatureHex, const TEd25519PublicKey& key) {
    static_assert(crypto_sign_PUBLICKEYBYTES == 32 && crypto_sign_BYTES == 64);
    if (!SodiumReady()) return false;
    std::array<uint8_t, crypto_sign_BYTES> signature{};
    if (!HexToBytes(signatureHex, signature.data(), signature.size())) return false;
    return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size(), key.data()) == 0;
}
