// HTTP downloads over libcurl. Only HTTPS with the system's certificate checks, or plain HTTP to a
// loopback address; no redirects. A download counts only with status 200 and, when the caller knows
// it, exactly the expected number of bytes; the file then appears under its name at once (written
// beside it first), so a failed download never leaves a half file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Whether a URL may be fetched: "https://" to any host, "http://" only to 127.x.x.x, "localhost" or
// "[::1]".
bool IsAllowedDownloadUrl(const std::string& url);

struct TDownloadResult {
    bool Ok = false;
    long HttpStatus = 0; // 0 when no answer came
    int64_t Bytes = 0;   // bytes received
    std::string Error;   // why it failed (for the log, not for the operator)
};

struct TDownloadRequest {
    std::string Url;
    std::string LocalFile;
    int64_t ExpectedBytes = -1;      // -1: any size up to MaxBytes
    int64_t MaxBytes = 64 * 1048576; // a larger answer is cut off as a failure
    long ConnectTimeoutSeconds = 15;
    long StallTimeoutSeconds = 30; // fails when under 1 byte/s arrives for this long
    // Runs after every block with the bytes received so far (the window processes its events there).
    std::function<void(int64_t total)> OnBlock;
};

TDownloadResult HttpDownload(const TDownloadRequest& request);
