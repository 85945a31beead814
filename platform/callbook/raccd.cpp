/*
 * Binds three functions of a shared library at run time and forwards lookups to them. Load
 * resolves the functions and stores the handle beside them, so handle and pointers are set as a
 * group or null as a group, and Unload returns them to null. The lookup methods test their own
 * pointer first, so a call without a loaded library gives a default result instead of a jump
 * through null.
 */
#include "platform/callbook/raccd.h"

#include <cstring>
#include <dlfcn.h>

namespace {

// dlsym yields an object pointer; copying its bytes makes a function pointer of it without a cast
// between the two kinds. A missing symbol comes out null.
template <typename T> T Symbol(void* handle, const char* name) {
    void* p = dlsym(handle, name);
    T fn = nullptr;
    static_assert(sizeof fn == sizeof p);
    std::memcpy(&fn, &p, sizeof fn);
    return fn;
}

} // namespace

bool TCallbookLibrary::Load(const std::string& file) {
    if (Handle != nullptr && file == LoadedFile) return true;
    // The old library goes before the new path is examined, so after a failed Load none is loaded.
    Unload();
    LastError.clear();
    // A bare name would make dlopen search the system's library directories.
    if (file.find('/') == std::string::npos) {
        LastError = file + ": kein Pfad";
        return false;
    }
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        LastError = error != nullptr ? error : file;
        return false;
    }
    FnVersion = Symbol<TGetVersionNr>(handle, "pGetVersionNr");
    FnCheck = Symbol<TCheckDatabaseFormat>(handle, "pCheckDatabaseFormat");
    FnCallInfo = Symbol<TGetCallInfo>(handle, "pGetCallInfo");
    if (FnVersion == nullptr || FnCheck == nullptr || FnCallInfo == nullptr) {
        LastError = file + ": pGetVersionNr, pCheckDatabaseFormat oder pGetCallInfo fehlt";
        FnVersion = nullptr;
        FnCheck = nullptr;
        FnCallInfo = nullptr;
        dlclose(handle);
        return false;
    }
    Handle = handle;
    LoadedFile = file;
    return true;
}

void TCallbookLibrary::Unload() {
    if (Handle != nullptr) dlclose(Handle);
    Handle = nullptr;
    LoadedFile.clear();
    FnVersion = nullptr;
    FnCheck = nullptr;
    FnCallInfo = nullptr;
}

int16_t TCallbookLibrary::GetVersionNr() {
    int16_t version = 0;
    if (FnVersion != nullptr) FnVersion(&version);
    return version;
}

int16_t TCallbookLibrary::CheckDatabaseFormat(const std::string& path, int16_t& badFormat) {
    // Stays -1 when no library is loaded, which keeps that case apart from 0, the result for data
    // found.
    int16_t result = -1;
    badFormat = 0;
    if (FnCheck != nullptr) FnCheck(&result, &badFormat, path.c_str());
    return result;
}

int16_t TCallbookLibrary::GetCallInfo(const std::string& call, const std::string& path, char* buffer) {
    int16_t result = -1;
    std::memset(buffer, 0, CallbookBufferSize);
    if (FnCallInfo != nullptr) FnCallInfo(&result, buffer, call.c_str(), path.c_str());
    return result;
}
