#include "entry/refwindows.h"

#include "core/responder.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "entry/calllistcallbook.h"
#include "entry/countrypicture.h"
#include "entry/logeingabe.h"
#include "entry/refpickers.h"
#include "refdata/callbackground.h"
#include "refdata/calllistbrowser.h"
#include "refdata/calllistwin.h"
#include "refdata/dateneditor.h"
#include "refdata/countryinfo.h"
#include "refdata/lexicon.h"

namespace {

// The country information reads the current prefix record: make it the main entry of the entity
// when the last lookup left another one there.
void ShowCountryInfoOf(TForm&, const std::string& dxccPrefix) {
    if (PrefixFile == nullptr || PrefixBuffer == nullptr) return;
    if (TrimBlanks(GetShortStr(PrefixBuffer->DxccPrefix, 6)) != TrimBlanks(dxccPrefix)) {
        const TPrefixRecord saved = *PrefixBuffer;
        PrefixFile->ReadFind(14, "H" + PadStr(TrimBlanks(dxccPrefix), 6));
        if (DbShellStatus != 0) *PrefixBuffer = saved;
    }
    ShowCountryInfo();
}

// The data editor's call-list page lists and edits through the call-list window's browser routines.
bool BindCallListPage(TkdBrow& brow) {
    TkdBrow* b = &brow;
    brow.OnBuildRow = [b](RowRec& row) { CallListBrowBuildRow(row, *b); };
    brow.OnSetHeaderFooter = [b] { CallListBrowSetHeaderFooter(*b); };
    brow.OnInitSortList = [b] { CallListBrowInitSortList(*b); };
    brow.OnSortList2Key = [b](int index, std::string&, std::string&) {
        return CallListBrowSortList2Key(*b, index);
    };
    return CallListFile != nullptr && CallListBrowOpen(brow);
}

void RunCallListPageCommand(TDateneditor&, TkdBrow& brow, const std::string& command) {
    if (command == "\xC4ndern / Zusatzdaten") {
        int page = 0;
        CallListBrowEditEntry(brow, page);
    } else if (command == "L\xF6schen") {
        CallListBrowDeleteEntry(brow);
    } else if (command == "Neu") {
        CallListBrowNewEntry(brow);
    } else if (command == "erweiterte Suche") {
        CallListBrowExtendedSearch(brow);
    }
    // "Drucken": the call list has no list print.
}

// The background page's extended search: the chosen row's callsign.
bool SearchCallData(std::string& call) {
    TCalleditSucheForm search(TCallSearchMode::Background);
    if (search.ShowModal() != mrOk) return false;
    call = search.ChosenCall();
    return !call.empty();
}

} // namespace

void InstallReferenceWindows() {
    ShowCallListEntryHook = [](TLogEingabeZX& window, int& page) { ShowCallListEntry(&window, page); };
    LexiconWindowHook = [](TForm&) { ShowLexicon(); };
    CountryInfoWindowHook = &ShowCountryInfoOf;
    InstallEntryCountryPicture();
    InstallCallListCallbook();
    // Alt+F5 and "[A+F5] Call-Liste >>" of the entry window.
    TLogEingabeZX::CallListWindowHook = &RunCallListEntry;
    TDateneditor::CallListBindHook = &BindCallListPage;
    TDateneditor::CallListCommandHook = &RunCallListPageCommand;
    CallDataSearchHook = &SearchCallData;
}
