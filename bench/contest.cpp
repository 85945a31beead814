// The general contest logger with 5,000 QSOs in the log: the time per logged QSO (entry read, call
// checks with the duplicate rule, multipliers and the save with its totals), against a bare duplicate
// look-up on the same log as the reference (ratio = save time / look-up time). Goal: p95 under 5 ms.
//
//   contest [directory] [qsos in the log] [qsos measured]
#include "contest/contestlogger.h"
#include "contest/contestmult.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: status %d\n", what, DbShellStatus);
    std::exit(1);
}

// Call draws with a modulus of 8, the length of this table. The fill loop below also relies on
// each prefix being one or two letters.
const char* const Prefixes[] = {"DL", "F", "G", "ON", "K", "OZ", "SP", "OE"};

void AddPrefix(const std::string& prefix) {
    PrefixFile->ClearRecord();
    PutShortStr(PrefixBuffer->Prefix, 6, prefix);
    PutShortStr(PrefixBuffer->DxccPrefix, 6, prefix);
    PutShortStr(PrefixBuffer->Continent, 2, "EU");
    PrefixFile->AddRecord();
}

// The three letters count i in base 26, lowest place first: i = 5000 ends in IKH. They repeat only
// after 17,576 numbers, so calls with nearer numbers always differ, whatever prefix and digit are
// drawn.
std::string Call(std::mt19937& rng, int i) {
    return std::string(Prefixes[rng() % 8]) + std::to_string(rng() % 10) + static_cast<char>('A' + i % 26) +
           static_cast<char>('A' + (i / 26) % 26) + static_cast<char>('A' + (i / 676) % 26);
}

// Works on its own copy, so the caller's order stays. The index is cut down to a whole number: 300
// values at 0.95 give 284.05, so element 284 of the sorted list. The list must not be empty.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const int32_t inLog = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int32_t measured = argc > 3 ? std::atoi(argv[3]) : 300;
    DataDirectory = dir + "/";
    // Leftovers of an earlier run would add to the log and the prefix table. Only these names are
    // removed, so other files in the directory stay; a name that does not exist is simply passed
    // over.
    for (const char* name : {"QVKK.DAT", "QVKK.IX", "QVKZ.DAT", "QVKZ.IX", "QVLK0001.DAT", "QVLK0001.IX",
                             "QVLKTEMP.DAT", "QVLKTEMP.IX", "QVPREFIX.DAT", "QVPREFIX.IX"})
        std::remove((DataDirectory + name).c_str());
    if (!StartFileManager() || !OpenContestHeaderFile() || !OpenContestConfigFile() || !OpenPrefixFile())
        Fail("start");
    for (const char* p : Prefixes)
        AddPrefix(p);
    ContestHeaderFile->ClearRecord();
    ContestHeaderRec().ContestCode = 'D';
    ContestHeaderFile->AddRecord();
    if (DbShellStatus != 0) Fail("header");

    // The fill loop picks a band and a mode with a modulus of 2, so both lists must keep two
    // entries.
    TContestDefinition d;
    d.ModeNames = {"CW", "SSB"};
    d.Bands = "bc";
    d.RcvdKinds = {ExchSerial, 0, 0};
    d.SentKinds = {ExchSerial, 0, 0};
    d.DupeRule = 1;
    d.MultFlags.set(MfDxcc);
    d.Mult1Name = "DXCC";

    // The log, written straight into the file and renumbered once by the opening.
    if (!OpenContestQsoFile(ContestHeaderRec().LogNumber)) Fail("open log");
    // Filling is preparation and not timed, so the flush after each change is left out until all
    // records are in.
    ContestLogFile->SetAutoFlush(false);
    std::mt19937 rng(5);
    for (int32_t i = 0; i < inLog; ++i) {
        ContestLogFile->ClearRecord();
        TContestQsoRec& q = ContestQsoRec();
        const std::string call = Call(rng, i);
        SetFieldStr(q.Call, call);
        // The prefix is cut from the call by its second character: a digit there, as in G5ABC,
        // gives G, otherwise the first two letters are taken, as DL from DL5ABC.
        SetFieldStr(q.DxccPrefix, call.substr(0, call[1] >= '0' && call[1] <= '9' ? 1 : 2));
        q.Band = d.Bands[rng() % 2];
        SetFieldStr(q.Mode, d.ModeNames[rng() % 2]);
        q.QsoDate = EncodeDayNumber(14, 12, 2026);
        // Each record gets a later time than the one before, so the order of writing is also the
        // order of time.
        q.QsoTime = 1 + i;
        ContestLogFile->AddRecord();
        if (DbShellStatus != 0) Fail("fill");
    }
    ContestLogFile->SetAutoFlush(true);
    // Closed here so that the logger opens the log itself and the time measured below includes
    // that work.
    CloseContestQsoFile();

    auto opening = std::chrono::steady_clock::now();
    TContestLogger logger(d, ContestHeaderRec());
    if (!logger.Open()) Fail("logger open");
    const double openSeconds = Seconds(opening);

    // Twice: as the logger runs (every change flushed to disk, so that no logged QSO is lost), and
    // without the flush, which shows the work of the logger itself.
    for (const bool flush : {true, false}) {
        // Set in each pass, after the logger has opened the log, because the setting belongs to
        // the file object both share.
        ContestLogFile->SetAutoFlush(flush);
        std::vector<double> saves, lookups;
        for (int32_t i = 0; i < measured; ++i) {
            // The numbers continue after the filled log and do not overlap between passes: with
            // 5,000 and 300 the first pass uses 5000 to 5299, the second 5300 to 5599. By default,
            // therefore, no measured call is in the log yet.
            const std::string call = Call(rng, inLog + i + (flush ? 0 : measured));
            auto start = std::chrono::steady_clock::now();
            // The search text is the band letter, the call padded to 14 characters and the mode
            // padded to 6. It runs before the save, while the call is still new, and its status is
            // not looked at because only the time counts.
            ContestLogFile->ReadFind(9, std::string(1, logger.CurrentBand) + PadStr(call, 14) +
                                            PadStr(logger.CurrentMode, 6));
            lookups.push_back(Seconds(start));

            start = std::chrono::steady_clock::now();
            logger.Entry.Call = call;
            logger.Entry.Date = "14.12.2026";
            // Times go on rising through both passes: the first begins at 40000 seconds, 11:06:40,
            // and with 300 QSOs the second begins at 11:11:40.
            logger.Entry.Time = FormatTimePicture("hh:mm:ss", 40000 + i + (flush ? 0 : measured));
            // The entry is filled as text, then taken over, checked, given its multipliers and
            // saved, in this order. All of it falls within the measured time, and a refused save
            // ends the program instead of counting as a fast one.
            logger.TakeEntry();
            logger.CheckCallOnExit();
            logger.RedetermineMultipliers();
            if (!logger.btnSpeichernClick()) Fail("save");
            saves.push_back(Seconds(start));
        }
        const double p50 = Percentile(saves, 0.5) * 1000, p95 = Percentile(saves, 0.95) * 1000;
        // The ratio compares medians, so a few slow look-ups hardly move it. A save of 0.8 ms
        // against a look-up of 0.02 ms prints 40.0, and a reference of 0 prints 0.0 instead of
        // dividing by it.
        const double ref = Percentile(lookups, 0.5) * 1000;
        std::printf("%s\n", flush ? "flushed after every change (as logged):"
                                  : "without flush (the logger's own work):");
        std::printf("  save + dupe check per QSO p50 %10.3f ms\n", p50);
        std::printf("  save + dupe check per QSO p95 %10.3f ms   (goal < 5 ms)\n", p95);
        std::printf("  bare dupe look-up p50         %10.3f ms   ratio %.1f\n", ref,
                    ref > 0 ? p50 / ref : 0.0);
    }
    // The second pass left the flush off; it is switched on again before the logger closes.
    ContestLogFile->SetAutoFlush(true);
    std::printf("log of %d QSOs, %d QSOs logged per run; opening with renumbering %.3f s\n", inLog, measured,
                openSeconds);
    logger.Close();
    ClosePrefixFile();
    CloseContestConfigFile();
    CloseContestHeaderFile();
    StopFileManager();
    return 0;
}
