/*
 * Keeps the file objects, record buffers and catalogue entries of the import, QSL, photo,
 * logbook-list and label tables, and opens and closes each through its entry. An open routine
 * hands its entry and global pair to OpenCataloguePair, and the matching close hands the same pair
 * to ReleaseCataloguePair. Three opens do more when their pair was empty before: they add default
 * import formats, correct a stored logbook name, or update and merge label designs. Those steps
 * work directly on the shared buffers and judge each engine call by the global DbShellStatus, so
 * the order of calls matters.
 */
#include "datafiles/cataloglists.h"

#include "datafiles/keybuild.h"
#include "datafiles/keyparts.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"

#include <cstring>

// The start value -1 lies outside the 0..9999 that NumberedFileName accepts, so no file name can
// be formed from it before a real number is set.
int32_t CurrentLogbookNumber = -1;

// In each pair below, nullptr means not open. The first open leaves the object's UserCount at 0
// and each further one adds 1, so after three opens it is 2: two closes count it down and the
// third destroys the object, frees the buffer and empties the pair. Pointers kept elsewhere are
// invalid from then on.
TDbFile* ImportFormatFile = nullptr;
uint8_t* ImportFormatBuffer = nullptr;
TDbFile* ImportFieldMapFile = nullptr;
uint8_t* ImportFieldMapBuffer = nullptr;
TDbFile* QslViaFile = nullptr;
uint8_t* QslViaBuffer = nullptr;
TDbFile* QslManagerFile = nullptr;
uint8_t* QslManagerBuffer = nullptr;
TDbFile* QslManager2File = nullptr;
uint8_t* QslManager2Buffer = nullptr;
TDbFile* MainPhotoFile = nullptr;
uint8_t* MainPhotoBuffer = nullptr;
TDbFile* FnQslImageFile = nullptr;
uint8_t* FnQslImageBuffer = nullptr;
TDbFile* ProjectFile = nullptr;
TProjectRecord* CurrentProject = nullptr;
TDbFile* PreviousLogbookListFile = nullptr;
// Shares the record type of CurrentProject, as both logbook lists have the same fixed part and
// largest record.
TProjectRecord* PreviousLogbookListBuffer = nullptr;
TDbFile* LabelSheetFile = nullptr;
uint8_t* LabelSheetBuffer = nullptr;
TDbFile* OwnLabelSheetFile = nullptr;
uint8_t* OwnLabelSheetBuffer = nullptr;
TDbFile* CardFormatFile = nullptr;
uint8_t* CardFormatBuffer = nullptr;
TDbFile* OwnCardFormatFile = nullptr;
uint8_t* OwnCardFormatBuffer = nullptr;
TDbFile* LabelTemplateFile = nullptr;
uint8_t* LabelTemplateBuffer = nullptr;
TDbFile* LabelBFile = nullptr;
uint8_t* LabelBBuffer = nullptr;
TDbFile* LabelFile = nullptr;
uint8_t* CurrentLabelRecord = nullptr;
TDbFile* LabelPrintSetupFile = nullptr;
uint8_t* LabelPrintSetupBuffer = nullptr;
TDbFile* LabelTemplateSetupFile = nullptr;
uint8_t* LabelTemplateSetupBuffer = nullptr;
TDbFile* LabelSymbolFile = nullptr;
uint8_t* LabelSymbolBuffer = nullptr;
TDbFile* QsoSelectionFile = nullptr;
uint8_t* QsoSelectionBuffer = nullptr;

namespace {

// Key that refuses a second record with the same value; the number is the key length in bytes,
// which a search text has to match.
constexpr TCatalogueKey U(uint8_t length) {
    return {length, false};
}
// Key that admits several records with the same value, so a find on it need not identify one
// record.
constexpr TCatalogueKey D(uint8_t length) {
    return {length, true};
}

// clang-format off
const TCatalogueFile ImportFormatEntry{"QVIH", false, 141, 141, {U(5), U(30)}, 1, false, ImportFormatKeyBuilder};
// The values after the name are: variable length or not, fixed part, buffer size, keys in engine
// order starting at 1, the automatically numbered key (0 for none), flushing, and the key builder.
// Reordering the keys changes the numbers that ReadFind and ReadNext are called with.
const TCatalogueFile ImportFieldMapEntry{"QVIN", false, 54, 54, {U(5), D(10)}, 1, false, ImportFieldMapKeyBuilder};
const TCatalogueFile QslViaEntry{"QVQSLVIA", false, 63, 63, {U(22)}, 0, false, QslViaKeyBuilder};
const TCatalogueFile QslManagerEntry{"QVQSLM", false, 44, 44, {D(12), D(16)}, 0, false, QslManagerKeyBuilder};
const TCatalogueFile QslManager2Entry{"QVQSLO", false, 98, 98, {D(12)}, 0, false, QslManager2KeyBuilder};
// For variable records the difference of the two sizes is the room for the variable part, here
// 64078 - 30078 = 34000 bytes. The sum has to stay below 65536 because lengths are 16-bit.
const TCatalogueFile MainPhotoEntry{"QVB", true, 30078, 64078, {D(10)}, 0, false, MainPhotoKeyBuilder};
// The last two values name the sibling product and its stored file name. When the settings switch
// that sibling on, the file is opened under this name and is not created if missing.
const TCatalogueFile FnQslImageEntry{"FNQSL", true, 30429, 64429, {U(15), U(10), D(35), U(15), D(20)}, 0, false, QslImageKeyBuilder, TSiblingProduct::Atlas, "FNQSL"};
const TCatalogueFile ProjectEntry{"QV3PRO", true, 14699, 54699, {U(5), D(20), D(8), D(20)}, 1, true, LogbookListKeyBuilder};
const TCatalogueFile PreviousLogbookListEntry{"QVPRO", true, 14699, 54699, {U(5), D(20)}, 1, true, PreviousLogbookListKeyBuilder};
const TCatalogueFile LabelSheetEntry{"QVL1001", false, 188, 188, {U(30), D(22), U(31)}, 0, true, LabelSheetKeyBuilder};
// Same layout and key builder as QVL1001, but only this table can come from the sibling product's
// directory.
const TCatalogueFile OwnLabelSheetEntry{"QVL1EE1", false, 188, 188, {U(30), D(22), U(31)}, 0, true, LabelSheetKeyBuilder, TSiblingProduct::Label, "LTPR1EE1"};
const TCatalogueFile CardFormatEntry{"QVL1002", false, 103, 103, {U(30)}, 0, true, CardFormatKeyBuilder};
const TCatalogueFile OwnCardFormatEntry{"QVL1EE2", false, 103, 103, {U(30)}, 0, true, CardFormatKeyBuilder, TSiblingProduct::Label, "LTPR1EE2"};
const TCatalogueFile LabelTemplateEntry{"QVLABELV", true, 3317, 63317, {U(35)}, 0, false, LabelTemplateKeyBuilder};
// This table, QVLABELV and QVLABELS agree in sizes, key and key builder, which is what lets
// UpdateLabelDesigns copy a whole record from here into QVLABELS.
const TCatalogueFile LabelBEntry{"QVLABELB", true, 3317, 63317, {U(35)}, 0, false, LabelTemplateKeyBuilder, TSiblingProduct::Label, "LTLABELB"};
const TCatalogueFile LabelEntry{"QVLABELS", true, 3317, 63317, {U(35)}, 0, true, LabelTemplateKeyBuilder, TSiblingProduct::Label, "LTLABELS"};
const TCatalogueFile LabelPrintSetupEntry{"QVLABELN", true, 1016, 61016, {U(5)}, 1, true, LabelPrintSetupKeyBuilder, TSiblingProduct::Label, "LTLABELN"};
const TCatalogueFile LabelTemplateSetupEntry{"QVLABENV", true, 1016, 61016, {U(5)}, 1, true, LabelTemplateSetupKeyBuilder};
const TCatalogueFile LabelSymbolEntry{"QVL1004", true, 178, 60178, {U(30)}, 0, true, LabelSymbolKeyBuilder, TSiblingProduct::Label, "LTPR1004"};
const TCatalogueFile QsoSelectionEntry{"QVSELECT", false, 32, 32, {U(5), U(5)}, 1, false, QsoSelectionKeyBuilder};
// clang-format on

constexpr int LabelFixedLength = 3317;
// Has to equal the buffer size in LabelEntry and LabelBEntry, since UpdateLabelDesigns copies this
// many bytes between the two buffers.
constexpr int LabelMaxLength = 63317;

// Adds whichever of the four names is not yet stored. It runs at every fresh open, so a predefined
// format that was deleted comes back the next time.
void AddPredefinedImportFormats() {
    for (const char* name : {"ADIF", "WIN-ZALIX32", "QUORVANTE", "QUORVANTE3"}) {
        // Key 2 is 30 bytes long, so the name is padded to full length: "ADIF" gets 26 more
        // characters.
        ImportFormatFile->ReadFind(2, PadStr(name, 30));
        if (DbShellStatus == 0) continue;
        ImportFormatFile->ClearRecord();
        // The name starts at 8, behind the 4-byte number at offset 4 that the auto-number of key 1
        // uses. The record was cleared first so that nothing of an earlier one is stored with it.
        PutRecordText(ImportFormatBuffer, 141, 8, 30, name);
        ImportFormatFile->AddRecord();
    }
}

// The first logbook of early installations was named LB300000.DAT.
void CorrectFirstLogbookName() {
    // Key 1 is the logbook number, so only logbook 1 is looked at; once corrected, its name no
    // longer matches and later opens change nothing.
    ProjectFile->ReadFind(1, LongToKey5(1));
    if (DbShellStatus != 0) return;
    if (TKeyRecord(CurrentProject, ProjectFixedLength).Text(29) != "LB300000.DAT") return;
    const int length = ProjectFixedLength + CurrentProject->Logbook.VariableLength;
    if (length > ProjectRecordMaxLength) return; // a damaged length is never written back
    PutRecordText(CurrentProject, ProjectFixedLength, 29, 12, "LB300001.DAT");
    // The engine has to be told the full length of a variable record before it is written, here
    // the fixed part plus the stored variable length.
    ProjectFile->SetVarRecLength(static_cast<uint16_t>(length));
    ProjectFile->UpdateRecord();
}

// The length of a label design from its variable-part length at +3175; 0 when it cannot be one.
int LabelRecordLength(const uint8_t* record) {
    // A variable part of 1000 gives 3317 + 1000 = 4317. One of 60000 gives exactly 63317 and is
    // still accepted, while 60001 gives 63318 and returns 0. Accepted lengths therefore fit the
    // 16-bit parameter of SetVarRecLength.
    const int length = LabelFixedLength + TKeyRecord(record, LabelFixedLength).Word(3175);
    return length <= LabelMaxLength ? length : 0;
}

// Runs in two passes over the open label file: first it renames the product mark in stored
// designs, then it takes over designs from the second set. If the sibling product's label file is
// in use, both passes write to that file.
void UpdateLabelDesigns() {
    // OpenCatalogueFile can return true with an error left in DbShellStatus, for instance from
    // defining a key, so the status is checked before anything is read.
    if (DbShellStatus != 0) return;
    // Designs of the earlier product's 2000 edition belong to the previous version's format.
    LabelFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const int length = LabelRecordLength(CurrentLabelRecord);
        if (length != 0 && TKeyRecord(CurrentLabelRecord, LabelFixedLength).Text(2206) == "ZALIX2000") {
            // The mark at 2206 lies outside the texts at 8 and 19 that the search below builds its
            // key from, so the walk along key 1 can go on after the update.
            PutRecordText(CurrentLabelRecord, LabelFixedLength, 2206, 10, "QUORVANTE");
            LabelFile->SetVarRecLength(static_cast<uint16_t>(length));
            LabelFile->UpdateRecord();
        }
        // The loop condition sees the status of this read, not that of the update before it, so a
        // design that could not be written does not end the pass.
        LabelFile->ReadNext(1);
    }
    // The second set of designs joins the stored ones where its category and name are new. A design
    // whose full key exists already is refused by the add and stays out.
    if (!OpenLabelBFile()) return;
    LabelBFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const TKeyRecord design(LabelBBuffer, LabelFixedLength);
        const int length = LabelRecordLength(LabelBBuffer);
        // The 35-byte key is made of 10 characters from offset 8, 20 from offset 19 and a 5-byte
        // number, here 0. The find works on LabelFile and its buffer, so the design waiting in
        // LabelBBuffer stays as read.
        LabelFile->ReadFind(1, design.P(8, 10) + design.P(19, 20) + LongToKey5(0));
        if (DbShellStatus != 0 && length != 0) {
            LabelFile->ClearRecord();
            // Replaces the whole cleared buffer, fixed and variable part alike; clearing after the
            // copy would wipe the design.
            std::memcpy(CurrentLabelRecord, LabelBBuffer, LabelMaxLength);
            LabelFile->SetVarRecLength(static_cast<uint16_t>(length));
            LabelFile->AddRecord();
        }
        // Both files report through the same DbShellStatus, so this read has to come last in the
        // loop: after a successful takeover or a failed find, it alone decides whether to
        // continue.
        LabelBFile->ReadNext(1);
    }
    CloseLabelBFile();
}

} // namespace

bool OpenImportFormatFile() {
    // Has to be noted before the open fills the pointer. Further users of an open file skip the
    // additions, which would otherwise overwrite the record in the shared buffer.
    const bool fresh = ImportFormatFile == nullptr;
    if (!OpenCataloguePair(ImportFormatEntry, ImportFormatFile, ImportFormatBuffer)) return false;
    if (fresh) AddPredefinedImportFormats();
    return true;
}
void CloseImportFormatFile() {
    ReleaseCataloguePair(ImportFormatEntry, ImportFormatFile, ImportFormatBuffer);
}
bool OpenImportFieldMapFile() {
    return OpenCataloguePair(ImportFieldMapEntry, ImportFieldMapFile, ImportFieldMapBuffer);
}
void CloseImportFieldMapFile() {
    ReleaseCataloguePair(ImportFieldMapEntry, ImportFieldMapFile, ImportFieldMapBuffer);
}
bool OpenQslViaFile() {
    return OpenCataloguePair(QslViaEntry, QslViaFile, QslViaBuffer);
}
void CloseQslViaFile() {
    ReleaseCataloguePair(QslViaEntry, QslViaFile, QslViaBuffer);
}
bool OpenQslManagerFile() {
    return OpenCataloguePair(QslManagerEntry, QslManagerFile, QslManagerBuffer);
}
void CloseQslManagerFile() {
    ReleaseCataloguePair(QslManagerEntry, QslManagerFile, QslManagerBuffer);
}
bool OpenQslManager2File() {
    return OpenCataloguePair(QslManager2Entry, QslManager2File, QslManager2Buffer);
}
void CloseQslManager2File() {
    ReleaseCataloguePair(QslManager2Entry, QslManager2File, QslManager2Buffer);
}
bool OpenMainPhotoFile() {
    return OpenCataloguePair(MainPhotoEntry, MainPhotoFile, MainPhotoBuffer);
}
void CloseMainPhotoFile() {
    ReleaseCataloguePair(MainPhotoEntry, MainPhotoFile, MainPhotoBuffer);
}
bool OpenFnQslImageFile() {
    return OpenCataloguePair(FnQslImageEntry, FnQslImageFile, FnQslImageBuffer);
}
void CloseFnQslImageFile() {
    ReleaseCataloguePair(FnQslImageEntry, FnQslImageFile, FnQslImageBuffer);
}
// The name correction leaves its own status in DbShellStatus, even when logbook 1 simply does not
// exist; the return value only says that the pair is open.
bool OpenProjectFile() {
    const bool fresh = ProjectFile == nullptr;
    if (!OpenCataloguePair(ProjectEntry, ProjectFile, CurrentProject)) return false;
    if (fresh) CorrectFirstLogbookName();
    return true;
}
void CloseProjectFile() {
    ReleaseCataloguePair(ProjectEntry, ProjectFile, CurrentProject);
}
// The entry is not marked as open-only, so a missing list is created empty instead of making the
// open fail.
bool OpenPreviousLogbookListFile() {
    return OpenCataloguePair(PreviousLogbookListEntry, PreviousLogbookListFile, PreviousLogbookListBuffer);
}
void ClosePreviousLogbookListFile() {
    ReleaseCataloguePair(PreviousLogbookListEntry, PreviousLogbookListFile, PreviousLogbookListBuffer);
}
bool OpenLabelSheetFile() {
    return OpenCataloguePair(LabelSheetEntry, LabelSheetFile, LabelSheetBuffer);
}
void CloseLabelSheetFile() {
    ReleaseCataloguePair(LabelSheetEntry, LabelSheetFile, LabelSheetBuffer);
}
bool OpenOwnLabelSheetFile() {
    return OpenCataloguePair(OwnLabelSheetEntry, OwnLabelSheetFile, OwnLabelSheetBuffer);
}
void CloseOwnLabelSheetFile() {
    ReleaseCataloguePair(OwnLabelSheetEntry, OwnLabelSheetFile, OwnLabelSheetBuffer);
}
bool OpenCardFormatFile() {
    return OpenCataloguePair(CardFormatEntry, CardFormatFile, CardFormatBuffer);
}
void CloseCardFormatFile() {
    ReleaseCataloguePair(CardFormatEntry, CardFormatFile, CardFormatBuffer);
}
bool OpenOwnCardFormatFile() {
    return OpenCataloguePair(OwnCardFormatEntry, OwnCardFormatFile, OwnCardFormatBuffer);
}
void CloseOwnCardFormatFile() {
    ReleaseCataloguePair(OwnCardFormatEntry, OwnCardFormatFile, OwnCardFormatBuffer);
}
bool OpenLabelTemplateFile() {
    return OpenCataloguePair(LabelTemplateEntry, LabelTemplateFile, LabelTemplateBuffer);
}
void CloseLabelTemplateFile() {
    ReleaseCataloguePair(LabelTemplateEntry, LabelTemplateFile, LabelTemplateBuffer);
}
// UpdateLabelDesigns also opens this file. If it is already in use then, the pass moves through
// the same shared buffer and its close merely gives back the extra use.
bool OpenLabelBFile() {
    return OpenCataloguePair(LabelBEntry, LabelBFile, LabelBBuffer);
}
void CloseLabelBFile() {
    ReleaseCataloguePair(LabelBEntry, LabelBFile, LabelBBuffer);
}
// A fresh open can rewrite and add many records before it returns, and the buffer then holds
// whatever the last step left there, so callers have to read the design they want.
bool OpenLabelFile() {
    const bool fresh = LabelFile == nullptr;
    if (!OpenCataloguePair(LabelEntry, LabelFile, CurrentLabelRecord)) return false;
    if (fresh) UpdateLabelDesigns();
    return true;
}
void CloseLabelFile() {
    ReleaseCataloguePair(LabelEntry, LabelFile, CurrentLabelRecord);
}
bool OpenLabelPrintSetupFile() {
    return OpenCataloguePair(LabelPrintSetupEntry, LabelPrintSetupFile, LabelPrintSetupBuffer);
}
void CloseLabelPrintSetupFile() {
    ReleaseCataloguePair(LabelPrintSetupEntry, LabelPrintSetupFile, LabelPrintSetupBuffer);
}
// Uses the same record sizes as the print setup file, but has no sibling file and so stays in the
// data directory.
bool OpenLabelTemplateSetupFile() {
    return OpenCataloguePair(LabelTemplateSetupEntry, LabelTemplateSetupFile, LabelTemplateSetupBuffer);
}
void CloseLabelTemplateSetupFile() {
    ReleaseCataloguePair(LabelTemplateSetupEntry, LabelTemplateSetupFile, LabelTemplateSetupBuffer);
}
bool OpenLabelSymbolFile() {
    return OpenCataloguePair(LabelSymbolEntry, LabelSymbolFile, LabelSymbolBuffer);
}
void CloseLabelSymbolFile() {
    ReleaseCataloguePair(LabelSymbolEntry, LabelSymbolFile, LabelSymbolBuffer);
}
bool OpenQsoSelectionFile() {
    return OpenCataloguePair(QsoSelectionEntry, QsoSelectionFile, QsoSelectionBuffer);
}
// Each successful open needs exactly one close: an extra close would take the file from another
// user, while on an empty pair it does nothing.
void CloseQsoSelectionFile() {
    ReleaseCataloguePair(QsoSelectionEntry, QsoSelectionFile, QsoSelectionBuffer);
}
