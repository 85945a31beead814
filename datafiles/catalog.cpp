#include "datafiles/catalog.h"
#include "datafiles/blockedtables.h"

#include "core/messages.h"
#include "core/progress.h"
#include "core/settings.h"
#include "engine/dberror.h"
#include "engine/opstring.h"
#include "platform/os/codepage.h"
#include "platform/os/osentry.h"
#include "platform/os/osfile.h"

#include <cstdlib>
#include <new>
#include <set>
#include <sys/stat.h>

void (*ImportStatusLabelHook)(int label, const std::string& text) = nullptr;

namespace {

constexpr uint16_t CatalogueRetryCount = 32;

// The sibling directory from the settings as an existing directory's canonical path with a trailing
// '/', or empty when it is none: a stored Windows path or a missing directory never leads anywhere
// else.
std::string CanonicalSiblingDirectory(const std::string& setting) {
    std::string path = Cp1252ToUtf8(setting);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || path[0] != '/') path = DataDirectory + path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::string();
    std::string canonical(resolved);
    std::free(resolved);
    struct stat info {};
    if (stat(canonical.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
    if (canonical.back() != '/') canonical += '/';
    return canonical;
}

// The files named since the start as standing in a table's way.
std::set<std::string> ToldBlockedFiles;

// A folder (or anything else that is not a file) where a table's data file or index belongs cannot be
// opened, and the engine would take it for a lost access to the data and end the program. The table
// stays closed instead, and the operator is told once which file stands in the way.
bool TableFileBlocked(const std::string& logical, const std::string& path) {
    std::string stem = path;
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && stem.find('/', dot) == std::string::npos) stem.resize(dot);
    for (const char* extension : {".DAT", ".IX"}) {
        const std::string file = OsResolveFileName(stem + extension);
        if (!OsIsOtherThanFile(file, true)) continue;
        if (ToldBlockedFiles.insert(file).second)
            ShowInfo(LangStr("Die Tabelle " + logical +
                                 " kann nicht ge\xF6"
                                 "ffnet werden: " +
                                 file +
                                 " ist keine Datei, sondern ein Ordner.\r\nBitte benennen Sie ihn um oder "
                                 "entfernen Sie ihn.",
                             "The table " + logical + " cannot be opened: " + file +
                                 " is a folder, not a file.\r\nPlease rename or remove it."));
        return true;
    }
    return false;
}

} // namespace

void ForgetToldBlockedTables() {
    ToldBlockedFiles.clear();
}

bool AttachOpenDataFile(TDbFile*& file, void*& buffer, const std::string& logicalName) {
    TDbFile* found = FindOpenDbFile(logicalName);
    if (found == nullptr) {
        file = nullptr;
        buffer = nullptr;
        return false;
    }
    file = found;
    ++found->UserCount;
    buffer = found->RecordBuffer();
    return true;
}

bool AllocRecordBuffer(void*& buffer, uint16_t bufferSize, uint16_t, uint16_t) {
    buffer = new (std::nothrow) uint8_t[bufferSize]();
    return buffer != nullptr;
}

void ReleaseDataFile(TDbFile*& file, void*& buffer, uint16_t) {
    if (file == nullptr) return;
    if (file->UserCount > 0) {
        --file->UserCount;
        return;
    }
    // A close the disk has no room for leaves the failure in the status; the object goes all the same
    // and lets its file go as at a power cut, so that the next open rebuilds it.
    file->Destroy();
    delete file;
    delete[] static_cast<uint8_t*>(buffer);
    file = nullptr;
    buffer = nullptr;
}

void ShowIndexRebuildProgress(const std::string& logicalName, uint8_t stage, int32_t first, int32_t second,
                              int32_t, const void*, uint16_t) {
    TProgressBarControl* bar = GetProgressBar ? GetProgressBar() : nullptr;
    if (bar == nullptr) return;
    TProgressLabelControl* label = GetProgressLabel ? GetProgressLabel() : nullptr;
    switch (stage) {
    case 0:
        if (label) {
            label->SetVisible(true);
            label->SetCaption(" Indexaufbau Datei: " + logicalName.substr(0, 40) + " ");
        }
        bar->SetMin(0);
        bar->SetMax(1000);
        bar->SetVisible(true);
        if (label) label->Repaint();
        break;
    case 1:
        if (first != 0 || second % 100 == 0 || second < 100) bar->SetPosition(second % 1000);
        break;
    case 2:
        if (label) {
            label->SetCaption(std::string());
            label->SetVisible(false);
        }
        bar->SetVisible(false);
        break;
    default:
        break;
    }
}

std::string NumberedFileName(const std::string& prefix, int32_t number) {
    if (number < 0 || number > 9999) return std::string();
    return (prefix + FormatLongPicture("@@@@", number)).substr(0, 8);
}

bool OpenCatalogueFile(const TCatalogueFile& entry, TDbFile*& file, void*& buffer,
                       const std::string& logicalName, const std::string& fileName) {
    const std::string logical = logicalName.empty() ? std::string(entry.LogicalName) : logicalName;
    std::string name = fileName.empty() ? logical : fileName;
    // One pair holds one file: a numbered file of another number is closed first by its users.
    if (file != nullptr) {
        if (file->LogicalName() != DbLogicalName(logical)) return false;
        // Held already: one more user. Lookups that open the file per field come here.
        ++file->UserCount;
        buffer = file->RecordBuffer();
        return true;
    }
    if (AttachOpenDataFile(file, buffer, logical)) return true;

    const uint16_t keyCount = static_cast<uint16_t>(entry.Keys.size());
    if (!AllocRecordBuffer(buffer, entry.BufferSize, keyCount, entry.RecordLength)) return false;

    // A sibling product's file is taken from its directory when the settings switch it on; it is
    // that product's file, so it is opened but never created here.
    bool inSiblingProduct = false;
    std::string siblingDirectory;
    if (entry.Sibling != TSiblingProduct::None) {
        const bool atlas = entry.Sibling == TSiblingProduct::Atlas;
        if (atlas ? UseFennickData : UseLintaroData) {
            inSiblingProduct = true;
            name = entry.SiblingFileName;
            const std::string& setting = atlas ? FennickDataDir : LintaroDataDir;
            if (!setting.empty()) {
                siblingDirectory = CanonicalSiblingDirectory(setting);
                if (siblingDirectory.empty()) {
                    delete[] static_cast<uint8_t*>(buffer);
                    buffer = nullptr;
                    file = nullptr;
                    return false;
                }
            }
        }
    }
    const uint8_t createIfMissing = inSiblingProduct || entry.OpenOnly ? 0 : 1;
    if (TableFileBlocked(logical,
                         siblingDirectory.empty() ? DataDirectory + name : siblingDirectory + name)) {
        delete[] static_cast<uint8_t*>(buffer);
        buffer = nullptr;
        file = nullptr;
        return false;
    }
    TDbFile* constructed = nullptr;
    if (siblingDirectory.empty()) {
        constructed = TDbFile::ConstructInDataDir(logical, name, 0, 0, entry.Variable ? 1 : 0,
                                                  createIfMissing, entry.RecordLength, keyCount, buffer,
                                                  entry.BufferSize, entry.KeyBuilder, CatalogueRetryCount);
    } else {
        const std::string path = siblingDirectory + name;
        RepairInterruptedRebuild(path);
        constructed = TDbFile::Construct(logical, path, 0, 0, entry.Variable ? 1 : 0, createIfMissing,
                                         entry.RecordLength, keyCount, buffer, entry.BufferSize,
                                         entry.KeyBuilder, CatalogueRetryCount);
    }
    if (constructed == nullptr) {
        delete[] static_cast<uint8_t*>(buffer);
        buffer = nullptr;
        file = nullptr;
        return false;
    }
    file = constructed;
    if (entry.AutoFlush) file->SetAutoFlush(true);
    for (uint16_t k = 0; k < keyCount && DbShellStatus == 0; ++k)
        file->DefineKey(static_cast<uint16_t>(k + 1), entry.Keys[k].Length, entry.Keys[k].Duplicates);
    if (entry.AutoNumberKey != 0 && DbShellStatus == 0)
        file->DefineAutoNumber(entry.AutoNumberKey, static_cast<uint8_t*>(buffer) + 4);
    if (DbShellStatus == 0) file->SetProgressHandler(ShowIndexRebuildProgress);
    return true;
}
