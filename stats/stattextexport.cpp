/*
 * Turns a range of statistics records into two text files, one with all rows and one with the
 * confirmed ones, and computes where the band diagram's bar pairs stand. The export settles mask,
 * range and file names first, then opens the statistics file once and walks it twice, closing it
 * whether or not the writing succeeded. The diagram function shares no state with the export.
 */
#include "stats/stattextexport.h"

#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/catalogreference.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "platform/os/oswholefile.h"
#include "platform/vcl/dialogs.h"
#include "stats/statlist.h"


void StatTextFileNames(const std::string& chosen, std::string& worked, std::string& confirmed) {
    const size_t slash = chosen.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Searching from the name's start keeps folder dots out. The first dot counts, so "a.b.txt"
    // gives "a_gearbeitet.b.txt"; without a dot the suffix simply ends the name.
    const size_t dot = chosen.find('.', nameStart);
    const std::string base = dot == std::string::npos ? chosen : chosen.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : chosen.substr(dot);
    worked = base + "_gearbeitet" + extension;
    confirmed = base + "_bestaetigt" + extension;
}

bool WriteStatTextFile(const std::string& fileName, TStatCategory mask, uint16_t keyNr,
                       const std::string& low, const std::string& high, bool confirmedOnly) {
    // The list takes its name only whole: a kill or a full disk leaves no cut list under it.
    TWholeFile out;
    if (!out.Create(fileName)) return false;
    std::string text;
    const bool currentOnly = keyNr != 3 && keyNr != 6;
    StatisticsFile->ReadSearch(keyNr, low);
    while (DbShellStatus == 0) {
        std::string key;
        StatisticsFile->BuildKey(keyNr, key);
        // Records come in key order, so the first key above high ends the walk.
        if (key > high) break;
        if (key >= low && (!confirmedOnly || StatisticsBuffer->Confirmed > 0))
            text += TrimWhite(StatListRowText(*StatisticsBuffer, mask, currentOnly, true)) + "\r\n";
        StatisticsFile->ReadNext(keyNr);
    }
    return out.Append(text) && out.Commit();
}

bool ExportStatTextFiles(TStatCategory mask, uint16_t keyNr, std::string low, std::string high) {
    if ((mask & StatLocator) != 0 && AskYesNo("Auch Kleinstfelder auflisten?")) {
        // The key's first character is the category letter, and the upkeep counts six-character
        // locators under K. An empty bound has no letter to replace.
        if (!low.empty()) low[0] = 'K';
        if (!high.empty()) high[0] = 'K';
        mask = StatLocatorSub;
    }
    // The two files written are named after the chosen one; those are the ones a question is about.
    std::string chosen, worked, confirmed;
    const auto writtenFiles = [&](const std::string& name) {
        StatTextFileNames(name, worked, confirmed);
        return std::vector<std::string>{worked, confirmed};
    };
    if (!ExecuteSaveDialog(TFileDialogRequest{}, chosen, writtenFiles)) return false;
    // The dialog's callback overwrites both names for whatever name it was asked about, so they
    // are derived again from the final choice.
    StatTextFileNames(chosen, worked, confirmed);
    if (!OpenStatisticsFile()) return false;
    const bool written = WriteStatTextFile(worked, mask, keyNr, low, high, false) &&
                         WriteStatTextFile(confirmed, mask, keyNr, low, high, true);
    CloseStatisticsFile();
    if (written) ShowInfo("Dateien erstellt!");
    return written;
}

std::vector<int> DiagramPairLefts(int clientWidth, int shownPairs, int& barWidth) {
    std::vector<int> lefts;
    // Width 320 with 10 pairs gives 320 / 32 = 10, so the left edges are 10, 40 and so on up to
    // 280. Without pairs the width is 0 and the list empty.
    barWidth = shownPairs > 0 ? clientWidth / (3 * shownPairs + 2) : 0;
    for (int i = 0; i < shownPairs; ++i)
        lefts.push_back(barWidth + 3 * barWidth * i);
    return lefts;
}
