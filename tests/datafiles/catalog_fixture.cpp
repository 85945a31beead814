/*
 * Lists the open and close functions of the catalogue with the file variable each pair works on,
 * makes an empty 98-format logbook and closes whatever a test has left open. Tests walk the list
 * to open and inspect the files, and the fixture's teardown walks it through CloseEverything. The
 * list calls MakeZalix98Logbook itself, because the open function of that logbook does not create
 * a missing one. The file variables are globals shared with the code under test, so a variable
 * that is not null means a file still in use.
 */
#include "tests/datafiles/catalog_fixture.h"

#include "datafiles/catalog.h"
#include "datafiles/keybuild.h"

// Built on the first call and shared from then on. The entries hold the address of each file
// variable, not its value, so they show the current state after every open and close. Lambdas
// supply a fixed logbook number or name where an open function needs one, which lets callers open
// each pair without arguments. Statistics takes its number from CurrentLogbookNumber, which must
// be set before that entry is opened. A new catalogue file needs a row here, or CloseEverything
// will not close it and the test that opens every pair will not cover it.
const std::vector<TCataloguePair>& AllCataloguePairs() {
    static const std::vector<TCataloguePair> pairs = {
        {"Setup", OpenSetupFile, CloseSetupFile, &SetupFile},
        {"Setup2", OpenSetup2File, CloseSetup2File, &Setup2File},
        {"ClusterSpot", OpenClusterSpotFile, CloseClusterSpotFile, &ClusterSpotFile},
        {"DxSpot", OpenDxSpotFile, CloseDxSpotFile, &DxSpotFile},
        {"WwvSpot", OpenWwvSpotFile, CloseWwvSpotFile, &WwvSpotFile},
        {"ClusterSetup", OpenClusterSetupFile, CloseClusterSetupFile, &ClusterSetupFile},
        {"Satellite", OpenSatelliteFile, CloseSatelliteFile, &SatelliteFile},
        {"Station", OpenStationFile, CloseStationFile, &StationFile},
        {"OldStation", OpenOldStationFile, CloseOldStationFile, &OldStationFile},
        {"ContestHeader", OpenContestHeaderFile, CloseContestHeaderFile, &ContestHeaderFile},
        {"ContestConfig", OpenContestConfigFile, CloseContestConfigFile, &ContestConfigFile},
        {"ContestQso", [] { return OpenContestQsoFile(1); }, CloseContestQsoFile, &ContestLogFile},
        {"ContestTempQso", OpenContestTempQsoFile, CloseContestTempQsoFile, &ContestLogTempFile},
        {"ZlxContestQso", [] { return OpenZlxContestQsoFile(1); }, CloseZlxContestQsoFile,
         &ZlxContestLogFile},
        {"ContestCall", OpenContestCallFile, CloseContestCallFile, &ContestCallFile},
        {"ZlxLogbookList", OpenZlxLogbookListFile, CloseZlxLogbookListFile, &ZlxLogbookListFile},
        {"Zalix98Logbook",
         [] {
             // Has to come first, since OpenZalix98LogbookFile returns false for a logbook that is
             // not on disk.
             MakeZalix98Logbook("ZLX23002.DAT");
             return OpenZalix98LogbookFile("ZLX23002.DAT");
         },
         CloseZalix98QsoFile, &Zalix98LogbookFile},
        {"Lexicon", OpenLexiconFile, CloseLexiconFile, &LexiconFile},
        {"StatTemp", OpenStatTempFile, CloseStatTempFile, &StatTempFile},
        {"LogPreset", OpenLogPresetFile, CloseLogPresetFile, &LogPresetFile},
        {"LogCheckSettings", OpenLogCheckSettingsFile, CloseLogCheckSettingsFile, &LogCheckSettingsFile},
        {"Round", OpenRoundFile, CloseRoundFile, &RoundFile},
        {"QslImage", OpenQslImageFile, CloseQslImageFile, &QslImageFile},
        {"CallList", OpenCallListFile, CloseCallListFile, &CallListFile},
        {"OldCallList", OpenOldCallListFile, CloseOldCallListFile, &OldCallListFile},
        {"CallData", OpenCallDataFile, CloseCallDataFile, &CallDataFile},
        {"CallDataUpdate", OpenCallDataUpdateFile, CloseCallDataUpdateFile, &CallDataUpdateFile},
        {"OldCallData", OpenOldCallDataFile, CloseOldCallDataFile, &OldCallDataFile},
        {"OldCallData2", OpenOldCallData2File, CloseOldCallData2File, &OldCallData2File},
        {"Prefix", OpenPrefixFile, ClosePrefixFile, &PrefixFile},
        {"OwnPrefix", OpenOwnPrefixFile, CloseOwnPrefixFile, &OwnPrefixFile},
        {"SpecialPrefix", OpenSpecialPrefixFile, CloseSpecialPrefixFile, &SpecialPrefixFile},
        {"UsCounty", OpenUsCountyFile, CloseUsCountyFile, &UsCountyFile},
        {"CallNote", OpenCallNoteFile, CloseCallNoteFile, &CallNoteFile},
        {"LogNote", OpenLogNoteFile, CloseLogNoteFile, &LogNoteFile},
        {"Dok", OpenDokFile, CloseDokFile, &DokFile},
        {"DokUpdate", OpenDokUpdateFile, CloseDokUpdateFile, &DokUpdateFile},
        {"Dok2", OpenDok2File, CloseDok2File, &Dok2File},
        {"Ldk", OpenLdkFile, CloseLdkFile, &LdkFile},
        {"LdkUpdate", OpenLdkUpdateFile, CloseLdkUpdateFile, &LdkUpdateFile},
        {"OldDok", OpenOldDokFile, CloseOldDokFile, &OldDokFile},
        {"Iota", OpenIotaFile, CloseIotaFile, &IotaFile},
        {"IotaUpdate", OpenIotaUpdateFile, CloseIotaUpdateFile, &IotaUpdateFile},
        {"OldIota", OpenOldIotaFile, CloseOldIotaFile, &OldIotaFile},
        {"StatList", OpenStatListFile, CloseStatListFile, &StatListFile},
        {"OldStatList", OpenOldStatListFile, CloseOldStatListFile, &OldStatListFile},
        {"StatListTemp", OpenStatListTempFile, CloseStatListTempFile, &StatListTempFile},
        {"Statistics", OpenStatisticsFile, CloseStatisticsFile, &StatisticsFile},
        {"UsState", OpenUsStateFile, CloseUsStateFile, &UsStateFile},
        {"DxccAward", OpenDxccAwardFile, CloseDxccAwardFile, &DxccAwardFile},
        {"DxccAwardTemp", OpenDxccAwardTempFile, CloseDxccAwardTempFile, &DxccAwardTempFile},
        {"MapP", OpenMapPFile, CloseMapPFile, &MapPFile},
        {"MapPc", OpenMapPcFile, CloseMapPcFile, &MapPcFile},
        {"MapPi", OpenMapPiFile, CloseMapPiFile, &MapPiFile},
        {"MapPp", OpenMapPpFile, CloseMapPpFile, &MapPpFile},
        {"MapPd", OpenMapPdFile, CloseMapPdFile, &MapPdFile},
        {"Flag", OpenFlagFile, CloseFlagFile, &FlagFile},
        {"SmallFlag", OpenSmallFlagFile, CloseSmallFlagFile, &SmallFlagFile},
        {"FlagD", OpenFlagDFile, CloseFlagDFile, &FlagDFile},
        {"WorldPlace", OpenWorldPlaceFile, CloseWorldPlaceFile, &WorldPlaceFile},
        {"FnWorldPlace", OpenFnWorldPlaceFile, CloseFnWorldPlaceFile, &FnWorldPlaceFile},
        {"GermanPlace", OpenGermanPlaceFile, CloseGermanPlaceFile, &GermanPlaceFile},
        {"FnGermanPlace", OpenFnGermanPlaceFile, CloseFnGermanPlaceFile, &FnGermanPlaceFile},
        {"PrefixPosition", OpenPrefixPositionFile, ClosePrefixPositionFile, &PrefixPositionFile},
        {"Zone", OpenZoneFile, CloseZoneFile, &ZoneFile},
        {"MapA", OpenMapAFile, CloseMapAFile, &MapAFile},
        {"Lighthouse", OpenLighthouseFile, CloseLighthouseFile, &LighthouseFile},
        {"FnIotaMap", OpenFnIotaMapFile, CloseFnIotaMapFile, &FnIotaMapFile},
        {"CountryInfo", OpenCountryInfoFile, CloseCountryInfoFile, &CountryInfoFile},
        {"ImportFormat", OpenImportFormatFile, CloseImportFormatFile, &ImportFormatFile},
        {"ImportFieldMap", OpenImportFieldMapFile, CloseImportFieldMapFile, &ImportFieldMapFile},
        {"QslVia", OpenQslViaFile, CloseQslViaFile, &QslViaFile},
        {"QslManager", OpenQslManagerFile, CloseQslManagerFile, &QslManagerFile},
        {"QslManager2", OpenQslManager2File, CloseQslManager2File, &QslManager2File},
        {"MainPhoto", OpenMainPhotoFile, CloseMainPhotoFile, &MainPhotoFile},
        {"FnQslImage", OpenFnQslImageFile, CloseFnQslImageFile, &FnQslImageFile},
        {"Project", OpenProjectFile, CloseProjectFile, &ProjectFile},
        {"PreviousLogbookList", OpenPreviousLogbookListFile, ClosePreviousLogbookListFile,
         &PreviousLogbookListFile},
        {"LabelSheet", OpenLabelSheetFile, CloseLabelSheetFile, &LabelSheetFile},
        {"OwnLabelSheet", OpenOwnLabelSheetFile, CloseOwnLabelSheetFile, &OwnLabelSheetFile},
        {"CardFormat", OpenCardFormatFile, CloseCardFormatFile, &CardFormatFile},
        {"OwnCardFormat", OpenOwnCardFormatFile, CloseOwnCardFormatFile, &OwnCardFormatFile},
        {"LabelTemplate", OpenLabelTemplateFile, CloseLabelTemplateFile, &LabelTemplateFile},
        {"LabelB", OpenLabelBFile, CloseLabelBFile, &LabelBFile},
        {"Label", OpenLabelFile, CloseLabelFile, &LabelFile},
        {"LabelPrintSetup", OpenLabelPrintSetupFile, CloseLabelPrintSetupFile, &LabelPrintSetupFile},
        {"LabelTemplateSetup", OpenLabelTemplateSetupFile, CloseLabelTemplateSetupFile,
         &LabelTemplateSetupFile},
        {"LabelSymbol", OpenLabelSymbolFile, CloseLabelSymbolFile, &LabelSymbolFile},
        {"QsoSelection", OpenQsoSelectionFile, CloseQsoSelectionFile, &QsoSelectionFile},
    };
    return pairs;
}

// Opens the file under a description of its own, adds a blank record, deletes it and releases the
// file again. The handle and buffer are local, so Zalix98LogbookFile stays null and the caller's
// next OpenZalix98LogbookFile is a first open with a UserCount of 0.
void MakeZalix98Logbook(const std::string& fileName) {
    // The check looks at the variable, not at the name: while one 98-format logbook is open, a
    // call for another name makes nothing. Close the first one before asking for a second.
    if (Zalix98LogbookFile != nullptr) return;
    // The file made here is later opened through OpenZalix98LogbookFile, so the record length, the
    // keys with their order and the key builder have to agree with what that function expects.
    // Change them on both sides together.
    const TCatalogueFile entry{"",
                               false,
                               721,
                               721,
                               {{8, true},
                                {22, false},
                                {8, true},
                                {8, true},
                                {16, true},
                                {4, true},
                                {4, true},
                                {1, true},
                                {1, true},
                                {16, true},
                                {4, true},
                                {8, true}},
                               0,
                               false,
                               Zalix98QsoKeyBuilder};
    TDbFile* file = nullptr;
    void* buffer = nullptr;
    // Cuts off the dot and a three-letter extension: ZLX23002.DAT has 12 characters, the first 8
    // are kept, and ZLX23002 is the logical name the tests expect. The name must have that
    // extension; with fewer than four characters the unsigned subtraction wraps and substr returns
    // the whole name.
    const std::string logical = fileName.substr(0, fileName.size() - 4);
    // A failed open is not reported here. The caller notices it when its own open of the logbook
    // returns false.
    if (!OpenCatalogueFile(entry, file, buffer, logical, fileName)) return;
    // The engine writes the file with its first record; the logbook is left empty.
    file->ClearRecord();
    file->AddRecord();
    // Removes the blank record added just before, so records that an existing logbook already held
    // stay in place.
    file->DeleteRecord(0);
    // Gives back the file and its buffer before the test opens the logbook through the regular
    // pair. The size is the record length of the entry above and must change with it.
    ReleaseDataFile(file, buffer, 721);
}

// Closes each pair until its variable is null. One close is not enough for a shared file, as a
// further open just raises UserCount: a file opened three times stands at 2 and takes three
// closes. Files that are not open are skipped, because the loop tests before it closes. It ends
// only if the last close sets the variable to null, so a new pair must do that too. TearDown calls
// it before StopFileManager, while the engine is still running.
void TCatalogueTest::CloseEverything() {
    for (const TCataloguePair& pair : AllCataloguePairs())
        while (*pair.File != nullptr)
            pair.Close();
}
