/*
 * Opens and closes the files of three older log formats: for each, a logbook named by the current
 * project and a work file of selected QSOs under a fixed name. A file object and its record buffer
 * form a pair of globals, filled by OpenCataloguePair and released by ReleaseCataloguePair with
 * the same catalogue entry. Before a logbook is opened, CurrentLogbookFileName checks the project,
 * the form of the name and the file's existence. InstallOlderFormatQsoFiles puts the routines into
 * one table per format, through which other code reaches them.
 */
#include "datafiles/oldlogfiles.h"

#include "datafiles/catalog.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/keybuild.h"
#include "datafiles/logbuch.h"
#include "datafiles/records.h"
#include "core/settings.h"
#include "engine/dberror.h"
#include "platform/os/osfile.h"

#include <algorithm>

TDbFile* Zalix98SelectedQsoFile = nullptr;
uint8_t* Zalix98SelectedQsoBuffer = nullptr;
TDbFile* Zalix99LogbookFile = nullptr;
uint8_t* Zalix99LogbookBuffer = nullptr;
TDbFile* Zalix99SelectedQsoFile = nullptr;
uint8_t* Zalix99SelectedQsoBuffer = nullptr;
TDbFile* Zalix2000LogbookFile = nullptr;
uint8_t* Zalix2000LogbookBuffer = nullptr;
TDbFile* Zalix2000SelectedQsoFile = nullptr;
uint8_t* Zalix2000SelectedQsoBuffer = nullptr;

namespace {

// D and U differ only in the flag, true here and false in U, so the key lists below read as
// lengths with a letter for the flag.
constexpr TCatalogueKey D(uint8_t length) {
    return {length, true};
}
constexpr TCatalogueKey U(uint8_t length) {
    return {length, false};
}

// The length goes in twice and whatever the entries share is fixed here, so a definition below
// states only what sets it apart.
TCatalogueFile Entry(const char* name, uint16_t length, std::vector<TCatalogueKey> keys,
                     TDbKeyBuilder builder, bool openOnly) {
    return TCatalogueFile{
        name,    false,   length, length, std::move(keys), 0, false, builder, TSiblingProduct::None,
        nullptr, openOnly};
}

// The order of the lengths matters: an entry pairs the list with a key builder, so list and
// builder have to change together.
const std::vector<TCatalogueKey> Keys98 = {D(8), U(22), D(8), D(8),  D(16), D(4),
                                           D(4), D(1),  D(1), D(16), D(4),  D(8)};
const std::vector<TCatalogueKey> Keys99 = {D(8), U(22), D(8), D(16), D(1),  D(16), D(4),
                                           D(8), D(8),  D(4), D(4),  D(13), D(13), D(18)};
// Differs from Keys99 in the third key, 18 long instead of 8, and in the two keys added at the
// end.
const std::vector<TCatalogueKey> Keys2000 = {D(8), U(22), D(18), D(16), D(1),  D(16), D(4),  D(8),
                                             D(8), D(4),  D(4),  D(13), D(13), D(18), D(15), D(8)};
std::vector<TCatalogueKey> Keys2000Selected() {
    std::vector<TCatalogueKey> keys = Keys2000;
    // The extra keys go at the end of a copy, so the 16 shared ones keep their positions and
    // Keys2000 itself stays as it is.
    keys.insert(keys.end(), {D(28), U(22), U(22)});
    return keys;
}

// The logbooks are the operator's files: opened where they are, never made up when missing.
const TCatalogueFile Zalix98SelectedEntry = Entry("LTPRQSO8", 721, Keys98, Zalix98QsoKeyBuilder, false);
const TCatalogueFile Zalix99LogbookEntry = Entry("ZALIX99", 293, Keys99, Zalix99QsoKeyBuilder, true);
const TCatalogueFile Zalix99SelectedEntry = Entry("LTPRQSO9", 293, Keys99, Zalix99QsoKeyBuilder, false);
const TCatalogueFile Zalix2000LogbookEntry = Entry("ZALIX2000", 293, Keys2000, Zalix2000QsoKeyBuilder, true);
// Built during static initialisation from Keys2000, which must therefore stay defined above this
// line.
const TCatalogueFile Zalix2000SelectedEntry =
    Entry("VQSO2000", 293, Keys2000Selected(), Zalix2000SelectedQsoKeyBuilder, false);

// The logbook file name of the current project, when it has the product's bare form.
bool CurrentLogbookFileName(std::string& fileName) {
    if (CurrentProject == nullptr) return false;
    const uint8_t* stored = CurrentProject->Logbook.FileName;
    // The first byte holds the length and the text follows it. The cap of 12 is the longest 8.3
    // name, such as ZLX23002.DAT.
    fileName.assign(reinterpret_cast<const char*>(stored + 1), std::min<int>(stored[0], 12));
    if (!IsZalixLogbookFileName(fileName)) return false;
    // A missing logbook is the caller's to report: the engine would make an empty one or end the
    // program, so it is looked for first (the engine keeps the data in base name + ".DAT").
    return OsFileExists(OsResolveFileName(DataDirectory + OlderLogbookLogicalName(fileName) + ".DAT"));
}

bool OpenLogbook(const TCatalogueFile& entry, TDbFile*& file, uint8_t*& buffer) {
    std::string fileName;
    // On this early return the caller's file and buffer pointers are left untouched.
    if (!CurrentLogbookFileName(fileName)) return false;
    return OpenCataloguePair(entry, file, buffer, OlderLogbookLogicalName(fileName), fileName);
}

} // namespace

const TCatalogueFile& Zalix2000LogbookCatalogue() {
    return Zalix2000LogbookEntry;
}

std::string OlderLogbookLogicalName(const std::string& fileName) {
    // Cuts four characters without looking for the dot, so it relies on an extension of three
    // letters. A name of four characters or fewer comes back whole.
    return fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : fileName;
}

bool OpenZalix98QsoFile() {
    std::string fileName;
    // Does not go through OpenLogbook, because this pair belongs to the catalogue and has its own
    // open routine.
    return CurrentLogbookFileName(fileName) && OpenZalix98LogbookFile(fileName);
}
bool OpenZalix98SelectedQsoFile() {
    return OpenCataloguePair(Zalix98SelectedEntry, Zalix98SelectedQsoFile, Zalix98SelectedQsoBuffer);
}
void CloseZalix98SelectedQsoFile() {
    ReleaseCataloguePair(Zalix98SelectedEntry, Zalix98SelectedQsoFile, Zalix98SelectedQsoBuffer);
}
bool OpenZalix99QsoFile() {
    return OpenLogbook(Zalix99LogbookEntry, Zalix99LogbookFile, Zalix99LogbookBuffer);
}
void CloseZalix99QsoFile() {
    ReleaseCataloguePair(Zalix99LogbookEntry, Zalix99LogbookFile, Zalix99LogbookBuffer);
}
bool OpenZalix99SelectedQsoFile() {
    return OpenCataloguePair(Zalix99SelectedEntry, Zalix99SelectedQsoFile, Zalix99SelectedQsoBuffer);
}
void CloseZalix99SelectedQsoFile() {
    ReleaseCataloguePair(Zalix99SelectedEntry, Zalix99SelectedQsoFile, Zalix99SelectedQsoBuffer);
}
bool OpenZalix2000QsoFile() {
    return OpenLogbook(Zalix2000LogbookEntry, Zalix2000LogbookFile, Zalix2000LogbookBuffer);
}
void CloseZalix2000QsoFile() {
    ReleaseCataloguePair(Zalix2000LogbookEntry, Zalix2000LogbookFile, Zalix2000LogbookBuffer);
}
bool OpenZalix2000SelectedQsoFile() {
    return OpenCataloguePair(Zalix2000SelectedEntry, Zalix2000SelectedQsoFile, Zalix2000SelectedQsoBuffer);
}
void CloseZalix2000SelectedQsoFile() {
    ReleaseCataloguePair(Zalix2000SelectedEntry, Zalix2000SelectedQsoFile, Zalix2000SelectedQsoBuffer);
}

void InstallOlderFormatQsoFiles() {
    // The members are filled by position: open and close the logbook, open and close the
    // selection, then the two file getters. The getters are lambdas that read the global when
    // called, since the pointer changes with each open and close.
    Zalix98QsoFiles = {OpenZalix98QsoFile,
                       CloseZalix98QsoFile,
                       OpenZalix98SelectedQsoFile,
                       CloseZalix98SelectedQsoFile,
                       [] { return Zalix98LogbookFile; },
                       [] { return Zalix98SelectedQsoFile; }};
    Zalix99QsoFiles = {OpenZalix99QsoFile,
                       CloseZalix99QsoFile,
                       OpenZalix99SelectedQsoFile,
                       CloseZalix99SelectedQsoFile,
                       [] { return Zalix99LogbookFile; },
                       [] { return Zalix99SelectedQsoFile; }};
    Zalix2000QsoFiles = {OpenZalix2000QsoFile,
                         CloseZalix2000QsoFile,
                         OpenZalix2000SelectedQsoFile,
                         CloseZalix2000SelectedQsoFile,
                         [] { return Zalix2000LogbookFile; },
                         [] { return Zalix2000SelectedQsoFile; }};
}
