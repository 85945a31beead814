// Ties the subsystems of the main program together: every hook through which a lower room calls a
// window of another room is installed here, once, before the main window is built. The program and
// the tests that walk its roads through the real windows install the same set.
#include "shell/main/programhooks.h"

#include "cluster/clusterwin.h"
#include "cluster/clusterentrylink.h"
#include "cluster/clustersetupdlg.h"
#include "entry/logeingabe.h"
#include "entry/mappanel.h"
#include "entry/satpanel.h"
#include "entry/refpickers.h"
#include "entry/refwindows.h"
#include "exchange/exportbandpick.h"
#include "exchange/exportengine.h"
#include "exchange/importwindow.h"
#include "exchange/unfinishedwork.h"
#include "exchange/logcheckform.h"
#include "contest/contestauswahl.h"
#include "contest/contestconfig.h"
#include "contest/contestlogwin.h"
#include "contest/waglogwinlink.h"
#include "contest/contestcopy.h"
#include "contest/contestcorr.h"
#include "contest/contestedit.h"
#include "contest/contestdialogs.h"
#include "contest/vhfconfig.h"
#include "contest/vhflog.h"
#include "contest/wagconfig.h"
#include "contest/xmasconfig.h"
#include "contest/xmaslogwin.h"
#include "exchange/logcopyform.h"
#include "exchange/backupwindow.h"
#include "shell/starthooks.h"
#include "exchange/autobackup.h"
#include "platform/os/oswholefile.h"
#include "exchange/floppy.h"
#include "exchange/floppyrestore.h"
#include "exchange/progresswindows.h"
#include "exchange/importsource.h"
#include "exchange/reconcile.h"
#include "exchange/reconcilewindow.h"
#include "datawin/repair.h"
#include "exchange/oldinstallcopy.h"
#include "labels/kdplatzhalter.h"
#include "labels/labelobjects.h"
#include "labels/kdlabel.h"
#include "labels/kddesigner.h"
#include "labels/egitter.h"
#include "labels/getsymb.h"
#include "labels/platzliste.h"
#include "labels/labelselect.h"
#include "labels/labelcriteria.h"
#include "labels/labelsearch.h"
#include "shell/info.h"
#include "labels/labelasktext.h"
#include "labels/labeleinzel.h"
#include "labels/labeloptionen.h"
#include "labels/kdpropbar.h"
#include "labels/labelprint.h"
#include "labels/labelprintwin.h"
#include "labels/auswlabl.h"
#include "labels/etwin.h"
#include "labels/lablass1.h"
#include "labels/getvorl.h"
#include "labels/phzuordg.h"
#include "shell/main/atlasinstall.h"
#include "maps/mapglobe.h"
#include "maps/mappage.h"
#include "maps/mapviews.h"
#include "maps/kartegross.h"
#include "maps/userflags.h"
#include "maps/satlist.h"
#include "maps/satkarteqv.h"
#include "maps/statkarte.h"
#include "components/mainaccess.h"
#include "core/responder.h"
#include "core/settings.h"
#include "entry/rigcontrol.h"
#include "platform/serial/simplecom.h"
#include "rig/cat.h"
#include "shell/einstellung.h"
#include "shell/formcolor.h"
#include "shell/hauptwin.h"
#include "shell/help.h"
#include "shell/startup.h"
#include "stats/listensetup2.h"
#include "stats/statistiken.h"
#include "stats/setupstattab.h"
#include "stats/statwin.h"
#include "stats/statwinalle.h"
#include "stats/statwindows.h"
#include "stats/ueblogbuch.h"
#include "refdata/lexicon.h"
#include "refdata/listimportrun.h"
#include "refdata/prefixlist.h"
#include "refdata/prefixedit.h"
#include "refdata/calllistwin.h"
#include "datafiles/catalogreference.h"
#include "sat/kalkloc.h"
#include "datafiles/setuprec.h"
#include "datafiles/logbuch.h"
#include "stats/qsolistbrow.h"
#include <cstdio>
#include <cstring>

void InstallProgramHooks() {
    TqvHauptWin::QsoEntryHook = [](TqvHauptWin& owner, uint8_t listKind, bool updateMode, bool changeWindow) {
        RunQsoEntry(owner, listKind, updateMode, changeWindow);
    };
    // The entry window's "no locator" question opens the settings.
    TLogEingabeZX::OpenSettingsDialogHook = [](TForm& owner) { ShowSettingsDialog(owner); };
    // The entry window's band button takes its band from the band pick list.
    BandPickHook = [] {
        std::string band;
        return PickBand(band) ? band : std::string();
    };
    // At program end the entry window's timers stop with the main window's.
    TqvHauptWin::StopWindowTimersHooks.push_back([] {
        if (LogEingabeZX == nullptr) return;
        for (TTimer* timer : {&LogEingabeZX->UTCTimer, &LogEingabeZX->TimerCAT, &LogEingabeZX->infosattimer,
                              &LogEingabeZX->timergrayline})
            timer->SetEnabled(false);
    });
    // Rig control: the CAT layer (cluster) serves the settings page's CAT test and the entry window.
    TCatInterface::OpenRs232 = [](int maker, int port, int baud, bool powerFromPort) {
        std::string error;
        OpenRs232(static_cast<TRigFamily>(maker), static_cast<uint8_t>(port), static_cast<uint32_t>(baud),
                  powerFromPort, error);
        return error;
    };
    TCatInterface::CloseRs232 = ::CloseRs232;
    TCatInterface::CatStart = ::CatStart;
    TCatInterface::CatStop = ::CatStop;
    TCatInterface::CatPoll = ::CatPoll;
    TCatInterface::CatParseAnswer = ::CatParseAnswer;
    TCatInterface::PurgeRs232Input = ::PurgeRs232Input;
    TCatInterface::CatPortOpen = [] { return CatPortOpen.load(); };
    TCatInterface::CurrentFrequency = [] { return CatFreqText; };
    TCatInterface::CurrentMode = [] { return CatModeText; };
    TCatInterface::SetCatRig = [](int maker, int model) {
        CatRigFamily = static_cast<TRigFamily>(maker);
        CatRigModel = static_cast<uint8_t>(model);
    };
    TCatInterface::SetCivAddress = [](const std::string& address) {
        char text[3];
        std::snprintf(text, sizeof text, "%02X", CivAddressByte(address));
        CivAddressText = address.empty() ? "" : text;
    };
    TCatInterface::SetPowerFromPort = [](bool on) { RaiseControlLines = on; };
    // The log goes to the settings dialog only while it exists (its "Logen" hook outlives it).
    CatLogHook = [](const std::string& line) {
        if (TEinstellung::Active != nullptr && TCatInterface::LogLine) TCatInterface::LogLine(line);
    };
    TRigControl::SetRig = [](int family, int model, const std::string& civAddress, bool raiseLines) {
        CatRigFamily = static_cast<TRigFamily>(family);
        CatRigModel = static_cast<uint8_t>(model);
        CivAddressText = civAddress;
        RaiseControlLines = raiseLines;
    };
    TRigControl::OpenRs232 = TCatInterface::OpenRs232;
    TRigControl::CloseRs232 = ::CloseRs232;
    TRigControl::CatStart = ::CatStart;
    TRigControl::CatStop = ::CatStop;
    TRigControl::CatPoll = ::CatPoll;
    TRigControl::CatSetFrequency = ::CatSetFrequency;
    TRigControl::CatPortOpen = TCatInterface::CatPortOpen;
    TRigControl::CatBusy = [] { return CatBusy; };
    TRigControl::SetCatBusy = [](bool busy) { CatBusy = busy; };
    TRigControl::CatTimedOut = [] { return CatTimedOut; };
    TRigControl::CatFreqText = TCatInterface::CurrentFrequency;
    TRigControl::CatModeText = TCatInterface::CurrentMode;
    TLogEingabeZX::CatStopHook = StopEntryRigControl;
    TSimpleComPort::ProcessMessagesHook = [] { Application.ProcessMessages(); };
    TqvHauptWin::StopWindowTimersHooks.push_back([] {
        CloseRs232();
        CivAddressText.clear();
    });

    // The logbook's export button and menu entry, with the status bar's progress.
    TqvHauptWin::LogbookExportHook = [](TqvHauptWin& owner, uint16_t keyNr) {
        // QSOs marked as QSL sent show in the open log list before the end message says so.
        const auto refresh = [&owner] {
            if (owner.BrowLogbuch != nullptr) owner.BrowLogbuch->Refresh();
        };
        ExportLogbook(0, &owner.eFortschritt, &owner.eFortschrittlabel, keyNr, refresh);
        refresh();
    };
    // The backup windows; the directory copy and the import's copy phase close and reopen the main
    // window's data files.
    TqvHauptWin::BackupHook = [](TqvHauptWin& owner) { ShowBackupChoice(&owner); };
    CloseDataFilesHook = [] {
        if (auto* main = dynamic_cast<TqvHauptWin*>(GetMainWindow())) main->CloseDatabases();
    };
    OpenDataFilesHook = [] {
        if (auto* main = dynamic_cast<TqvHauptWin*>(GetMainWindow())) main->OpenDatabases();
    };
    // The data reconciliation window, the import's reconciliation, the floppy sets (to a directory the
    // operator chooses), the restore of older products' sets, autobackup and autorestore.
    TqvHauptWin::DataReconciliationHook = [](TqvHauptWin& owner) { ShowDataReconciliation(&owner); };
    ReconcileLogbookHook = ReconcileLogbookForImport;
    FloppyDriveHook = AskFloppyDirectory;
    BackupToFloppyHook = BackupToFloppyEntry;
    RestoreFromFloppyHook = RestoreFromFloppyEntry;
    ImportFloppyRestoreHook = ShowOlderFloppyRestore;
    OpenCopyProgressHook = OpenCopyProgressWindow;
    RunAutorestoreHook = RunAutorestoreClosingFiles;
    // The repair closes the files the backup copies itself.
    RunAutobackupHook = [](bool noQuestion, int force) { return RunAutobackup(noQuestion, force != 0); };
    // LogCheck from the main menu and the copy window of "Logbuch kopieren".
    TqvHauptWin::LogCheckHook = [](TqvHauptWin& owner) { ShowLogCheck(&owner, 0); };
    TqvHauptWin::LogbookCopyHook = [](TqvHauptWin& owner, int32_t sourceNumber) {
        ShowLogbookCopy(&owner, sourceNumber);
    };
    // The copy window's "Datenauswahl" asks for its conditions with the label selection's options
    // window, over the current logbook's fields.
    TKopiereForm::SelectionOptionsHook = [](TForm& owner, std::vector<TQsoFilterCondition>& onlyIf,
                                            std::vector<TQsoFilterCondition>& notIf) {
        TConditionList only, notList;
        TAuswOptionen options(&owner, only, notList, 1);
        if (options.ShowModal() != mrOk) return false;
        auto convert = [](const TConditionList& from, std::vector<TQsoFilterCondition>& to) {
            to.clear();
            for (const TFilterCondition& c : from) {
                TQsoFilterCondition q;
                std::memcpy(&q, &c, sizeof q); // the same leading bytes: operator, value, field
                to.push_back(q);
            }
        };
        convert(only, onlyIf);
        convert(notList, notIf);
        return true;
    };
    TKopiereForm::SourceSearchHook = [](TkdBrow& list) { ShowQsoListSearch(list, 1, 1); };
    // The contest module of the menu entry "Contestlogs".
    TqvHauptWin::ContestLogsHook = [](TqvHauptWin&) { ShowContestChooser(); };
    // The configuration form of the general contests, for new and changed logs.
    TContestBrow::EditStdContestConfigHook = EditStdContestConfigForWindow;
    // The logging window of the general contests, with the engine's beep, rig poll and progress window.
    InstallStdContestLogHooks();
    InstallWagContestLogHooks();
    InstallXmasContestLogHooks();
    // The general logging window's QSO edit dialog and correction list.
    InstallStdContestEditHooks();
    // "in Haupt-Log kopieren" of the contest module window.
    TContestBrow::CopyToMainLogbookHook = [](TContestBrow& window) { CopyContestLogToMainLogbook(window); };
    // The configuration of a VHF/UHF contest log, with its printed log.
    TContestBrow::EditVhfContestConfigHook = EditVhfContestConfigForWindow;
    TContestBrow::RunVhfContestLogHook = [](TContestBrow& window, int32_t logNumber) {
        RunVhfContestLog(&window, logNumber);
    };
    // The configuration and output dialog of the WAG contest, for new and changed logs.
    TContestBrow::EditWagContestConfigHook = EditWagContestConfigForWindow;
    // The configuration and output dialog of the Christmas contest, for new and changed logs.
    TContestBrow::EditXmasContestConfigHook = EditXmasContestConfigForWindow;
    // The import window of the menu entry "Logbuchimport".
    TqvHauptWin::LogbookImportHook = [](TqvHauptWin&) { ShowImportWindow(); };
    TqvHauptWin::UnfinishedWorkHook = [](TqvHauptWin&) {
        // A DOK, LDK or call background list import that a kill cut short left its table half new.
        CheckCutListImports();
        CheckUnfinishedWork();
    };
    // A restore or a backup of the directory copy that a kill cut short, settled before any data
    // file opens; an autobackup cut short and the scratch files of writes that were cut.
    UnfinishedRestoreHook = [] {
        CheckUnfinishedRestore();
        CheckUnfinishedBackup();
        CheckUnfinishedAutobackup();
        TWholeFile::KeepScratchListIn(DataDirectory + ScratchListName);
        TWholeFile::RemoveDeadScratchFiles();
    };
    // The locator calculator of the extras menu and of the entry window's button.
    TqvHauptWin::LocatorCalculatorHook = [](TqvHauptWin&) { ShowLocatorCalculator(); };
    LocatorCalculatorHook = [](TForm&) { ShowLocatorCalculator(); };
    // The cluster window of the main menu's "DX-Cluster", and its part of the cluster link's hooks.
    InstallClusterWindowHooks();
    TqvHauptWin::ClusterWindowHook = [](TqvHauptWin& owner) { ShowClusterWindow(&owner); };
    // The satellite module of the main menu's "SAT" and of the entry window's satellite button.
    TqvHauptWin::SatelliteModuleHook = [](TqvHauptWin& owner) { ShowSatelliteModule(&owner); };
    TLogEingabeZX::SatelliteHook = [](TLogEingabeZX& window) { ShowSatelliteModule(&window); };
    // The label printing window of the extras menu's "QSL-Label"; the print run fills placeholders.
    RegisterDrawingObjectClasses();
    LabelQsoFillHooks.FillFromQso = [](TLabelObject* object, int32_t group) {
        if (auto* placeholder = dynamic_cast<TKdPlatzhalter*>(object)) placeholder->FillFromQso(group);
    };
    LabelQsoFillHooks.ResetQsoRow = [](TLabelObject* object) {
        if (auto* placeholder = dynamic_cast<TKdPlatzhalter*>(object)) placeholder->QsoRow = 0;
    };
    TqvHauptWin::LabelPrintHook = [](TqvHauptWin& owner) { RunLabelPrintForm(&owner); };
    // The designer's print conditions of an object and the text asked while labels are printed.
    OpenPrintConditionsHook = [](TKdShape* shape) { ShowPrintConditions(nullptr, shape); };
    // The label designer ("Maskeneditor" of the label printing window) and what it opens.
    OpenLabelDesignerHook = [](TForm* owner) {
        RunMaskenEditor(owner);
        FreeSymbolPicker(); // kept between uses within one designer session
    };
    TMaskenEditor::OpenSymbolPickerHook = [](TMaskenEditor&, std::vector<uint8_t>& record) {
        if (!ChooseLibrarySymbol()) return false;
        record = ChosenSymbolRecord();
        return true;
    };
    TMaskenEditor::TogglePlaceholderListHook = [](TMaskenEditor& e) { TogglePlaceholderList(e.PlatzhalterListe); };
    TMaskenEditor::InsertPlaceholderAtHook = [](TMaskenEditor& e, int x, int y) {
        InsertPlaceholderAt(e.Blatt, e.PlatzhalterListe, x, y);
    };
    TMaskenEditor::ShowDesignerOptionsHook = [](TMaskenEditor& e) {
        if (ShowDesignerOptions(&e, e.Blatt)) e.SyncViewChecks();
    };
    TMaskenEditor::InsertTemplateHook = [](TMaskenEditor& e) {
        if (InsertTemplate(&e, e.Blatt)) e.ShowTemplateNotice();
    };
    // A template for a logbook without a fixed field table: the operator assigns its placeholders.
    PlaceholderAssignmentHook = RunPlaceholderAssignment;
    TMaskenEditor::QsoSelectionHook = [] { RunQsoSelection(); };
    TMaskenEditor::HelpHook = [](int32_t topic) {
        if (topic == 0)
            ShowHelpContents();
        else
            ShowHelpTopic(topic);
    };
    TMaskenEditor::InfoHook = ShowInfoDialog;
    TMaskenEditor::PreviewHook = [] {
        if (LabelPrintWindow != nullptr) LabelPrintWindow->btnDruckvorschauClick(nullptr);
    };
    AskLabelTextHook = AskLabelText;
    // The label of the QSOs the entry window or LogCheck put into the work logbook.
    TLogEingabeZX::LabelDateRangeHook = AskLabelDateRange;
    TLogEingabeZX::LabelPrintWindowHook = [](TLogEingabeZX&) { RunSingleLabelPrint(); };
    TLogCheckForm::LabelPrintHook = [](TForm&) { RunSingleLabelPrint(); };
    // The label manager ("Label-Liste"), the label assistant ("Neues Label") and the help of the sheet
    // and card format windows.
    OpenLabelManagerHook = RunLabelManager;
    OpenLabelAssistantHook = RunLabelAssistant;
    LabelFormatHelpHook = [](int32_t topic) { ShowHelpTopic(topic); };
    // The statistics window of the main window's statistics menu and the QSO lists' column set-up.
    TqvHauptWin::StatisticsWindowHook = [](TqvHauptWin& owner, uint32_t kindMask) {
        ShowStatistics(&owner, kindMask);
    };
    InstallColumnSetup();
    // The call list, lexicon, country information and QSL scan windows; the start page's lexicon.
    InstallReferenceWindows();
    // The maintainer callsign is loaded and saved with the second setup record.
    SetupMaintainerCallsign = &MaintainerCallsign;
    TqvHauptWin::ShowLexiconHook = [](TqvHauptWin&) { ShowLexicon(); };
    // Entity statistics, top status, DXCC award and the statistics tables of the entry window.
    InstallStatisticsWindowHooks();
    TqvHauptWin::EntityStatisticsHook = [](TqvHauptWin&, uint32_t mask) { ShowQsoEntityStatistics(0, mask); };
    TqvHauptWin::TopStatusHook = [](TqvHauptWin& owner) { ShowTopStatusWindow(&owner); };
    TLogEingabeZX::StatisticsHook = [](TLogEingabeZX& window) {
        ShowStatisticTables(window.State.ListKind,
                            [&window](int field) { return window.GetEntryField(static_cast<TQsoFieldNo>(field)); });
    };
    TEntryStatisticsPanel::SetupDialogHook = [] { return ShowSetupStatTab(); };
    TUebLogbuch::ChangeQsoHook = [](TForm& owner) { RunQsoEntry(owner, 1, true, true); };
    // The map views draw from the map data the main window loaded at start: the start page's globe
    // and the entry window's map panels.
    MapBindSourcesHook = [] {
        auto* main = dynamic_cast<TqvHauptWin*>(GetMainWindow());
        if (main == nullptr) return;
        const TMapData& d = main->MapData;
        TMapSources src;
        // The loaded pairs are QVPP, QVP, QVPD: physical, political, DL.
        for (size_t i = 0; i < 3; ++i) {
            src.Data[i] = d.Streams[i].Data.empty() ? nullptr : d.Streams[i].Data.data();
            src.DataSize[i] = d.Streams[i].Data.size();
            src.Index[i] = d.Streams[i].Index.empty() ? nullptr : d.Streams[i].Index.data();
            src.IndexSize[i] = d.Streams[i].Index.size();
        }
        src.WorldPlaces = d.WorldPlaces.empty() ? nullptr : reinterpret_cast<const uint8_t*>(d.WorldPlaces.data());
        src.WorldPlaceCount = d.WorldPlaces.size();
        src.DlPlaces = d.DlPlaces.empty() ? nullptr : reinterpret_cast<const uint8_t*>(d.DlPlaces.data());
        src.DlPlaceCount = d.DlPlaces.size();
        src.Lighthouses = d.Lighthouses.empty() ? nullptr : reinterpret_cast<const uint8_t*>(d.Lighthouses.data());
        src.LighthouseCount = d.Lighthouses.size();
        src.CqZones = d.Outlines.empty() ? nullptr : d.Outlines.data();
        src.CqZoneCount = d.Outlines.size() / OutlineSlotSize;
        src.ItuZones = d.SmallOutlines.empty() ? nullptr : d.SmallOutlines.data();
        src.ItuZoneCount = d.SmallOutlines.size() / SmallOutlineValues;
        MapSetSources(src);
    };
    TqvHauptWin::DrawGlobeHook = [](TqvHauptWin& window) { MapDrawStartGlobe(window, window.panelglobus2, true); };
    TqvHauptWin::StopWindowTimersHooks.push_back([] {
        MapFreeStartGlobe();
        MapSetSources({});
    });
    InstallEntryMapPanels();
    // The satellite overlays: the entry window's satellite panels and the satellite map window.
    InstallEntrySatPanels();
    ShowSatelliteMapHook = ShowSatelliteMap;
    Tsatmapqv::HelpHook = [](int32_t topic) { ShowHelpTopic(topic); };
    // The world atlas (main menu, entry window, LogCheck) and the QSO markers of the statistics map.
    InstallWorldAtlas();
    // The statistics window's map: slot 8 on its map panel with the markers of the kind on screen.
    InstallStatisticsMap();
    // The waving flags: the user-flag layer of the maps, the atlas's flag commands and the entry
    // window's flag panel (map view slot 4).
    InstallUserFlagLayer();
    // The flag commands of the atlas and the flag popups of the atlas and the entry window's map.
    InstallUserFlagCommands([] {
        if (LogEingabeZX == nullptr) return;
        if (TEntryMapPanel* panel = EntryMapPanelOf(*LogEingabeZX, false)) panel->RedrawLower();
    });
    // The call-list window's waving flag (map view slot 13).
    TEingabeCallListe::CountryFlagHook = [](TEingabeCallListe&, TPanel& panel) {
        ShowCountryFlagFitted(panel, 13, 20);
    };
    TLogEingabeZX::DrawFlagHook = [](TLogEingabeZX& window, int32_t) {
        ShowCountryFlag(window.panelKleinFlagge, 4);
    };
    TLogEingabeZX::FlagWindowHook = [](TLogEingabeZX&, int32_t entity) { return RunUserFlagDialog(entity); };
    // The map page "Karte" of the prefix dialog (drawn when the page is first shown) and of the
    // call-list entry window: map view slot 5.
    TPrefEingabe::MapPageHook = [](TPrefEingabe& dialog, const TPrefixRecord& entry) {
        auto previous = dialog.PageControl1.OnChange;
        const TMapPageEntry page = MapPageEntryOf(entry);
        dialog.PageControl1.OnChange = [&dialog, previous, page](TObject* sender) {
            if (previous) previous(sender);
            if (dialog.PageControl1.ActivePage() == &dialog.tabKarte)
                ShowMapPage(dialog, dialog.panelKarte, page);
        };
    };
    TEingabeCallListe::MapPageHook = [](TEingabeCallListe& window, TPanel& panel) {
        std::string locator = window.eCLLoc.Text();
        while (!locator.empty() && locator.back() == ' ')
            locator.pop_back();
        ShowMapPage(window, panel, MapPageCallListEntry(locator, PrefixBuffer));
    };
    // The options dialog opened from the entry window: its maps redraw with the settings chosen.
    TFormcolor::EntryMapOptionsHook = [](int) {
        if (LogEingabeZX == nullptr) return;
        if (TEntryMapPanel* panel = EntryMapPanelOf(*LogEingabeZX, false)) {
            panel->Invalidate();
            panel->UpdateMap();
        }
    };
    // The DX cluster's dialogs, the settings dialog's cluster setup and the entry window's cluster
    // panel.
    InstallClusterDialogHooks();
    InstallEntryClusterServices();
    // The cluster window opened from the entry window takes over its panel's page and tells it when
    // it is hidden; the small satellite area keeps the link when the cluster runs in the background.
    TClusterBrow::EntryClusterPageHook = [](TForm& entry) {
        auto* window = dynamic_cast<TLogEingabeZX*>(&entry);
        return window != nullptr ? EntryClusterShownPage(*window) : 0;
    };
    TClusterBrow::EntryWindowClosedHook = [](TForm& entry) {
        if (auto* window = dynamic_cast<TLogEingabeZX*>(&entry)) EntryClusterWindowHidden(*window);
    };
    EntryClusterServices.WindowClosing = [](TForm& entry) { FreeClusterWindowOf(&entry); };
    EntrySatClusterDisconnectHook = [] {
        if (!ClusterSettings.RunInBackground) ClusterDisconnect(false);
    };
    TEinstellung::ClusterSetupHook = [](TForm&) {
        int32_t page = 0;
        ShowClusterSetup(page);
    };

    // ---- The buttons of the QSO lists and the label selection ----
    // "Suche" of every QSO list: the QSL inbox searches the base call in its key 5, the other lists
    // the field the operator chooses.
    QsoListSearchDialogHook = [](TkdBrow& owner, TQsoListKind kind) { ShowQsoListSearch(owner, kind, 1); };
    QslInboxSearchDialogHook = [](TkdBrow& owner) {
        TSucheQE dialog(owner, QsoFileHandle(1, 1), 5);
        dialog.ShowModal();
    };
    // "Auswahl wie im LogCheck..." of the selection options: LogCheck leaves its result in the
    // selected-QSO file.
    CriteriaLogCheckHook = [](TForm& caller) { ShowLogCheck(&caller, 1); };
}
