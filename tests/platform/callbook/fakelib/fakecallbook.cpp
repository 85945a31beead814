// Test-only callbook library: the three calls of the real one, answering from a table.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

// The map is built on the first call, so it is ready even if another file's static initialiser
// reaches the library early.
std::map<std::string, std::string>& Table() {
    static std::map<std::string, std::string> table;
    return table;
}
std::string LastCall;
std::string LastPath;

} // namespace

extern "C" {

void pGetVersionNr(int16_t* version) {
    *version = 3;
}

void pCheckDatabaseFormat(int16_t* result, int16_t* badFormat, const char* path) {
    LastPath = path;
    // The name is appended without a separator, so the path must end in one: "/cb/" gives
    // "/cb/callbook.dat", but "/cb" gives "/cbcallbook.dat".
    std::ifstream data(LastPath + "callbook.dat", std::ios::binary);
    *badFormat = 0;
    if (!data) {
        *result = 2;
        return;
    }
    // A file shorter than three bytes leaves NULs in head, which then differs from "OLD" and
    // passes as a current format.
    std::string head(3, '\0');
    data.read(head.data(), 3);
    *result = 0;
    if (head == "OLD") *badFormat = 1;
}

// Writes at most 501 bytes, without a terminator when the answer fills them.
void pGetCallInfo(int16_t* result, char* buffer, const char* call, const char* path) {
    LastCall = call;
    LastPath = path;
    const auto it = Table().find(LastCall);
    if (it == Table().end()) {
        *result = 7;
        return;
    }
    std::memcpy(buffer, it->second.data(), std::min<size_t>(it->second.size(), 501));
    // A 500-byte answer gets its NUL at index 500; one of 501 bytes or more ends without any.
    if (it->second.size() < 501) buffer[it->second.size()] = '\0';
    *result = 0;
}

void FakeCallbookSetAnswer(const char* call, const char* answer, int length) {
    // The explicit length lets an answer contain NUL bytes.
    Table()[call] = std::string(answer, static_cast<size_t>(length));
}

void FakeCallbookClear() {
    Table().clear();
    LastCall.clear();
    LastPath.clear();
}

const char* FakeCallbookLastCall() {
    // The pointer is good only until the next lookup or clear changes LastCall.
    return LastCall.c_str();
}

const char* FakeCallbookLastPath() {
    return LastPath.c_str();
}
}
