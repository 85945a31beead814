// Catalogue of the reference and map files: call list and call background data, the prefix tables,
// DOK and LDK, IOTA, US counties and states, notes, statistic lists, the statistics and DXCC award
// files of the current logbook, map data, flags, places, zones, lighthouses, country information.
// Pairs as in datafiles/catalogsettings.h; the call list and call data buffers are declared with
// their records (datafiles/callrec.h).
#pragma once

#include "datafiles/callrec.h"
#include "datafiles/catalog.h"
#include "datafiles/records.h"

#include <cstdint>
#include <string>

extern TDbFile* CallListFile;    // "QV3CBUCH", buffer CallListBuffer
extern TDbFile* OldCallListFile; // "QVCBUCH"
extern uint8_t* OldCallListBuffer;
extern TDbFile* CallDataFile;       // "QV3CALL", buffer CallDataBuffer
extern TDbFile* CallDataUpdateFile; // "QV3CALLU"
extern TCallDataRecord* CallDataUpdateBuffer;
extern TDbFile* OldCallDataFile; // "QVCALL"
extern uint8_t* OldCallDataBuffer;
extern TDbFile* OldCallData2File; // "QVCALL2"
extern uint8_t* OldCallData2Buffer;
extern TDbFile* PrefixFile; // "QVPREFIX"; its buffer is the current prefix record
extern TPrefixRecord* PrefixBuffer;
extern TDbFile* OwnPrefixFile; // "QVPREFEE"
extern TPrefixRecord* OwnPrefixBuffer;
extern TDbFile* SpecialPrefixFile; // "QVPREFES"
extern TPrefixRecord* SpecialPrefixBuffer;
extern TDbFile* UsCountyFile; // "QVCTY"
extern uint8_t* UsCountyBuffer;
extern TDbFile* CallNoteFile; // "QVCNOTE"
extern TCallNoteRecord* CallNoteBuffer;
extern TDbFile* LogNoteFile; // "QVLNOTE"
extern uint8_t* LogNoteBuffer;
extern TDbFile* DokFile; // "QV3DOK"
extern uint8_t* DokBuffer;
extern TDbFile* DokUpdateFile; // "QV3DOKUP"
extern uint8_t* DokUpdateBuffer;
extern TDbFile* Dok2File; // "QV3DOK2"
extern uint8_t* Dok2Buffer;
extern TDbFile* LdkFile; // "QV3LDK"
extern uint8_t* LdkBuffer;
extern TDbFile* LdkUpdateFile; // "QV3LDKUP"
extern uint8_t* LdkUpdateBuffer;
extern TDbFile* OldDokFile; // "QVDOK"
extern uint8_t* OldDokBuffer;
extern TDbFile* IotaFile; // "QV3IOTA"
extern uint8_t* IotaBuffer;
extern TDbFile* IotaUpdateFile; // "QV3IOTAU"
extern uint8_t* IotaUpdateBuffer;
extern TDbFile* OldIotaFile; // "QVIOTA"
extern uint8_t* OldIotaBuffer;
extern TDbFile* StatListFile; // "QV3STATL"
extern uint8_t* StatListBuffer;
extern TDbFile* OldStatListFile; // "QVSTATL"
extern uint8_t* OldStatListBuffer;
extern TDbFile* StatListTempFile; // "QVSTATT"
extern uint8_t* StatListTempBuffer;
extern TDbFile* StatisticsFile; // "QVST" + current logbook number
extern TStatRecord* StatisticsBuffer;
extern TDbFile* UsStateFile; // "QVSTATE"
extern uint8_t* UsStateBuffer;
extern TDbFile* DxccAwardFile; // "DXCC" + current logbook number
extern TDxccAwardRecord* DxccAwardBuffer;
extern TDbFile* DxccAwardTempFile; // "DXAWTMP"
extern TDxccAwardSummaryRecord* DxccAwardTempBuffer;
extern TDbFile* MapPFile; // "QVP"
extern uint8_t* MapPBuffer;
extern TDbFile* MapPcFile; // "QVPC"
extern uint8_t* MapPcBuffer;
extern TDbFile* MapPiFile; // "QVPI"
extern uint8_t* MapPiBuffer;
extern TDbFile* MapPpFile; // "QVPP"
extern uint8_t* MapPpBuffer;
extern TDbFile* MapPdFile; // "QVPD"
extern uint8_t* MapPdBuffer;
extern TDbFile* FlagFile; // "QVF"
extern uint8_t* FlagBuffer;
extern TDbFile* SmallFlagFile; // "QVFK"
extern uint8_t* SmallFlagBuffer;
extern TDbFile* FlagDFile; // "QVFD"
extern uint8_t* FlagDBuffer;
extern TDbFile* WorldPlaceFile; // "QVO"
extern uint8_t* WorldPlaceBuffer;
extern TDbFile* FnWorldPlaceFile; // "FNO2" of the sibling atlas product
extern uint8_t* FnWorldPlaceBuffer;
extern TDbFile* GermanPlaceFile; // "QVOD"
extern uint8_t* GermanPlaceBuffer;
extern TDbFile* FnGermanPlaceFile; // "FNOD2" of the sibling atlas product
extern uint8_t* FnGermanPlaceBuffer;
extern TDbFile* PrefixPositionFile; // "QVPRP"
extern uint8_t* PrefixPositionBuffer;
extern TDbFile* ZoneFile; // "QVZIC"
extern uint8_t* ZoneBuffer;
extern TDbFile* MapAFile; // "QVA"
extern uint8_t* MapABuffer;
extern TDbFile* LighthouseFile; // "QVLH"
extern uint8_t* LighthouseBuffer;
extern TDbFile* FnIotaMapFile; // "FNIOTAK" of the sibling atlas product
extern uint8_t* FnIotaMapBuffer;
extern TDbFile* CountryInfoFile; // "QVLI"
extern uint8_t* CountryInfoBuffer;

bool OpenCallListFile();
void CloseCallListFile();
bool OpenOldCallListFile();
void CloseOldCallListFile();
// Fills a new "QV3CALL" from the previous version's "QVCALL" and "QVCALL2" when it is empty.
bool OpenCallDataFile();
void CloseCallDataFile();
bool OpenCallDataUpdateFile();
void CloseCallDataUpdateFile();
bool OpenOldCallDataFile();
void CloseOldCallDataFile();
bool OpenOldCallData2File();
void CloseOldCallData2File();
bool OpenPrefixFile();
void ClosePrefixFile();
bool OpenOwnPrefixFile();
void CloseOwnPrefixFile();
bool OpenSpecialPrefixFile();
void CloseSpecialPrefixFile();
// Corrects two known county names when it opens.
bool OpenUsCountyFile();
void CloseUsCountyFile();
bool OpenCallNoteFile();
void CloseCallNoteFile();
bool OpenLogNoteFile();
void CloseLogNoteFile();
// Fills a new "QV3DOK" from the previous version's "QVDOK" when it is empty.
bool OpenDokFile();
void CloseDokFile();
bool OpenDokUpdateFile();
void CloseDokUpdateFile();
bool OpenDok2File();
void CloseDok2File();
bool OpenLdkFile();
void CloseLdkFile();
bool OpenLdkUpdateFile();
void CloseLdkUpdateFile();
bool OpenOldDokFile();
void CloseOldDokFile();
// Fills a new "QV3IOTA" from the previous version's "QVIOTA" when it is empty.
bool OpenIotaFile();
void CloseIotaFile();
bool OpenIotaUpdateFile();
void CloseIotaUpdateFile();
bool OpenOldIotaFile();
void CloseOldIotaFile();
// Fills a new "QV3STATL" from the previous version's "QVSTATL" when it is empty.
bool OpenStatListFile();
void CloseStatListFile();
bool OpenOldStatListFile();
void CloseOldStatListFile();
// The extended statistics window's work list; it stays open until the end of the program closes it.
bool OpenStatListTempFile();
void CloseStatListTempFile();
// The files of CurrentLogbookNumber (0..9999): "QVST0003" and "DXCC0003" for logbook 3.
bool OpenStatisticsFile();
void CloseStatisticsFile();
bool OpenUsStateFile();
void CloseUsStateFile();
bool OpenDxccAwardFile();
void CloseDxccAwardFile();
bool OpenDxccAwardTempFile();
void CloseDxccAwardTempFile();
bool OpenMapPFile();
void CloseMapPFile();
bool OpenMapPcFile();
void CloseMapPcFile();
bool OpenMapPiFile();
void CloseMapPiFile();
bool OpenMapPpFile();
void CloseMapPpFile();
bool OpenMapPdFile();
void CloseMapPdFile();
bool OpenFlagFile();
void CloseFlagFile();
bool OpenSmallFlagFile();
void CloseSmallFlagFile();
bool OpenFlagDFile();
void CloseFlagDFile();
bool OpenWorldPlaceFile();
void CloseWorldPlaceFile();
bool OpenFnWorldPlaceFile();
void CloseFnWorldPlaceFile();
bool OpenGermanPlaceFile();
void CloseGermanPlaceFile();
bool OpenFnGermanPlaceFile();
void CloseFnGermanPlaceFile();
bool OpenPrefixPositionFile();
void ClosePrefixPositionFile();
bool OpenZoneFile();
void CloseZoneFile();
bool OpenMapAFile();
void CloseMapAFile();
bool OpenLighthouseFile();
void CloseLighthouseFile();
bool OpenFnIotaMapFile();
void CloseFnIotaMapFile();
bool OpenCountryInfoFile();
void CloseCountryInfoFile();

// Stores a tagged extra field in a call-list record (ExtraFieldPut of the tagged-field helpers; true
// when stored). The call-data conversion needs it; the program's start installs it, and while it is
// missing the old call data are left unconverted.
extern bool (*TaggedFieldPutHook)(TCallListRecord& record, uint8_t tag, const std::string& text);
