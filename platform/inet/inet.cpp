/*
 * Fetches one URL into a file with a blocking curl transfer. The address is parsed and checked
 * first, and the same parsed handle is then given to curl. WriteBlock receives the data, enforces
 * the size limit and records in TTransfer what went wrong, which HttpDownload afterwards combines
 * with the curl code and the HTTP status into one error text. The ".part" file is renamed to its
 * final name when no error was found, and removed otherwise.
 */
#include "platform/inet/inet.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using TUrlHandle = std::unique_ptr<CURLU, TUrlDeleter>;

std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return std::string();
    std::string result(text);
    curl_free(text);
    return result;
}

// The prefix "127." alone would also admit a name such as "127.example.org", so the rest must be
// digits and exactly three dots, as in 127.0.0.1.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (host.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

// Parsed with curl's own parser, so that the check sees the host curl connects to.
TUrlHandle ParseAllowedUrl(const std::string& text) {
    TUrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
    const std::string scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    const std::string host = UrlPart(url.get(), CURLUPART_HOST);
    // A URL carrying a user name is refused, whatever its scheme.
    if (host.empty() || !UrlPart(url.get(), CURLUPART_USER).empty()) return nullptr;
    if (scheme == "https") return url;
    if (scheme == "http" && IsLoopbackHost(host)) return url;
    return nullptr;
}

struct TTransfer {
    std::FILE* File = nullptr;
    const TDownloadRequest* Request = nullptr;
    int64_t Total = 0;
    bool TooLarge = false;
    bool WriteFailed = false;
};

size_t WriteBlock(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<TTransfer*>(user);
    const size_t length = size * count;
    // A known size replaces MaxBytes as the limit, even when it is the larger of the two.
    const int64_t limit =
        transfer.Request->ExpectedBytes >= 0 ? transfer.Request->ExpectedBytes : transfer.Request->MaxBytes;
    // Tested before writing, so the file never grows past the limit: with 1000 bytes expected and
    // 900 written, a block of 200 would make 1100 and is refused whole.
    if (transfer.Total + static_cast<int64_t>(length) > limit) {
        transfer.TooLarge = true;
        return 0; // ends the transfer with an error
    }
    if (std::fwrite(data, 1, length, transfer.File) != length) {
        transfer.WriteFailed = true;
        return 0;
    }
    transfer.Total += static_cast<int64_t>(length);
    if (transfer.Request->OnBlock) transfer.Request->OnBlock(transfer.Total);
    return length;
}

} // namespace

bool IsAllowedDownloadUrl(const std::string& url) {
    GlobalInit();
    return ParseAllowedUrl(url) != nullptr;
}

TDownloadResult HttpDownload(const TDownloadRequest& request) {
    GlobalInit();
    TDownloadResult result;
    TUrlHandle url = ParseAllowedUrl(request.Url);
    if (!url) {
        result.Error = "address not allowed: " + request.Url;
        return result;
    }
    const std::string partName = request.LocalFile + ".part";
    TTransfer transfer;
    transfer.Request = &request;
    transfer.File = std::fopen(partName.c_str(), "wb");
    if (!transfer.File) {
        result.Error = "cannot create " + partName;
        return result;
    }
    CURL* curl = curl_easy_init();
    // This value stands if curl_easy_init fails, so the checks below report an error instead of
    // taking the empty file for a download.
    CURLcode code = CURLE_FAILED_INIT;
    if (curl) {
        // curl uses this handle without taking ownership; url lives until the function returns,
        // after curl_easy_cleanup.
        curl_easy_setopt(curl, CURLOPT_CURLU, url.get());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect would lead to an address ParseAllowedUrl has not seen. With following off, a
        // 302 ends below as an HTTP status error.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "quorvante3");
        // A small receive buffer keeps the blocks small, so OnBlock runs often during a transfer.
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 1024L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.ConnectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.StallTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBlock);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.HttpStatus);
        curl_easy_cleanup(curl);
    }
    // fclose flushes what stdio still buffers, so a full disk may show up only here. It must also
    // come before the rename.
    const bool closed = std::fclose(transfer.File) == 0;
    result.Bytes = transfer.Total;
    // The status comes first because an error page can also break the size limit: a 404 with a
    // long body is reported as 404, not as too many bytes.
    if (result.HttpStatus != 0 && result.HttpStatus != 200)
        result.Error = "HTTP status " + std::to_string(result.HttpStatus);
    else if (code != CURLE_OK)
        result.Error = transfer.TooLarge ? "more bytes than expected" : curl_easy_strerror(code);
    else if (request.ExpectedBytes >= 0 && transfer.Total != request.ExpectedBytes)
        result.Error = "short download";
    else if (!closed || transfer.WriteFailed)
        result.Error = "cannot write " + partName;
    std::error_code error;
    if (result.Error.empty()) {
        // Both names lie in the same directory, so the rename replaces an existing LocalFile in
        // one step.
        std::filesystem::rename(partName, request.LocalFile, error);
        if (error) result.Error = "cannot rename " + partName;
    }
    if (!result.Error.empty()) {
        std::filesystem::remove(partName, error);
        return result;
    }
    result.Ok = true;
    return result;
}
