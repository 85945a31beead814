// Catalogue of the settings and feature files: the two setup records, the DX-cluster stores, the
// satellites, the station sets, the contest module's files, the earlier product's logbook list and
// 98-format logbooks, the lexicon, the statistics work list, the log-entry presets, the stored
// LogCheck queries, the round list and the QSL card image index.
//
// Each pair: <Name>File (the file object, nullptr while closed) and <Name>Buffer (its record buffer).
// Open routines return true when the pair is set; see datafiles/catalog.h for the sharing rules.
#pragma once

#include "datafiles/catalog.h"
#include "datafiles/setuprec.h"

#include <cstdint>
#include <string>

extern TDbFile* SetupFile; // "QVSETUP", one record, key 1 the auto-number
extern TSetupRecord* SetupBuffer;
extern TDbFile* Setup2File; // "QVSETUP2"
extern TSetup2Record* Setup2Buffer;
extern TDbFile* ClusterSpotFile; // "QVCI", lines received from the cluster
extern uint8_t* ClusterSpotBuffer;
extern TDbFile* DxSpotFile; // "QVDXCI"
extern uint8_t* DxSpotBuffer;
extern TDbFile* WwvSpotFile; // "QVWWVCI"
extern uint8_t* WwvSpotBuffer;
extern TDbFile* ClusterSetupFile; // "QVCS"
extern uint8_t* ClusterSetupBuffer;
extern TDbFile* SatelliteFile; // "QVSAT"
extern uint8_t* SatelliteBuffer;
extern TDbFile* StationFile; // "QV3STN"
extern uint8_t* StationBuffer;
extern TDbFile* OldStationFile; // "QVSTN" of the previous version
extern uint8_t* OldStationBuffer;
extern TDbFile* ContestHeaderFile; // "QVKK"
extern uint8_t* ContestHeaderBuffer;
extern TDbFile* ContestConfigFile; // "QVKZ"
extern uint8_t* ContestConfigBuffer;
extern TDbFile* ContestLogFile; // "QVLK" + contest log number
extern uint8_t* ContestLogBuffer;
extern TDbFile* ContestLogTempFile; // "QVLKTEMP"
extern uint8_t* ContestLogTempBuffer;
extern TDbFile* ZlxContestLogFile; // "ZLXK" + number, the earlier product's contest logs
extern uint8_t* ZlxContestLogBuffer;
extern TDbFile* ContestCallFile; // "QVCCL"
extern uint8_t* ContestCallBuffer;
extern TDbFile* ZlxLogbookListFile; // "ZLXLOGBL"
extern uint8_t* ZlxLogbookListBuffer;
extern TDbFile* Zalix98LogbookFile; // a logbook of the earlier product's 98 format (721 bytes)
extern uint8_t* Zalix98LogbookBuffer;
extern TDbFile* LexiconFile; // "QVLEX"
extern uint8_t* LexiconBuffer;
extern TDbFile* StatTempFile; // "QV3SPTMP"
extern uint8_t* StatTempBuffer;
extern TDbFile* LogPresetFile; // "QV3LOGV"
extern uint8_t* LogPresetBuffer;
extern TDbFile* LogCheckSettingsFile; // "QV3LC"
extern uint8_t* LogCheckSettingsBuffer;
extern TDbFile* RoundFile; // "QV3RU"
extern uint8_t* RoundBuffer;
extern TDbFile* QslImageFile; // "QV3QSL"
extern uint8_t* QslImageBuffer;

bool OpenSetupFile();
void CloseSetupFile();
bool OpenSetup2File();
void CloseSetup2File();
bool OpenClusterSpotFile();
void CloseClusterSpotFile();
bool OpenDxSpotFile();
void CloseDxSpotFile();
bool OpenWwvSpotFile();
void CloseWwvSpotFile();
bool OpenClusterSetupFile();
void CloseClusterSetupFile();
bool OpenSatelliteFile();
void CloseSatelliteFile();
// Fills a new "QV3STN" from the previous version's "QVSTN" when it is empty.
bool OpenStationFile();
void CloseStationFile();
bool OpenOldStationFile();
void CloseOldStationFile();
bool OpenContestHeaderFile();
void CloseContestHeaderFile();
bool OpenContestConfigFile();
void CloseContestConfigFile();
// The contest log of that number ("QVLK0042" for 42); 0..9999.
bool OpenContestQsoFile(int32_t contestLogNumber);
void CloseContestQsoFile();
bool OpenContestTempQsoFile();
void CloseContestTempQsoFile();
bool OpenZlxContestQsoFile(int32_t contestLogNumber);
void CloseZlxContestQsoFile();
bool OpenContestCallFile();
void CloseContestCallFile();
bool OpenZlxLogbookListFile();
void CloseZlxLogbookListFile();
// A 98-format logbook of the earlier product by its file name ("ZLX23002.DAT"): a bare name of at
// most 8 characters with a 3-character extension, in the data directory, never created when
// missing. The logical name is the name without its extension. The buffer then holds the first QSO.
bool OpenZalix98LogbookFile(const std::string& fileName);
void CloseZalix98QsoFile();
bool OpenLexiconFile();
void CloseLexiconFile();
bool OpenStatTempFile();
void CloseStatTempFile();
bool OpenLogPresetFile();
void CloseLogPresetFile();
bool OpenLogCheckSettingsFile();
void CloseLogCheckSettingsFile();
bool OpenRoundFile();
void CloseRoundFile();
bool OpenQslImageFile();
void CloseQslImageFile();

// The station number that an old one-character station code becomes: "0".."9" 0..9, letters of
// either case 10..35, two digits with a leading zero; empty for any other character.
std::string OldStationCodeToNumber(const std::string& code);
// Whether a name passed to OpenZalix98LogbookFile has the earlier product's bare 8.3 form.
bool IsZalixLogbookFileName(const std::string& fileName);
