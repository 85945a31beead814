/*
 * Turns the current QSO into a search key, reads the matching statistics record and then opens the
 * entity table on it; a second function fills the hook pointers.
 */
#include "stats/statwindows.h"

#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "stats/dxccawardbrow.h"
#include "stats/statauswertung.h"
#include "stats/statistiken.h"
#include "stats/statistikeine.h"
#include "stats/statlist.h"
#include "stats/statwin.h"

namespace {

TForm* StatisticsWindowForm() {
    return dynamic_cast<TForm*>(CurrentStatisticsWindow);
}

} // namespace

void ShowQsoEntityStatistics(uint8_t kind, TStatCategory mask) {
    // Kind 1 takes the QSO from file kind 2, any other kind from file kind 1.
    const uint16_t fileKind = kind == 1 ? 2 : 1;
    int field = StatCategoryQsoField(mask);
    if (mask & StatUsCounty) field = 50;
    std::string entity, dxcc;
    if (field != 0) GetQsoField(1, static_cast<TQsoFieldNo>(field), fileKind, entity);
    // JO62MM becomes JO62 here and JO in the next step.
    if (mask & StatLocator) entity = entity.substr(0, 4);
    if (mask & StatLocatorField) entity = entity.substr(0, 2);
    entity = UpperCaseDe(TrimWhite(entity));
    GetQsoField(1, 3, fileKind, dxcc);
    const bool opened = OpenStatisticsFile();
    if (opened) {
        const std::string letter(1, StatCategoryLetter(mask));
        // These two categories search index 4, with the DXCC padded to 6 characters ahead of the
        // entity; the others search index 1 by letter and entity alone.
        if ((mask & (StatDok | StatLdk)) != 0)
            StatisticsFile->ReadSearch(4, letter + PadStr(TrimWhite(dxcc), 6) + PadStr(entity, 8));
        else
            StatisticsFile->ReadSearch(1, letter + PadStr(entity, 8));
    }
    ShowEntityStatistics(kind, mask, true, false);
    // The file stays open until the table call returns, and is closed only if the open above
    // succeeded.
    if (opened) CloseStatisticsFile();
}

void InstallStatisticsWindowHooks() {
    ShowEntityStatisticsHook = ShowEntityStatistics;
    ShowTopStatusWindowHook = [] { ShowTopStatusWindow(StatisticsWindowForm()); };
    ShowDxccAwardBrowserHook = [] { ShowDxccAwardBrowser(StatisticsWindowForm()); };
}
