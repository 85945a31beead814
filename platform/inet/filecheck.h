// Checks of downloaded files: SHA-256 digests and detached Ed25519 signatures (libsodium).
#pragma once

#include <array>
#include <cstdint>
#include <string>

using TSha256 = std::array<uint8_t, 32>;
using TEd25519PublicKey = std::array<uint8_t, 32>;

// Hexadecimal text of exactly 2 * length digits into bytes; false for anything else.
bool HexToBytes(const std::string& hex, uint8_t* out, size_t length);
bool FileSha256(const std::string& path, TSha256& digest);
// Compares in constant time.
bool SameDigest(const TSha256& a, const TSha256& b);
// Whether signatureHex (128 hexadecimal digits) is a valid signature of text under key.
bool VerifyEd25519(const std::string& text, const std::string& signatureHex, const TEd25519PublicKey& key);
