#include "entry/refwindows.h"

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
#include "refdata/calllistwin.h"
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

} // namespace

void InstallReferenceWindows() {
    ShowCallListEntryHook = [](TLogEingabeZX& window, int& page) { ShowCallListEntry(&window, page); };
    LexiconWindowHook = [](TForm&) { ShowLexicon(); };
    CountryInfoWindowHook = &ShowCountryInfoOf;
    InstallEntryCountryPicture();
    InstallCallListCallbook();
}
