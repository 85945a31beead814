/*
 * Opens and closes the settings and feature files, each through a global pair of file object and
 * record buffer. A constant entry per file gives its name, record lengths, key list and key
 * builder, and the open and close routines hand that entry with its pair to OpenCataloguePair and
 * ReleaseCataloguePair. Three opens do more the first time: the cluster spot file loses its
 * automatic flush, an empty station file is filled from the older list, and a 98-format logbook is
 * read at its first record. DbShellStatus carries the result of the record reads, with 0 for
 * success.
 */
#include "datafiles/catalogsettings.h"

#include "core/settings.h"
#include "datafiles/keybuild.h"
#include "datafiles/keyparts.h"
#include "engine/dberror.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"

// The pointers must start as null: OpenClusterSpotFile, OpenStationFile and OpenZalix98LogbookFile
// test theirs before opening, to tell a first open from a repeated one.
TDbFile* SetupFile = nullptr;
TSetupRecord* SetupBuffer = nullptr;
TDbFile* Setup2File = nullptr;
TSetup2Record* Setup2Buffer = nullptr;
TDbFile* ClusterSpotFile = nullptr;
uint8_t* ClusterSpotBuffer = nullptr;
TDbFile* DxSpotFile = nullptr;
uint8_t* DxSpotBuffer = nullptr;
TDbFile* WwvSpotFile = nullptr;
uint8_t* WwvSpotBuffer = nullptr;
TDbFile* ClusterSetupFile = nullptr;
uint8_t* ClusterSetupBuffer = nullptr;
TDbFile* SatelliteFile = nullptr;
uint8_t* SatelliteBuffer = nullptr;
TDbFile* StationFile = nullptr;
uint8_t* StationBuffer = nullptr;
TDbFile* OldStationFile = nullptr;
uint8_t* OldStationBuffer = nullptr;
TDbFile* ContestHeaderFile = nullptr;
uint8_t* ContestHeaderBuffer = nullptr;
TDbFile* ContestConfigFile = nullptr;
uint8_t* ContestConfigBuffer = nullptr;
TDbFile* ContestLogFile = nullptr;
uint8_t* ContestLogBuffer = nullptr;
TDbFile* ContestLogTempFile = nullptr;
uint8_t* ContestLogTempBuffer = nullptr;
TDbFile* ZlxContestLogFile = nullptr;
uint8_t* ZlxContestLogBuffer = nullptr;
TDbFile* ContestCallFile = nullptr;
uint8_t* ContestCallBuffer = nullptr;
TDbFile* ZlxLogbookListFile = nullptr;
uint8_t* ZlxLogbookListBuffer = nullptr;
TDbFile* Zalix98LogbookFile = nullptr;
uint8_t* Zalix98LogbookBuffer = nullptr;
TDbFile* LexiconFile = nullptr;
uint8_t* LexiconBuffer = nullptr;
TDbFile* StatTempFile = nullptr;
uint8_t* StatTempBuffer = nullptr;
TDbFile* LogPresetFile = nullptr;
uint8_t* LogPresetBuffer = nullptr;
TDbFile* LogCheckSettingsFile = nullptr;
uint8_t* LogCheckSettingsBuffer = nullptr;
TDbFile* RoundFile = nullptr;
uint8_t* RoundBuffer = nullptr;
TDbFile* QslImageFile = nullptr;
uint8_t* QslImageBuffer = nullptr;

namespace {

// Shorthand for the key lists below: U leaves the key's flag false, D sets it true. The place in a
// list is the key number, counted from 1, so the order of the keys matters to callers such as
// ReadFirst(1).
constexpr TCatalogueKey U(uint8_t length) {
    return {length, false};
}
constexpr TCatalogueKey D(uint8_t length) {
    return {length, true};
}

// The contest QSO keys; the earlier product's contest logs have the first 18.
const std::vector<TCatalogueKey> ContestQsoKeys = {
    D(8), D(22), D(14), U(5), D(6), D(14), D(1), D(6), D(21), D(7), D(6), D(6), D(5),
    D(2), D(2),  D(2),  D(2), D(8), D(6),  D(6), D(9), D(7),  D(7), D(6), D(3), D(2),
};

// Copies the first n keys in their order; n must not exceed the size of the list. The earlier
// product's contest log takes 18 of the 26 contest keys, so a new contest key belongs after the
// eighteenth. One inserted before it would change the key list of both files.
std::vector<TCatalogueKey> FirstKeys(const std::vector<TCatalogueKey>& keys, size_t n) {
    return std::vector<TCatalogueKey>(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n));
}

// clang-format off
const TCatalogueFile SetupEntry{"QVSETUP", false, 3530, 3530, {U(5)}, 1, true, SetupKeyBuilder};
// The number after the key list, where it is not 0, is the position of a U(5) key, as with the
// auto-number key 1 of the setup records. It is 3 for QVKK and QVLEX and 4 for the contest logs,
// whose fourth key is the U(5). A key inserted before that one shifts it, and the number has to
// follow.
const TCatalogueFile Setup2Entry{"QVSETUP2", false, 50408, 50408, {U(5)}, 1, true, Setup2KeyBuilder};
const TCatalogueFile ClusterSpotEntry{"QVCI", false, 163, 163,
    {U(5), D(6), D(6), D(6), D(22), D(6), D(1), D(6), D(6)}, 1, false, ClusterSpotKeyBuilder};
const TCatalogueFile DxSpotEntry{"QVDXCI", false, 111, 111, {D(8), D(18), D(10), D(10), D(1)}, 0, false,
    ClusterDxInfoKeyBuilder};
const TCatalogueFile WwvSpotEntry{"QVWWVCI", false, 125, 125, {D(8), D(1)}, 0, false, ClusterWwvKeyBuilder};
const TCatalogueFile ClusterSetupEntry{"QVCS", false, 4874, 4874, {U(5)}, 1, false, ClusterSetupKeyBuilder};
const TCatalogueFile SatelliteEntry{"QVSAT", false, 419, 419, {U(30), D(1)}, 0, false, SatelliteKeyBuilder};
// The length 1286 is repeated in the PutRecordText calls of ConvertOldStations and must change
// together with them.
const TCatalogueFile StationEntry{"QV3STN", false, 1286, 1286, {U(2)}, 0, false, StationKeyBuilder};
// ConvertOldStations reads this record with the same length of 58 and with fixed offsets, so the
// layout is tied to that routine.
const TCatalogueFile OldStationEntry{"QVSTN", false, 58, 58, {U(1)}, 0, false, OldStationKeyBuilder};
const TCatalogueFile ContestHeaderEntry{"QVKK", false, 379, 379, {D(26), D(5), U(5), D(1), D(25)}, 3, true,
    ContestCatalogueKeyBuilder};
const TCatalogueFile ContestConfigEntry{"QVKZ", false, 11608, 11608, {U(5)}, 0, true, ContestConfigKeyBuilder};
const TCatalogueFile ContestLogTempEntry{"QVLKTEMP", false, 216, 216, {U(5)}, 1, false, ContestTempQsoKeyBuilder};
const TCatalogueFile ContestCallEntry{"QVCCL", false, 46, 46, {U(14)}, 0, false, ContestCallKeyBuilder};
const TCatalogueFile ZlxLogbookListEntry{"ZLXLOGBL", false, 590, 590, {U(5), U(30)}, 1, false,
    OldLogbookListKeyBuilder};
// The first flag is true here and for QV3QSL, and in these two entries the lengths differ (616 and
// 64360 here). The entries with the flag false give one length twice, so the flag and both lengths
// have to be kept in step.
const TCatalogueFile LexiconEntry{"QVLEX", true, 616, 64360, {D(20), D(30), U(5)}, 3, false, LexiconKeyBuilder};
const TCatalogueFile StatTempEntry{"QV3SPTMP", false, 23, 23, {U(8)}, 0, false, StatTempKeyBuilder};
const TCatalogueFile LogPresetEntry{"QV3LOGV", false, 1585, 1585, {U(30)}, 0, false, LogPresetKeyBuilder};
const TCatalogueFile LogCheckSettingsEntry{"QV3LC", false, 1510, 1510, {U(20)}, 0, false,
    LogCheckSettingsKeyBuilder};
const TCatalogueFile RoundEntry{"QV3RU", false, 855, 855, {U(14), U(22), D(20), U(5)}, 0, false, RoundKeyBuilder};
const TCatalogueFile QslImageEntry{"QV3QSL", true, 30429, 64429, {U(15), U(10), D(35), U(15), D(20)}, 0, false,
    QslImageKeyBuilder};
// clang-format on

const TCatalogueFile ContestLogEntry{"QVLK", false, 216, 216, ContestQsoKeys, 4, true, ContestQsoKeyBuilder};
// This entry is built from ContestQsoKeys when the program starts. Objects of one source file are
// initialised in the order of their definitions, so the key list must stay above this line. The
// record is one byte shorter than that of QVLK, 215 against 216.
const TCatalogueFile ZlxContestLogEntry{
    "ZLXK", false, 215, 215, FirstKeys(ContestQsoKeys, 18), 4, false, OldContestQsoKeyBuilder};
// The given-name open of a 98-format logbook: another product's file, never created here.
const TCatalogueFile Zalix98LogbookEntry{
    "ZALIX98",
    false,
    721,
    721,
    {D(8), U(22), D(8), D(8), D(16), D(4), D(4), D(1), D(1), D(16), D(4), D(8)},
    0,
    false,
    Zalix98QsoKeyBuilder,
    TSiblingProduct::None,
    nullptr,
    true};

// The old station list fills the new one once, when the new one is still empty.
void ConvertOldStations() {
    // Probes the new list by its first key. Status 0 means that it already holds a station, and
    // then nothing is converted, so the old stations are not added a second time. While the list
    // stays empty, each first open tries again.
    StationFile->ReadFirst(1);
    if (DbShellStatus == 0) return;
    // Without the old list there is nothing to convert and nothing to close, and the new list
    // simply stays empty.
    if (!OpenOldStationFile()) return;
    OldStationFile->ReadFirst(1);
    // The test uses the status left by ReadFirst and then by ReadNext. ReadNext must therefore
    // remain the last database call in the loop body, after AddRecord.
    while (DbShellStatus == 0) {
        const TKeyRecord old(OldStationBuffer, 58);
        // Clears the buffer for each station, so that bytes not written below do not carry over
        // from the one added before.
        StationFile->ClearRecord();
        // The one-character code becomes a two-digit number, for example "A" gives "10". The
        // offsets in the new record advance by the text width plus one: 4 + 2 + 1 = 7, 7 + 255 + 1
        // = 263 and 263 + 255 + 1 = 519.
        PutRecordText(StationBuffer, 1286, 4, 2, OldStationCodeToNumber(old.Text(4)));
        PutRecordText(StationBuffer, 1286, 7, 255, old.Text(6));
        PutRecordText(StationBuffer, 1286, 263, 255, old.Text(17));
        PutRecordText(StationBuffer, 1286, 519, 255, old.Text(28));
        StationFile->AddRecord();
        OldStationFile->ReadNext(1);
    }
    // Balances the open made above; the new station file stays open for the caller.
    CloseOldStationFile();
}

} // namespace

// Looks at the first character only and ignores what follows it. The subtractions turn character
// codes into numbers: '7' is 55 - 48 = 7, 'C' is 67 - 55 = 12, and 'c' is 99 - 87 = 12 as well.
std::string OldStationCodeToNumber(const std::string& code) {
    if (code.empty()) return std::string();
    const char c = code[0];
    // Stays -1 when none of the three ranges matches, which gives the empty text below. Zero
    // cannot serve as that mark, because it is the number of code "0".
    int number = -1;
    if (c >= '0' && c <= '9') number = c - 48;
    if (c >= 'A' && c <= 'Z') number = c - 55;
    if (c >= 'a' && c <= 'z') number = c - 87;
    return number < 0 ? std::string() : FormatLongPicture("@@", number);
}

bool IsZalixLogbookFileName(const std::string& fileName) {
    // Explicit ranges keep the test independent of the locale: umlauts, blanks, colons and path
    // separators are all refused.
    auto plain = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
               c == '-';
    };
    // Finds the first dot and requires 1 to 8 characters before it and exactly 3 after it.
    // "ZLX23002.DAT" has its dot at 8 and a size of 12 = 8 + 4.
    const size_t dot = fileName.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8 || fileName.size() != dot + 4) return false;
    // Only the first dot is exempt. "A.B.C" passes the length test with its dot at 1 and size 5,
    // but fails here on the second dot.
    for (size_t i = 0; i < fileName.size(); ++i)
        if (i != dot && !plain(fileName[i])) return false;
    return true;
}

// The entry, file and buffer in an open and its close must belong together. Most pairs share the
// types TDbFile* and uint8_t*, so the compiler does not notice a mix-up.
bool OpenSetupFile() {
    return OpenCataloguePair(SetupEntry, SetupFile, SetupBuffer);
}
void CloseSetupFile() {
    ReleaseCataloguePair(SetupEntry, SetupFile, SetupBuffer);
}
bool OpenSetup2File() {
    return OpenCataloguePair(Setup2Entry, Setup2File, Setup2Buffer);
}
void CloseSetup2File() {
    ReleaseCataloguePair(Setup2Entry, Setup2File, Setup2Buffer);
}
bool OpenClusterSpotFile() {
    // Noted before the open, because a successful open sets the pointer and the difference is then
    // lost.
    const bool fresh = ClusterSpotFile == nullptr;
    if (!OpenCataloguePair(ClusterSpotEntry, ClusterSpotFile, ClusterSpotBuffer)) return false;
    // The received lines are written continuously: no flush after each one.
    if (fresh) ClusterSpotFile->SetAutoFlush(false);
    return true;
}
void CloseClusterSpotFile() {
    ReleaseCataloguePair(ClusterSpotEntry, ClusterSpotFile, ClusterSpotBuffer);
}
bool OpenDxSpotFile() {
    return OpenCataloguePair(DxSpotEntry, DxSpotFile, DxSpotBuffer);
}
void CloseDxSpotFile() {
    ReleaseCataloguePair(DxSpotEntry, DxSpotFile, DxSpotBuffer);
}
bool OpenWwvSpotFile() {
    return OpenCataloguePair(WwvSpotEntry, WwvSpotFile, WwvSpotBuffer);
}
void CloseWwvSpotFile() {
    ReleaseCataloguePair(WwvSpotEntry, WwvSpotFile, WwvSpotBuffer);
}
bool OpenClusterSetupFile() {
    return OpenCataloguePair(ClusterSetupEntry, ClusterSetupFile, ClusterSetupBuffer);
}
void CloseClusterSetupFile() {
    ReleaseCataloguePair(ClusterSetupEntry, ClusterSetupFile, ClusterSetupBuffer);
}
bool OpenSatelliteFile() {
    return OpenCataloguePair(SatelliteEntry, SatelliteFile, SatelliteBuffer);
}
void CloseSatelliteFile() {
    ReleaseCataloguePair(SatelliteEntry, SatelliteFile, SatelliteBuffer);
}
bool OpenStationFile() {
    const bool fresh = StationFile == nullptr;
    if (!OpenCataloguePair(StationEntry, StationFile, StationBuffer)) return false;
    // Runs after the pair is set, since the conversion works through StationFile and
    // StationBuffer. A repeated open skips it, as its probing read would replace the record that
    // another user has in the shared buffer. The outcome of the conversion does not affect the
    // return value.
    if (fresh) ConvertOldStations();
    return true;
}
void CloseStationFile() {
    ReleaseCataloguePair(StationEntry, StationFile, StationBuffer);
}
bool OpenOldStationFile() {
    return OpenCataloguePair(OldStationEntry, OldStationFile, OldStationBuffer);
}
void CloseOldStationFile() {
    ReleaseCataloguePair(OldStationEntry, OldStationFile, OldStationBuffer);
}
bool OpenContestHeaderFile() {
    return OpenCataloguePair(ContestHeaderEntry, ContestHeaderFile, ContestHeaderBuffer);
}
void CloseContestHeaderFile() {
    ReleaseCataloguePair(ContestHeaderEntry, ContestHeaderFile, ContestHeaderBuffer);
}
bool OpenContestConfigFile() {
    return OpenCataloguePair(ContestConfigEntry, ContestConfigFile, ContestConfigBuffer);
}
void CloseContestConfigFile() {
    ReleaseCataloguePair(ContestConfigEntry, ContestConfigFile, ContestConfigBuffer);
}
bool OpenContestQsoFile(int32_t contestLogNumber) {
    const std::string name = NumberedFileName("QVLK", contestLogNumber);
    // A number that gives no name is refused before the pair is touched.
    if (name.empty()) return false;
    return OpenCataloguePair(ContestLogEntry, ContestLogFile, ContestLogBuffer, name);
}
// Needs no number: there is one pair for the contest logs, and the release works on whichever log
// it holds.
void CloseContestQsoFile() {
    ReleaseCataloguePair(ContestLogEntry, ContestLogFile, ContestLogBuffer);
}
bool OpenContestTempQsoFile() {
    return OpenCataloguePair(ContestLogTempEntry, ContestLogTempFile, ContestLogTempBuffer);
}
void CloseContestTempQsoFile() {
    ReleaseCataloguePair(ContestLogTempEntry, ContestLogTempFile, ContestLogTempBuffer);
}
bool OpenZlxContestQsoFile(int32_t contestLogNumber) {
    const std::string name = NumberedFileName("ZLXK", contestLogNumber);
    // The same refusal as in OpenContestQsoFile, ahead of any change to the pair.
    if (name.empty()) return false;
    return OpenCataloguePair(ZlxContestLogEntry, ZlxContestLogFile, ZlxContestLogBuffer, name);
}
void CloseZlxContestQsoFile() {
    ReleaseCataloguePair(ZlxContestLogEntry, ZlxContestLogFile, ZlxContestLogBuffer);
}
bool OpenContestCallFile() {
    return OpenCataloguePair(ContestCallEntry, ContestCallFile, ContestCallBuffer);
}
void CloseContestCallFile() {
    ReleaseCataloguePair(ContestCallEntry, ContestCallFile, ContestCallBuffer);
}
bool OpenZlxLogbookListFile() {
    return OpenCataloguePair(ZlxLogbookListEntry, ZlxLogbookListFile, ZlxLogbookListBuffer);
}
void CloseZlxLogbookListFile() {
    ReleaseCataloguePair(ZlxLogbookListEntry, ZlxLogbookListFile, ZlxLogbookListBuffer);
}
bool OpenZalix98LogbookFile(const std::string& fileName) {
    // Only a bare name of the product's form: no directory, no way out of the data directory.
    if (!IsZalixLogbookFileName(fileName)) return false;
    // The name check guarantees a dot and three characters at the end, so cutting 4 is exact:
    // "ZLX23002.DAT" becomes "ZLX23002". This logical name serves both the existence test and the
    // open.
    const std::string logical = fileName.substr(0, fileName.size() - 4);
    const bool fresh = Zalix98LogbookFile == nullptr;
    // A missing logbook is reported, never made: the engine keeps the data in base name + ".DAT".
    if (!OsFileExists(OsResolveFileName(DataDirectory + logical + ".DAT"))) return false;
    if (!OpenCataloguePair(Zalix98LogbookEntry, Zalix98LogbookFile, Zalix98LogbookBuffer, logical, fileName))
        return false;
    // Only a first open reads, so a repeated one leaves the current record alone. The result of
    // the read is not returned: a logbook without a first record still gives true, and
    // DbShellStatus tells the difference.
    if (fresh && DbShellStatus == 0) Zalix98LogbookFile->ReadFirst(1);
    return true;
}
// Counterpart of OpenZalix98LogbookFile, despite the different name.
void CloseZalix98QsoFile() {
    ReleaseCataloguePair(Zalix98LogbookEntry, Zalix98LogbookFile, Zalix98LogbookBuffer);
}
bool OpenLexiconFile() {
    return OpenCataloguePair(LexiconEntry, LexiconFile, LexiconBuffer);
}
void CloseLexiconFile() {
    ReleaseCataloguePair(LexiconEntry, LexiconFile, LexiconBuffer);
}
bool OpenStatTempFile() {
    return OpenCataloguePair(StatTempEntry, StatTempFile, StatTempBuffer);
}
void CloseStatTempFile() {
    ReleaseCataloguePair(StatTempEntry, StatTempFile, StatTempBuffer);
}
bool OpenLogPresetFile() {
    return OpenCataloguePair(LogPresetEntry, LogPresetFile, LogPresetBuffer);
}
void CloseLogPresetFile() {
    ReleaseCataloguePair(LogPresetEntry, LogPresetFile, LogPresetBuffer);
}
bool OpenLogCheckSettingsFile() {
    return OpenCataloguePair(LogCheckSettingsEntry, LogCheckSettingsFile, LogCheckSettingsBuffer);
}
void CloseLogCheckSettingsFile() {
    ReleaseCataloguePair(LogCheckSettingsEntry, LogCheckSettingsFile, LogCheckSettingsBuffer);
}
bool OpenRoundFile() {
    return OpenCataloguePair(RoundEntry, RoundFile, RoundBuffer);
}
void CloseRoundFile() {
    ReleaseCataloguePair(RoundEntry, RoundFile, RoundBuffer);
}
bool OpenQslImageFile() {
    return OpenCataloguePair(QslImageEntry, QslImageFile, QslImageBuffer);
}
void CloseQslImageFile() {
    ReleaseCataloguePair(QslImageEntry, QslImageFile, QslImageBuffer);
}
