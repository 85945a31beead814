/*
 * Unpacks an archive into a directory in two passes. The first checks every entry and writes
 * nothing; the second copies the accepted entries one by one. The first failure fills Error, which
 * ends the work, and files already copied in this run are then removed again. Ok is simply the
 * absence of an error.
 */
#include "platform/zip/unzip.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace {

// Changes ASCII letters only and leaves other bytes alone, whatever the locale.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct TEntry {
    zip_uint64_t Index;
    std::string Name;
    zip_uint64_t Size;
};

// A link or anything but a regular file, where the archive records the Unix file mode.
bool IsSpecialEntry(zip_t* zip, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Attributes that cannot be read count as special, so the entry is refused.
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return true;
    if (system != ZIP_OPSYS_UNIX) return false;
    // The mode sits in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, a symbolic link, which is
    // refused. A mode of 0 means none was recorded and passes.
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    return mode != 0 && !S_ISREG(mode);
}

bool CopyEntry(zip_t* zip, const TEntry& entry, const std::string& target, uint64_t maxEntryBytes) {
    zip_file_t* in = zip_fopen_index(zip, entry.Index, 0);
    if (!in) return false;
    // The x makes fopen fail when the file exists, so nothing is overwritten.
    std::FILE* out = std::fopen(target.c_str(), "wbx");
    bool ok = out != nullptr;
    uint64_t total = 0;
    char block[16384];
    while (ok) {
        const zip_int64_t n = zip_fread(in, block, sizeof block);
        if (n < 0) ok = false;
        if (n <= 0) break;
        total += static_cast<uint64_t>(n);
        // The stated size may lie; the cap holds for what really comes out.
        if (total > maxEntryBytes ||
            std::fwrite(block, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n))
            ok = false;
    }
    // Buffered data may be written only now, so a full disk can first show up here.
    if (out && std::fclose(out) != 0) ok = false;
    zip_fclose(in);
    // An entry stated as 100 bytes that yields 90 fails too.
    return ok && total == entry.Size;
}

} // namespace

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The cast matters where char is signed: bytes from 128 up would be negative and count as
    // control characters. "a/b" and "C:x" are refused.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32;
    });
}

TUnzipResult ExtractToStaging(const std::string& archive, const std::string& stagingDir,
                              const std::function<bool(const std::string& name)>& accept,
                              uint64_t maxEntryBytes) {
    TUnzipResult result;
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        result.Error = "cannot open archive " + archive;
        return result;
    }
    std::vector<TEntry> entries;
    std::set<std::string> seen;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count && result.Error.empty(); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // libzip fills the fields it knows and flags them in valid; name and size are used only
        // when flagged.
        if (zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            result.Error = "unreadable entry";
            break;
        }
        const std::string name = stat.name;
        // The order counts: accept sees only names that passed the checks before it, and only
        // accepted names enter seen. "A.txt" after "a.txt" is a duplicate, since both become
        // "A.TXT".
        if (!IsPlainFileName(name))
            result.Error = "entry name refused: " + name;
        else if (IsSpecialEntry(zip, index))
            result.Error = "not a regular file: " + name;
        else if (stat.size > maxEntryBytes)
            result.Error = "entry too large: " + name;
        else if (!accept || !accept(name))
            result.Error = "entry not expected: " + name;
        else if (!seen.insert(Upper(name)).second)
            result.Error = "entry twice: " + name;
        else
            entries.push_back({index, name, stat.size});
    }
    if (result.Error.empty()) {
        std::error_code fsError;
        // An error here is not read; CopyEntry then fails to open its file and reports it.
        std::filesystem::create_directories(stagingDir, fsError);
        for (const TEntry& entry : entries) {
            const std::string target = (std::filesystem::path(stagingDir) / entry.Name).string();
            if (!CopyEntry(zip, entry, target, maxEntryBytes)) {
                result.Error = "cannot unpack " + entry.Name;
                std::filesystem::remove(target, fsError);
                break;
            }
            // Added only after a complete copy, so the list also tells the cleanup below what to
            // remove.
            result.Files.push_back(entry.Name);
        }
        if (!result.Error.empty()) {
            for (const std::string& name : result.Files)
                std::filesystem::remove(std::filesystem::path(stagingDir) / name, fsError);
            result.Files.clear();
        }
    }
    // Closes the archive without writing anything back to it.
    zip_discard(zip);
    result.Ok = result.Error.empty();
    return result;
}
