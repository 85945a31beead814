/*
 * Checks which URLs may be downloaded, how HttpDownload stores or rejects an answer, and how file
 * digests and Ed25519 signatures are verified. Each download test gets its own loopback server and
 * temporary directory from the fixture. Answers are registered with Set before the request is
 * made, and then the result is compared with the bytes on disk. A failure has to leave the earlier
 * local file as it was, and neither outcome may leave a ".part" file behind.
 */
#include "platform/inet/filecheck.h"
#include "platform/inet/inet.h"
#include "tests/platform/inet/loopback_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    // Existence is judged by opening for reading, so an unreadable file would count as absent.
    return std::ifstream(path).good();
}

TEST(TDownloadUrls, OnlyHttpsOrLoopbackHttpIsFetched) {
    const struct {
        const char* Url;
        bool Allowed;
    } cases[] = {
        {"https://update.example.org/download/updinfo.txt", true},
        {"http://127.0.0.1:8080/download/updinfo.txt", true},
        {"http://127.1.2.3/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/x", true},
        {"http://update.example.org/download/updinfo.txt", false},
        {"http://127.0.0.1.example.org/x", false},
        {"http://127.0.0.1@example.org/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"", false},
        {"updinfo.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedDownloadUrl(c.Url), c.Allowed) << c.Url;
}

class TDownloadTest : public ::testing::Test {
protected:
    TLoopbackServer Server;
    TTempDir Dir;
    // 5003 bytes, long enough for several blocks and not a multiple of 1024; the differing tail
    // shows up a lost or repeated last block.
    std::string Body = std::string(5000, 'x') + "end";
};

TEST_F(TDownloadTest, AWholeAnswerArrivesInBlocksAndIsStored) {
    Server.Set("/download/a.zip", Body);
    std::vector<int64_t> totals;
    TDownloadRequest request;
    request.Url = Server.BaseUrl() + "download/a.zip";
    request.LocalFile = Dir.File("a.zip");
    request.ExpectedBytes = static_cast<int64_t>(Body.size());
    // Each call receives the running total, not the size of the block, so the last entry must
    // equal the body's length.
    request.OnBlock = [&totals](int64_t total) { totals.push_back(total); };
    const TDownloadResult result = HttpDownload(request);
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.HttpStatus, 200);
    EXPECT_EQ(ReadAll(Dir.File("a.zip")), Body);
    // Four full blocks hold 4096 bytes, so 5003 bytes need at least five calls; smaller blocks
    // only raise the count.
    ASSERT_GE(totals.size(), 5u); // blocks of at most 1024 bytes
    EXPECT_EQ(totals.back(), static_cast<int64_t>(Body.size()));
    EXPECT_FALSE(Exists(Dir.File("a.zip.part")));
}

TEST_F(TDownloadTest, FailuresLeaveThePreviousFileAlone) {
    Server.Set("/missing", TLoopbackServer::TAnswer{404, "nothing here", false});
    // Announces 5003 bytes but sends 2501, so only a comparison with Content-Length can tell that
    // the answer was cut.
    Server.Set("/short", TLoopbackServer::TAnswer{200, Body, true});
    Server.Set("/whole", Body);
    // A redirect counts as a failure here; the answer carries no Location header to follow.
    Server.Set("/redirect", TLoopbackServer::TAnswer{302, "", false});
    const struct {
        const char* Path;
        int64_t Expected;
    } cases[] = {
        {"missing", -1},
        {"short", -1},
        {"whole", 100},                                   // more than the manifest says
        {"whole", static_cast<int64_t>(Body.size()) + 1}, // less than the manifest says
        {"redirect", -1},
    };
    for (const auto& c : cases) {
        // Written anew for each case, so that damage done by one case cannot affect the next.
        std::ofstream(Dir.File("old.dat")) << "old";
        TDownloadRequest request;
        request.Url = Server.BaseUrl() + c.Path;
        request.LocalFile = Dir.File("old.dat");
        request.ExpectedBytes = c.Expected;
        EXPECT_FALSE(HttpDownload(request).Ok) << c.Path;
        EXPECT_EQ(ReadAll(Dir.File("old.dat")), "old") << c.Path;
        EXPECT_FALSE(Exists(Dir.File("old.dat.part"))) << c.Path;
    }
}

TEST_F(TDownloadTest, PlainHttpToAnotherHostIsNeverTried) {
    TDownloadRequest request;
    // Uses the port of the running server, so a request that ended up on this machine would appear
    // in Requests(). Status 0 shows that no HTTP answer was read.
    request.Url = "http://update.example.org:" + std::to_string(Server.Port()) + "/x";
    request.LocalFile = Dir.File("x");
    const TDownloadResult result = HttpDownload(request);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.HttpStatus, 0);
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_FALSE(Exists(Dir.File("x")));
}

TEST_F(TDownloadTest, NoServerListeningFailsWithinTheTimeout) {
    TDownloadRequest request;
    {
        // The inner scope destroys the server before the download starts. Its port was valid a
        // moment ago and now has no listener, while the URL text outlives it.
        TLoopbackServer gone;
        request.Url = gone.BaseUrl() + "x";
    }
    request.LocalFile = Dir.File("x");
    request.ConnectTimeoutSeconds = 5;
    EXPECT_FALSE(HttpDownload(request).Ok);
}

TEST(TFileChecks, Sha256AndSignatures) {
    TTempDir dir;
    std::ofstream(dir.File("abc"), std::ios::binary) << "abc";
    TSha256 digest{}, expected{};
    ASSERT_TRUE(FileSha256(dir.File("abc"), digest));
    ASSERT_TRUE(
        HexToBytes("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", expected.data(), 32));
    EXPECT_TRUE(SameDigest(digest, expected));
    EXPECT_FALSE(FileSha256(dir.File("none"), digest));

    // sodium_init returns 1 when the library is already initialised, so any value from 0 up is
    // success. It has to run before the key pair is made.
    ASSERT_GE(sodium_init(), 0);
    TEd25519PublicKey key{};
    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> secret{};
    crypto_sign_keypair(key.data(), secret.data());
    const std::string text = "QV3DOKUPD;01.12.2026;1;10;00\r\n";
    std::array<uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(text.data()),
                         text.size(), secret.data());
    // sodium_bin2hex also writes a terminating NUL: 64 signature bytes need 129 characters.
    // pop_back then removes the NUL and leaves the 128 digits.
    std::string hex(2 * signature.size() + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), signature.data(), signature.size());
    hex.pop_back();
    EXPECT_TRUE(VerifyEd25519(text, hex, key));
    EXPECT_FALSE(VerifyEd25519(text + " ", hex, key));
    std::string other = hex;
    // Swaps in another valid hex digit, so the text still parses and the refusal has to come from
    // the signature check itself.
    other[0] = other[0] == '0' ? '1' : '0';
    EXPECT_FALSE(VerifyEd25519(text, other, key));
    // Dropping two digits leaves 63 bytes, one short of a signature.
    EXPECT_FALSE(VerifyEd25519(text, hex.substr(2), key));
    EXPECT_FALSE(VerifyEd25519(text, "", key));
    EXPECT_FALSE(VerifyEd25519(text, hex, TEd25519PublicKey{}));
}

} // namespace
