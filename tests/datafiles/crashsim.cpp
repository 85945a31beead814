/*
 * Runs random saves on a logbook while a journal records the file changes, then cuts the journal
 * at chosen steps, builds the disk contents a crash there could leave, and checks what the program
 * makes of them. RunCrashPlan drives it: RunCrashWriter fills a TCrashRun, CrashImages hands out
 * the images, and CheckCrashImage opens each one and compares it with what ExpectedAt allows. An
 * operation is tied to the journal by its Begin and End positions. The database globals, such as
 * LogbookQso and DbShellStatus, are shared throughout, so the order of calls matters. Random
 * choices come from seeds, so a run can be repeated.
 */
#include "tests/datafiles/crashsim.h"

#include "core/fatal.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/numkeys.h"
#include "platform/os/osfile.h"
#include "tests/datafiles/new_project.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>

namespace {

// ---- QSOs ----

std::string MakeCall(TRandom& r) {
    // A prefix, one digit and one to three letters, such as DL4AB. Nothing keeps calls apart, so
    // two QSOs may have the same one; they are told apart by number.
    static const char* const prefixes[] = {"DL", "G",  "F",  "I",  "EA", "K",
                                           "JA", "VK", "OH", "SP", "OK", "PA"};
    std::string call = r.Of(prefixes) + std::to_string(r.Below(10));
    for (int i = r.Between(1, 3); i > 0; --i)
        call += static_cast<char>('A' + r.Below(26));
    return call;
}

// A note of 1..250 characters: records of one to a dozen sections.
const char* const NoteWords[] = {"rig",        "dipole", "QSB",  "nice",       "op",
                                 "M\xFCnchen", "tnx",    "73",   "gr\xFC\xDF", "pileup",
                                 "bureau",     "yagi",   "sked", "QRM",        "FB"};

std::string MakeNote(TRandom& r) {
    // Half the notes stay within 40 characters and the others run from 40 to 250, so short and
    // long records both turn up often.
    const int length = r.Chance(50) ? r.Between(1, 40) : r.Between(40, 250);
    return NoteOfLength(r, NoteWords, length);
}

// The places that draw one of these fields write the count out as r.Below(5), so a change of the
// list must be followed there.
const uint8_t NoteFields[] = {29, 66, 60, 61, 62};

TQsoFields MakeQso(TRandom& r) {
    static const char* const modes[] = {"CW", "SSB", "FM", "RTTY", "FT8"};
    static const char* const frequencies[] = {"3.550", "7.020", "14.025", "21.030", "28.050", "144.300"};
    static const char* const names[] = {"Hans", "J\xFCrgen", "Ann", "Bob", "Kenji"};
    TQsoFields f;
    SetEntry(f, 2, MakeCall(r));
    // Days stop at 28, which makes the date valid in any month drawn.
    SetEntry(f, 1,
             Digits2(r.Between(1, 28)) + "." + Digits2(r.Between(1, 12)) + "." +
                 std::to_string(r.Between(1995, 2025)));
    SetEntry(f, 44, Digits2(r.Below(24)) + ":" + Digits2(r.Below(60)) + ":" + Digits2(r.Below(60)));
    SetEntry(f, 16, r.Of(modes));
    SetEntry(f, 18, r.Of(frequencies));
    // Name, field 4 and the notes are present only by chance, so the records differ in which
    // entries they hold and not just in the texts.
    if (r.Chance(60)) SetEntry(f, 19, r.Of(names));
    if (r.Chance(40)) SetEntry(f, 4, std::to_string(r.Between(1, 40)));
    for (uint8_t note : NoteFields)
        if (r.Chance(35)) SetEntry(f, note, MakeNote(r));
    return f;
}

// A change as the operator makes it in the entry: keys move with the call, date and time; notes
// make the record grow and shrink by many sections.
TQsoFields ChangeQso(TRandom& r, const TQsoFields& old) {
    // Starts from the old fields, so what is not drawn below stays as saved.
    TQsoFields f = old;
    if (r.Chance(35)) SetEntry(f, 2, MakeCall(r));
    if (r.Chance(25)) SetEntry(f, 44, Digits2(r.Below(24)) + ":" + Digits2(r.Below(60)) + ":00");
    // One of three changes to the notes: one note rewritten or, in a quarter of the cases,
    // emptied; all of them emptied; or each rewritten with a chance of 60 in 100.
    switch (r.Below(3)) {
    case 0:
        SetEntry(f, NoteFields[r.Below(5)], r.Chance(75) ? MakeNote(r) : "");
        break;
    case 1:
        for (uint8_t note : NoteFields)
            SetEntry(f, note, "");
        break;
    default:
        for (uint8_t note : NoteFields)
            if (r.Chance(60)) SetEntry(f, note, MakeNote(r));
        break;
    }
    // The draws can leave the QSO as it was, for instance when notes are emptied that it did not
    // have. Field 20 then gives the update something to change.
    if (f == old) SetEntry(f, 20, "QTH" + std::to_string(r.Below(100000)));
    return f;
}

// The fields that differ, "field 29: 'x' instead of 'y'".
std::string Difference(const TQsoFields& want, const TQsoFields& got) {
    // The text gives the value found first and the wanted one second, with "none" for a side that
    // lacks the field. Callers come here when the two lists are unequal, so no differing field
    // means that just the order differs.
    std::string out;
    for (const TEntryDifference& d : DifferingEntries(want, got))
        out += (out.empty() ? "" : "; ") + std::string("field ") + std::to_string(d.Field) + ": " +
               (d.Got ? "'" + Printable(*d.Got, 32) + "'" : "none") + " instead of " +
               (d.Want ? "'" + Printable(*d.Want, 32) + "'" : "none");
    return out.empty() ? "entries in another order" : out;
}

// ---- the program around the logbook ----

// The updates and deletes of the entry window find their QSO by number first.
bool SaveUpdate(int32_t number, const TQsoFields& fields) {
    // The number is compared as well as the find's result, so that a find ending on another record
    // does not overwrite that QSO. FillRecord then works on the record just read, which UpdateQso
    // writes back.
    if (!FindQsoByRefKey(1, 1, LongToKey5(number)) || LogbookQso->QsoNumber != number) return false;
    FillRecord(*LogbookQso, fields);
    UpdateQso(1, 1);
    return DbShellStatus == 0;
}

// The log list's "QSL erhalten" toggle: the one field flipped in the QSO as read, the QSO rewritten.
bool SaveQslToggle(int32_t number, TQsoFields& fields) {
    if (!FindQsoByRefKey(1, 1, LongToKey5(number)) || LogbookQso->QsoNumber != number) return false;
    std::string received;
    // Field 12 goes from J to N, and from anything else, an empty field included, to J. The fields
    // are handed back as parsed from the record buffer after the update, and the caller takes them
    // as the state to expect.
    GetQsoField(1, 12, 1, received);
    SetQsoField(1, 12, 1, received == "J" ? "N" : "J");
    UpdateQso(1, 1);
    return DbShellStatus == 0 && ParseRecord(*LogbookQso, fields);
}

bool SaveDelete(int32_t number) {
    if (!FindQsoByRefKey(1, 1, LongToKey5(number)) || LogbookQso->QsoNumber != number) return false;
    DeleteQso(1, 1, false);
    return DbShellStatus == 0;
}

std::string Status() {
    return " (status " + std::to_string(DbShellStatus) + ")";
}

// ---- what the image may hold ----

using TState = std::optional<TQsoFields>; // nullopt: no such QSO

struct TExpected {
    // An empty state in the list means that the QSO may be absent. A list with nothing but the
    // empty state means that it must be.
    std::map<int32_t, std::vector<TState>> Qsos; // acceptable states
    // Points into the Ops of the run given to ExpectedAt, so it holds only as long as that vector
    // lives and is not changed.
    const TCrashOp* InFlight = nullptr;
};

// The cut is the number of journal steps that had happened. For an operation with Begin 10 and End
// 14, a cut at 14 finds it returned, one from 10 to 13 finds it under way, and one at 9 finds it
// not begun.
TExpected ExpectedAt(const TCrashRun& run, size_t cut) {
    TExpected e;
    for (const auto& [number, fields] : run.Before)
        e.Qsos[number] = {fields};
    // A cut at the very end is the closed logbook, where the held changes must be on disk too, so
    // it is judged by the strict rules further down.
    if (!run.AutoFlush && cut < run.Journal.Size()) {
        // Nothing is flushed before the close has ended, but for a durable change: every state a QSO
        // had since the open, or since the last durable change that had returned, may stand.
        std::map<int32_t, TState> latest;
        for (const auto& [number, fields] : run.Before)
            latest[number] = fields;
        for (const TCrashOp& op : run.Ops) {
            if (op.Begin > cut) break;
            std::vector<TState>& states = e.Qsos[op.Number];
            // An added QSO may still be absent from the disk, so its list starts with the empty
            // state. Later changes append to it: added as A and updated to B gives none, A or B.
            if (op.Kind == 'a') states.push_back(TState());
            const TState now = op.Kind == 'd' ? TState() : TState(op.Fields);
            if (std::find(states.begin(), states.end(), now) == states.end()) states.push_back(now);
            latest[op.Number] = now;
            if (op.End > cut) {
                e.InFlight = &op;
            } else if (op.Durable) {
                // A durable change that has returned settles the other QSOs as well: a QSO that
                // could be A, B or C and was last saved as C may now be only C. One deleted before
                // keeps the empty state alone, so its return is a fault.
                for (auto& [number, state] : latest)
                    e.Qsos[number] = {state};
            }
        }
        return e;
    }
    for (const TCrashOp& op : run.Ops) {
        // With each save flushed, a returned operation leaves exactly one state. A deleted QSO is
        // taken off the map, so if it turns up again CheckCrashImage reports it as one nobody
        // saved.
        if (op.End <= cut) {
            if (op.Kind == 'd')
                e.Qsos.erase(op.Number);
            else
                e.Qsos[op.Number] = {op.Fields};
            continue;
        }
        // The save under way may have happened wholly or not at all: an add gives none or the new
        // fields, an update the old or the new ones, a delete the old ones or none. A mixture is
        // not accepted.
        if (op.Begin <= cut) {
            e.InFlight = &op;
            if (op.Kind == 'a')
                e.Qsos[op.Number] = {TState(), op.Fields};
            else
                e.Qsos[op.Number].push_back(op.Kind == 'u' ? TState(op.Fields) : TState());
        }
        // The first operation that had not returned ends the walk, since the ones after it begin
        // at its End or later, behind the cut.
        break;
    }
    return e;
}

std::string DescribeOp(const TCrashOp* op) {
    if (op == nullptr) return "no save under way";
    if (op->Kind == 'a') return "the add of " + Qso(op->Number) + " under way";
    return std::string(op->Kind == 'u' ? "the update" : "the delete") + " of " + Qso(op->Number) +
           " under way";
}

// Shared between CountNameChanges, which is handed just the journal entry, and CheckCrashImage,
// which sets it to 0 before each open and reads it after.
int NamesChangedWhileOpening = 0;

// A file made, renamed or deleted during the open is taken as the sign of a rebuild. Writes,
// truncations and flushes do not count.
void CountNameChanges(const TOsJournalEntry& entry) {
    if (entry.Change == TOsChange::Rename || entry.Change == TOsChange::Create ||
        entry.Change == TOsChange::Delete)
        ++NamesChangedWhileOpening;
}

// Problem kinds, turned into fault shapes once the image is checked.
struct TFindings {
    // When this is set, the walks and the extra add are skipped, so the other counts stay 0 and
    // say nothing about the records.
    bool OpenFailed = false;
    bool Severe = false;    // the program would end, or a severe error box
    bool FreeChain = false; // ... on a damaged free chain (10170)
    // Also set when the add takes a number already in use or does not read back as saved.
    bool AddFailed = false;
    int Missing = 0; // acknowledged QSO gone
    int Differs = 0; // acknowledged QSO with other fields
    bool InFlightBad = false;
    bool InFlightTorn = false; // ... and there, with other fields
    int Invented = 0;          // QSO nobody saved, number 0, damaged entries, twice
    int KeyWalks = 0;          // key walks that disagree with the records
    int Orphans = 0;           // records no index lists
};

void AddShapes(const TFindings& f, const TExpected& e, bool rebuilt, TImageVerdict& v) {
    // Lists each shape once. The part of the text before its first blank is the short code, such
    // as 2/5, that RunCrashPlan prints in its one-line reports, so a new text must begin with one.
    auto shape = [&v](const char* text) {
        if (std::find(v.Shapes.begin(), v.Shapes.end(), text) == v.Shapes.end()) v.Shapes.push_back(text);
    };
    // A severe error counts as files that disagree unless it comes from the free chain, which has
    // a shape of its own.
    const bool walks = f.KeyWalks > 0 || f.Orphans > 0 || f.OpenFailed || (f.Severe && !f.FreeChain);
    const bool qsos = f.Missing > 0 || f.Differs > 0 || f.InFlightBad;
    if (f.FreeChain || (f.AddFailed && !f.Severe))
        shape("5 clean header on disk before the data it vouches for (10170 / the next add fails)");
    // Without a rebuild the program trusted the files as they were. The question is then whether a
    // save was under way at the cut or the files should have been at rest.
    if (!rebuilt) {
        if (e.InFlight == nullptr) {
            if (walks || qsos || f.Invented > 0)
                shape("3 index not durable while its stamp is (cut while idle or closed)");
            return;
        }
        if (f.Invented > 0) shape("1 half-changed files opened without a rebuild (foreign record)");
        if (walks || qsos) shape("1 half-changed files opened without a rebuild");
        return;
    }
    // After a rebuild, records that should not be there are kept apart from saved QSOs that are
    // gone. An image can get both shapes.
    if (f.Invented > 0 || f.Orphans > 0 || f.InFlightTorn)
        shape("4 rebuild keeps a torn record: a QSO nobody saved, a torn one, or one no index lists");
    if (f.Missing > 0 || f.Differs > 0 || (f.InFlightBad && !f.InFlightTorn)) {
        // This shape needs an update under way whose QSO is gone altogether; one that is there
        // with other fields has been counted as torn above.
        if (e.InFlight != nullptr && e.InFlight->Kind == 'u' && f.InFlightBad && !f.InFlightTorn)
            shape("2 update frees the old version before the new one is durable");
        else
            shape("2/5 saved QSO lost or changed after the rebuild");
    }
    if (f.KeyWalks > 0 || f.OpenFailed || (f.Severe && !f.FreeChain)) shape("- rebuilt files that disagree");
}

} // namespace

bool SaveAdd(const TQsoFields& fields, int32_t& number) {
    // The buffer is cleared first, so nothing of the record handled before gets into the new one.
    // AddQso gives the number, which is copied out even if the add failed, so it has a meaning
    // only with a result of true.
    ClearQsoRecord(1, 1);
    FillRecord(*LogbookQso, fields);
    AddQso(1, 1);
    number = LogbookQso->QsoNumber;
    return DbShellStatus == 0;
}


const char* CrashWorkloadName(TCrashWorkload workload) {
    // The names go into the reports and into the directory names of kept images.
    switch (workload) {
    case TCrashWorkload::Adds:
        return "adds";
    case TCrashWorkload::Updates:
        return "updates";
    case TCrashWorkload::Deletes:
        return "deletes";
    case TCrashWorkload::Mixed:
        return "mixed";
    case TCrashWorkload::QslToggles:
        return "QSL toggles";
    case TCrashWorkload::HeldRewrites:
        return "held rewrites";
    case TCrashWorkload::TornAdds:
        return "torn adds";
    }
    return "?";
}

// Works in two stages: a first program makes and fills the logbook, then a second one opens it
// under the journal and carries out the operations. A non-empty run.Problem means that the run
// must not be used for images.
void RunCrashWriter(const std::string& dir, TCrashWorkload workload, uint32_t seed, int qsos, int ops,
                    TCrashRun& run, bool autoFlush) {
    run.Workload = workload;
    run.AutoFlush = autoFlush;
    run.Before.clear();
    run.Ops.clear();
    run.Problem.clear();
    TRandom r(seed);
    {
        // This frame ends with the block, before the journal starts. Filling the logbook is
        // therefore no part of the journal, and its QSOs become the state before the run.
        TProgramFrame program(dir);
        if (!StartFileManager() || !OpenProjectFile()) {
            run.Problem = "the project file cannot be made" + Status();
            return;
        }
        NewOwnProjectRecord();
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        CurrentLogbookNumber = 1;
        if (DbShellStatus != 0 || !OpenLogbookQsoFile()) {
            run.Problem = "the logbook cannot be made" + Status();
            return;
        }
        for (int i = 0; i < qsos; ++i) {
            const TQsoFields fields = MakeQso(r);
            int32_t number = 0;
            if (!SaveAdd(fields, number)) {
                run.Problem = "the logbook cannot be filled" + Status();
                return;
            }
            run.Before[number] = fields;
        }
    }
    TProgramFrame program(dir);
    // Started ahead of the open, so the changes made by opening are recorded as well. run.Opened
    // marks where they end, and randomly drawn cuts begin there.
    run.Journal.Start(dir);
    if (!program.Open()) {
        run.Journal.Stop();
        run.Problem = "the writer cannot open the logbook" + Status();
        return;
    }
    LogbookFile->SetAutoFlush(autoFlush);
    run.Opened = run.Journal.Size();
    // The numbers to draw from and the fields last saved. Each operation must keep both up to
    // date: a deleted number left in the list would be drawn again and the next save of it would
    // fail.
    std::vector<int32_t> numbers;
    std::map<int32_t, TQsoFields> current = run.Before;
    for (const auto& qso : run.Before)
        numbers.push_back(qso.first);
    // HeldRewrites: the round's QSO and the round's step.
    int32_t heldNumber = 0;
    int round = 0, step = 0;
    for (int i = 0; i < ops && run.Problem.empty(); ++i) {
        // A round rewrites one QSO twice, deletes it and adds another, with flushing left as the
        // run set it. One QSO goes and one comes, so the list does not run empty if the run starts
        // with a QSO.
        if (workload == TCrashWorkload::HeldRewrites) {
            TCrashOp op;
            op.Begin = run.Journal.Size();
            if (step == 0) {
                heldNumber = numbers[static_cast<size_t>(r.Below(static_cast<int>(numbers.size())))];
            }
            if (step <= 1) {
                op.Kind = 'u';
                op.Number = heldNumber;
                op.Fields = ChangeQso(r, current[heldNumber]);
                // Long enough to take a chain of sections, so that the next rewrite lets go of one.
                SetEntry(op.Fields, NoteFields[r.Below(5)], NoteOfLength(r, NoteWords, r.Between(120, 250)));
                if (!SaveUpdate(op.Number, op.Fields))
                    run.Problem = "the update of " + Qso(op.Number) + " failed" + Status();
                current[op.Number] = op.Fields;
            } else if (step == 2) {
                op.Kind = 'd';
                op.Number = heldNumber;
                if (!SaveDelete(op.Number))
                    run.Problem = "the delete of " + Qso(op.Number) + " failed" + Status();
                numbers.erase(std::find(numbers.begin(), numbers.end(), op.Number));
                current.erase(op.Number);
            } else if (step == 3) {
                // Into the slots just let go of: the freed main section and whatever a flush freed.
                op.Kind = 'a';
                op.Fields = MakeQso(r);
                SetEntry(op.Fields, NoteFields[r.Below(5)], NoteOfLength(r, NoteWords, r.Between(150, 250)));
                if (!SaveAdd(op.Fields, op.Number)) run.Problem = "an add failed" + Status();
                numbers.push_back(op.Number);
                current[op.Number] = op.Fields;
            } else {
                op.Kind = 'u';
                op.Durable = true;
                op.Number = numbers[static_cast<size_t>(r.Below(static_cast<int>(numbers.size())))];
                op.Fields = ChangeQso(r, current[op.Number]);
                // Flushing is switched on for this one save and off again after it. ExpectedAt
                // relies on op.Durable to know that the earlier held changes are then settled too.
                LogbookFile->SetAutoFlush(true);
                if (!SaveUpdate(op.Number, op.Fields))
                    run.Problem = "the durable update of " + Qso(op.Number) + " failed" + Status();
                LogbookFile->SetAutoFlush(false);
                current[op.Number] = op.Fields;
            }
            // Each fifth round has a fifth step, the durable update; the others end after the add.
            // Five rounds therefore take 4 * 4 + 5 = 21 operations.
            if (++step == (round % 5 == 4 ? 5 : 4)) {
                step = 0;
                ++round;
            }
            op.End = run.Journal.Size();
            run.Ops.push_back(std::move(op));
            continue;
        }
        // Steers the length of a QSO so that its main section falls across a page boundary.
        // Durable deletes, which free slots, alternate with these adds.
        if (workload == TCrashWorkload::TornAdds) {
            TCrashOp op;
            op.Begin = run.Journal.Size();
            // The next new slot and the free slots, from the data file as written so far.
            const int64_t slots =
                static_cast<int64_t>(std::filesystem::file_size(dir + LogbookName + ".DAT")) / QsoFixedLength;
            // A file of 500 slots with a record count of 490 has 9 free ones.
            const int64_t free = slots - 1 - LogbookFile->RecordCount();
            // With c >= free continuations the main section takes the new slot next + c - free. A page
            // boundary behind its QSO number: a lost first page takes the number and more.
            auto across = [](int64_t slot) {
                // The bytes of the slot that lie before the next page boundary. A slot starting at
                // 4000 has 96 there and is accepted if it is longer than that; one starting at
                // 4090 has 6, too few, and one starting at 4096 has 0.
                const int64_t head = (4096 - slot * QsoFixedLength % 4096) % 4096;
                return head >= 8 && head < QsoFixedLength;
            };
            int64_t main = slots;
            while (!across(main))
                ++main;
            // Free slots are used up first, then new ones. With 100 slots, 5 of them free, and the
            // wanted place at 103, it takes 8 continuations: 5 in the free slots and 3 in 100 to
            // 102.
            int64_t continuations = main - slots + free;
            // An add sets step to 0 and a delete sets it to 1, so the two take turns; a delete
            // also comes when no slot is free. It is durable, so the add after it starts from a
            // settled state.
            if (free == 0 || step == 0) {
                op.Kind = 'd';
                op.Durable = true;
                const size_t at = static_cast<size_t>(r.Below(static_cast<int>(numbers.size())));
                op.Number = numbers[at];
                LogbookFile->SetAutoFlush(true);
                if (!SaveDelete(op.Number))
                    run.Problem = "the durable delete of " + Qso(op.Number) + " failed" + Status();
                LogbookFile->SetAutoFlush(false);
                numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(at));
                current.erase(op.Number);
                step = 1;
            } else {
                op.Kind = 'a';
                op.Fields = MakeQso(r);
                for (uint8_t note : NoteFields)
                    SetEntry(op.Fields, note, "");
                // Too far: a long QSO takes the free slots and new ones up to a little before that
                // place; the next round's delete frees slots again.
                const bool far = continuations > 300;
                // If 400 continuations were needed, this takes 280, and a later add starts that
                // much closer to the place.
                if (far) continuations = std::max<int64_t>(free, main - slots + free - 120);
                // Exactly that many continuations: 17 bytes in the main section, 16 in each other.
                ClearQsoRecord(1, 1);
                // Fills the buffer just to learn the length the entries take so far; SaveAdd
                // clears it and fills it again.
                FillRecord(*LogbookQso, op.Fields);
                // The bytes still to be added. For 20 continuations the record must have 17 + 16 *
                // 20 = 337 bytes; if the fixed part and the entries so far come to 200, the rest
                // is 137.
                int rest =
                    static_cast<int>(17 + 16 * continuations) - QsoFixedLength - LogbookQso->UsedLength;
                static const uint8_t LongFields[] = {29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
                                                     40, 41, 45, 46, 47, 48, 50, 59, 60, 61,
                                                     62, 63, 64, 65, 66, 67, 69, 3,  5,  7};
                for (uint8_t field : LongFields) {
                    // An entry costs 2 bytes besides its text, so a rest of 2 or less has no room
                    // for another.
                    if (rest <= 2) break;
                    // A field already in use is passed over, as replacing its text would upset the
                    // count of bytes.
                    if (std::any_of(op.Fields.begin(), op.Fields.end(),
                                    [field](const auto& e) { return e.first == field; }))
                        continue;
                    // A rest of 400 gives one text of 250, which leaves 148, and then one of 146,
                    // which leaves 0.
                    const int text = std::min(rest - 2, 250);
                    SetEntry(op.Fields, field, NoteOfLength(r, NoteWords, text));
                    rest -= text + 2;
                }
                step = 0;
                if (!SaveAdd(op.Fields, op.Number)) run.Problem = "an add failed" + Status();
                numbers.push_back(op.Number);
                current[op.Number] = op.Fields;
            }
            op.End = run.Journal.Size();
            run.Ops.push_back(std::move(op));
            continue;
        }
        // 0 is an add, 1 an update, 2 a delete and 3 the toggle.
        int kind = 0;
        switch (workload) {
        case TCrashWorkload::Adds:
            kind = 0;
            break;
        case TCrashWorkload::Updates:
            kind = 1;
            break;
        case TCrashWorkload::QslToggles:
            kind = 3;
            break;
        case TCrashWorkload::Deletes:
            kind = 2;
            break;
        case TCrashWorkload::HeldRewrites:
        case TCrashWorkload::TornAdds:
        case TCrashWorkload::Mixed: {
            // Out of 100 rolls, 0 to 34 add, 35 to 79 update and 80 to 99 delete. The two
            // workloads named with Mixed have been dealt with above and do not get here.
            const int roll = r.Below(100);
            kind = roll < 35 ? 0 : roll < 80 ? 1 : 2;
            break;
        }
        }
        // Deletes can use up the logbook; an add then takes the place of an operation that would
        // find nothing to work on.
        if (numbers.empty()) kind = 0;
        TCrashOp op;
        op.Begin = run.Journal.Size();
        if (kind == 0) {
            op.Kind = 'a';
            op.Fields = MakeQso(r);
            if (!SaveAdd(op.Fields, op.Number)) run.Problem = "an add failed" + Status();
            numbers.push_back(op.Number);
            current[op.Number] = op.Fields;
        } else {
            const size_t at = static_cast<size_t>(r.Below(static_cast<int>(numbers.size())));
            op.Number = numbers[at];
            if (kind == 3) {
                op.Kind = 'u';
                if (!SaveQslToggle(op.Number, op.Fields))
                    run.Problem = "the QSL toggle of " + Qso(op.Number) + " failed" + Status();
                current[op.Number] = op.Fields;
            } else if (kind == 1) {
                op.Kind = 'u';
                op.Fields = ChangeQso(r, current[op.Number]);
                if (!SaveUpdate(op.Number, op.Fields))
                    run.Problem = "the update of " + Qso(op.Number) + " failed" + Status();
                current[op.Number] = op.Fields;
            } else {
                op.Kind = 'd';
                if (!SaveDelete(op.Number))
                    run.Problem = "the delete of " + Qso(op.Number) + " failed" + Status();
                numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(at));
                current.erase(op.Number);
            }
        }
        op.End = run.Journal.Size();
        run.Ops.push_back(std::move(op));
    }
    // Steps from here on belong to the close. The journal is stopped only after it, so cuts in the
    // middle of closing are possible too.
    run.CloseBegin = run.Journal.Size();
    program.Close();
    run.Journal.Stop();
    if (!program.Ends.empty()) run.Problem += " the writer would have ended the program";
    // The journal must tell everything: replayed in order it gives the files as they are.
    if (run.Problem.empty()) {
        const TDirImage disk = ReadDirImage(dir);
        bool same = true;
        // All steps in order, one variant: the result must equal the directory byte for byte. A
        // difference would mean that the images tested later are not what a disk could hold, so it
        // makes the run unusable.
        CrashImages(run.Journal, {run.Journal.Size()}, TDiskModel::Ordered, 1, 0,
                    [&](size_t, int, const TDirImage& image) {
                        for (const auto& [name, bytes] : image) {
                            auto it = disk.find(name);
                            if (it == disk.end() || it->second != bytes) {
                                same = false;
                                run.Problem += " the journal misses changes of " + name;
                            }
                        }
                    });
        if (!same) return;
    }
}

// Opens the image as the program would, compares the QSOs with the expected states, the indexes
// with the records and the records with the data file, then tries one more add. Problems are
// collected as text for the reader and counted in TFindings for AddShapes.
TImageVerdict CheckCrashImage(const std::string& dir, const TCrashRun& run, size_t cut,
                              const TDirImage& image) {
    TImageVerdict v;
    TFindings f;
    const TExpected e = ExpectedAt(run, cut);
    WriteDirImage(dir, image);
    TProgramFrame program(dir);
    NamesChangedWhileOpening = 0;
    // The hook is in place just for the open, so file changes made by the add and the close are
    // not mistaken for a rebuild.
    OsSetJournalHook(CountNameChanges);
    const bool opened = program.Open();
    OsSetJournalHook(nullptr);
    v.Rebuilt = NamesChangedWhileOpening > 0;
    auto problem = [&v](const std::string& text) { v.Problems.push_back(text); };
    if (!opened) {
        f.OpenFailed = true;
        problem("the logbook does not open at start" + Status());
    }
    std::set<int32_t> refs;
    if (opened) {
        // Bounds the walks, so that a damaged index leading in a circle comes to an end. For 50
        // expected QSOs the limit is 600 entries.
        const size_t limit = 4 * (e.Qsos.size() + 100);
        // One more than there are keys, so that the key number, which starts at 1, serves as the
        // index.
        std::vector<std::vector<TKeyEntry>> keys(OwnKeys + 1);
        for (uint16_t k = 1; k <= OwnKeys; ++k)
            keys[k] = WalkKey(k, limit);
        // The records are the slots of the data file that start one.
        const std::map<int32_t, int32_t> starts = RecordStarts(dir + LogbookName + ".DAT");
        const auto count = static_cast<int32_t>(starts.size());
        // Every QSO by key 1, field by field.
        std::map<int32_t, TQsoFields> found;
        std::map<int32_t, int32_t> numberOfRef;
        for (const TKeyEntry& entry : keys[1]) {
            // Cleared before each read, so that remains of the previous record cannot pass for
            // part of this one.
            std::memset(LogbookQso, 0, QsoBufferSize);
            LogbookFile->ReadByRef(entry.Ref);
            if (DbShellStatus != 0) {
                ++f.KeyWalks;
                problem("key 1 lists ref " + std::to_string(entry.Ref) + ", which cannot be read" + Status());
                // The failure has been noted; the status is reset so that it does not reach the
                // checks that follow.
                DbShellStatus = 0;
                continue;
            }
            const int32_t number = LogbookQso->QsoNumber;
            TQsoFields fields;
            if (!ParseRecord(*LogbookQso, fields)) {
                ++f.Invented;
                problem(Qso(number) + " (ref " + std::to_string(entry.Ref) + ") has damaged entries");
            }
            if (!refs.insert(entry.Ref).second) {
                ++f.KeyWalks;
                problem("key 1 lists ref " + std::to_string(entry.Ref) + " twice");
            }
            if (found.count(number) != 0) {
                ++f.Invented;
                problem(Qso(number) + " is stored twice");
            }
            // Stored even if its entries are damaged or its number came before; in the second case
            // the later record is the one compared with the expected states.
            found[number] = fields;
            numberOfRef[entry.Ref] = number;
        }
        int missing = 0;
        for (const auto& [number, states] : e.Qsos) {
            auto it = found.find(number);
            const TState got = it != found.end() ? TState(it->second) : TState();
            // Being missing is accepted exactly when the empty state is in the list.
            if (std::find(states.begin(), states.end(), got) != states.end()) continue;
            // Counts a QSO from before the run whether it is gone or changed, and also if it was
            // the one under way.
            if (run.Before.count(number) != 0) ++v.LostBefore;
            const bool inFlight = e.InFlight != nullptr && e.InFlight->Number == number;
            if (inFlight) {
                f.InFlightBad = true;
                f.InFlightTorn = got.has_value();
                std::string text = Qso(number) + ", under way at the cut, is in none of its states: ";
                if (!got) {
                    text += "it is missing";
                } else {
                    for (const TState& state : states)
                        if (state) text += "[" + Difference(*state, *got) + "] ";
                }
                problem(text);
                continue;
            }
            if (!got) {
                ++f.Missing;
                // At most four are named one by one; the total follows after the loop.
                if (++missing <= 4) problem(Qso(number) + " was saved but is missing");
            } else {
                ++f.Differs;
                // Against the latest state the QSO had.
                auto want = std::find_if(states.rbegin(), states.rend(), [](const TState& s) { return s.has_value(); });
                problem(Qso(number) + " differs from what was saved: " +
                        (want != states.rend() ? Difference(**want, *got) : "it was never there"));
            }
        }
        if (missing > 4) problem(std::to_string(missing) + " saved QSOs are missing in all");
        // The opposite direction: what is stored but not expected. This includes deleted QSOs that
        // came back after a flushed delete, and a record with number 0.
        for (const auto& [number, fields] : found) {
            if (e.Qsos.count(number) != 0) continue;
            ++f.Invented;
            problem(Qso(number) + " is there but nobody saved it" +
                    (fields.empty() ? std::string(" (no entries)")
                                    : ": field " + std::to_string(fields[0].first) + " '" +
                                          Printable(fields[0].second, 32) + "'"));
        }
        // Every key walk: exactly the records, each once, in order, under the key the record gives.
        for (uint16_t k = 1; k <= OwnKeys; ++k) {
            std::vector<int32_t> listed;
            bool ordered = true, keysMatch = true;
            for (size_t i = 0; i < keys[k].size(); ++i) {
                listed.push_back(keys[k][i].Ref);
                // Equal neighbours are in order, since different QSOs may share a key.
                if (i > 0 && keys[k][i].Key < keys[k][i - 1].Key) ordered = false;
            }
            if (e.InFlight != nullptr || k <= 4) {
                // The keys of the touched QSO are built again from its record.
                for (const TKeyEntry& entry : keys[k]) {
                    // Just the QSO under way at the cut is looked at here, because its index
                    // entries may still belong to the version before the save. With no save under
                    // way the entries are passed over.
                    auto n = numberOfRef.find(entry.Ref);
                    if (n == numberOfRef.end() || e.InFlight == nullptr || n->second != e.InFlight->Number)
                        continue;
                    LogbookFile->ReadByRef(entry.Ref);
                    std::string built;
                    LogbookFile->BuildKey(k, built);
                    if (built != entry.Key) keysMatch = false;
                    DbShellStatus = 0;
                }
            }
            // Sorted so that just the members are compared. A ref listed twice makes the lists
            // unequal, as refs holds each one once.
            std::sort(listed.begin(), listed.end());
            const std::vector<int32_t> wanted(refs.begin(), refs.end());
            const bool sameRefs = listed == wanted;
            // The count comes from the data file, so a record without index entries fails the
            // walks as well: 51 records against 50 entries is reported for that key.
            if (static_cast<int32_t>(keys[k].size()) != count || !sameRefs || !ordered || !keysMatch) {
                ++f.KeyWalks;
                if (f.KeyWalks <= 3)
                    problem("key " + std::to_string(k) + " walks " + std::to_string(keys[k].size()) +
                            " entries for " + std::to_string(count) + " records" +
                            (sameRefs ? "" : ", other records than key 1") +
                            (ordered ? "" : ", out of order") + (keysMatch ? "" : ", under a stale key"));
            }
        }
        if (f.KeyWalks > 3) problem(std::to_string(f.KeyWalks) + " key walks disagree in all");
        // No record in the data file that key 1 does not list: the next rebuild would bring it back.
        int32_t firstOrphan = 0, orphanNumber = 0;
        for (const auto& [slot, number] : starts) {
            if (refs.count(slot) != 0) continue;
            // The first one is kept as the example named in the message.
            if (f.Orphans++ == 0) {
                firstOrphan = slot;
                orphanNumber = number;
            }
        }
        if (f.Orphans > 0)
            problem(std::to_string(f.Orphans) + " records of the data file are in no index (slot " +
                    std::to_string(firstOrphan) + ": " + Qso(orphanNumber) + ")");
        // One more add, read back.
        LogbookFile->SetAutoFlush(true);
        // Seeded from the cut, so checking the same cut again adds the same QSO. The unsigned
        // arithmetic may wrap.
        TRandom r(static_cast<uint32_t>(cut) * 7919u + 17u);
        const TQsoFields fields = MakeQso(r);
        int32_t number = 0;
        if (!SaveAdd(fields, number)) {
            f.AddFailed = true;
            problem("one more add fails" + Status());
        } else if (found.count(number) != 0 || number <= 0) {
            f.AddFailed = true;
            problem("one more add takes number " + std::to_string(number) + ", which is in use");
        } else {
            TQsoFields back;
            // Found again by its number and compared with all entries, their order included.
            if (!FindQsoByRefKey(1, 1, LongToKey5(number)) || !ParseRecord(*LogbookQso, back) ||
                back != fields) {
                f.AddFailed = true;
                problem("one more add does not read back" + Status());
            }
        }
        DbShellStatus = 0;
    }
    // Closed before the messages are looked at, so that errors raised by closing count too.
    program.Close();
    // A severe error box closes every file: it explains the failures after it, so it goes first.
    std::vector<std::string> severe;
    // Severe errors are recognised by two words of the program's German messages. Of each, the
    // first line is kept, up to its carriage return and shortened to 60.
    for (const std::string& text : program.Responder.Texts) {
        if (text.find("Fehlercode") != std::string::npos ||
            text.find("Datenbankzugriff") != std::string::npos)
            severe.push_back("error box: " + Printable(text.substr(0, text.find('\r')), 60));
    }
    if (!program.Ends.empty())
        severe.push_back("the program would end (code " + std::to_string(program.Ends.front()) + ")");
    f.Severe = !severe.empty();
    // Searches the shortened texts, so the code has to stand in the part that was kept.
    for (const std::string& text : severe)
        if (text.find("10170") != std::string::npos) f.FreeChain = true;
    v.Problems.insert(v.Problems.begin(), severe.begin(), severe.end());
    if (!v.Problems.empty()) AddShapes(f, e, v.Rebuilt, v);
    return v;
}

// The writer works in workDir, and each image is written to imageDir and opened there. The tally
// is added to and not reset, so several plans can share one. If the writer fails, its problem is
// noted and no image is made.
void RunCrashPlan(const std::string& workDir, const std::string& imageDir, const TCrashPlan& plan,
                  TCrashTally& tally, size_t maxReports) {
    TCrashRun run;
    RunCrashWriter(workDir, plan.Workload, plan.Seed, plan.Qsos, plan.Ops, run, plan.AutoFlush);
    if (!run.Problem.empty()) {
        tally.WriterProblem = run.Problem;
        return;
    }
    const size_t steps = run.Journal.Size();
    tally.Steps += steps;
    for (const TJournalStep& s : run.Journal.AllSteps()) {
        if (s.Change == TOsChange::Write) continue;
        // Indexed by the value of TOsChange, so the order must follow that enumeration. The entry
        // for writes is skipped above but has to keep its place.
        static const char* const names[] = {"create", "write",  "truncate", "fdatasync",
                                            "close",  "delete", "rename",   "copy"};
        ++tally.StepKinds[std::string(names[static_cast<int>(s.Change)]) + " " + s.Name];
    }
    std::vector<size_t> cuts;
    // Given cuts come first, then a fixed stride, then random ones. With 100 steps and a stride of
    // 30 the cuts are 0, 30, 60, 90 and, added at the end, 100.
    if (!plan.Forced.empty()) {
        cuts = plan.Forced;
    } else if (plan.Cuts <= 0) {
        const size_t stride = static_cast<size_t>(std::max(plan.Stride, 1));
        for (size_t c = 0; c <= steps; c += stride)
            cuts.push_back(c);
        if (cuts.back() != steps) cuts.push_back(steps);
    } else {
        // The model is part of the seed, so the same plan under another disk model draws other
        // cuts.
        std::mt19937 rng(plan.Seed * 31u + static_cast<uint32_t>(plan.Model));
        // Cuts from the open to the end; the last one is the logbook closed normally.
        std::uniform_int_distribution<size_t> pick(run.Opened, steps);
        // One less than asked for, as the end is added after the loop. A cut may be drawn twice.
        for (int i = 0; i < plan.Cuts - 1; ++i)
            cuts.push_back(pick(rng));
        cuts.push_back(steps);
    }
    CrashImages(
        run.Journal, cuts, plan.Model, plan.Variants, plan.Seed,
        [&](size_t cut, int variant, const TDirImage& image) {
            const TImageVerdict v = CheckCrashImage(imageDir, run, cut, image);
            ++tally.Images;
            if (v.LostBefore > 0) ++tally.LosingBefore;
            tally.QsosLostBefore += v.LostBefore;
            // An image without problems is counted and needs nothing more; what follows deals with
            // failures.
            if (v.Problems.empty()) return;
            ++tally.Failed;
            for (const std::string& shape : v.Shapes)
                ++tally.Shapes[shape];
            {
                const TExpected e = ExpectedAt(run, cut);
                std::string line = std::string(DiskModelName(plan.Model)) + " " +
                                   CrashWorkloadName(plan.Workload) + (plan.AutoFlush ? "" : " flush off") +
                                   " seed " + std::to_string(plan.Seed) +
                                   " cut " + std::to_string(cut) + "/" + std::to_string(steps) + " variant " +
                                   std::to_string(variant) + ", " + DescribeOp(e.InFlight) +
                                   (v.Rebuilt ? ", rebuilt" : ", no rebuild") + ": fault";
                // Prints just the short codes, so an image with two shapes reads, for example,
                // "fault 1 5".
                for (const std::string& shape : v.Shapes)
                    line += " " + shape.substr(0, shape.find(' '));
                line += ": " + v.Problems.front();
                tally.Lines.push_back(line);
            }
            // QV_CRASHSIM_KEEP=<directory>: the failing images are kept there, as they were before the open.
            if (const char* keep = std::getenv("QV_CRASHSIM_KEEP"); keep != nullptr && tally.Failed <= 20) {
                // Written again from memory, because the copy in imageDir has been opened and
                // added to by now. Just the first 20 failures of the tally are kept.
                const std::string target = std::string(keep) + "/" +
                                           std::to_string(static_cast<int>(plan.Model)) + "-" +
                                           CrashWorkloadName(plan.Workload) + (plan.AutoFlush ? "" : "-off") + "-" +
                                           std::to_string(cut) +
                                           "-" + std::to_string(variant) + "/";
                std::filesystem::create_directories(target);
                WriteDirImage(target, image);
            }
            // The limit applies to the long reports alone; the counts and the one-line entries
            // above cover each failing image.
            if (tally.Reports.size() >= maxReports) return;
            const TExpected e = ExpectedAt(run, cut);
            std::string text = std::string(DiskModelName(plan.Model)) + ", " +
                               CrashWorkloadName(plan.Workload) + (plan.AutoFlush ? "" : ", auto-flush off") +
                               ", cut after step " + std::to_string(cut) +
                               " of " + std::to_string(steps) + ", variant " + std::to_string(variant) +
                               ": " + DescribeOp(e.InFlight) + ", " +
                               (cut >= run.CloseBegin ? "closing or closed, " : "") +
                               (v.Rebuilt ? "rebuilt at open" : "opened without a rebuild");
            for (const std::string& shape : v.Shapes)
                text += "\n    shape of fault " + shape;
            for (size_t i = 0; i < v.Problems.size() && i < 8; ++i)
                text += "\n    " + v.Problems[i];
            if (v.Problems.size() > 8) text += "\n    ... " + std::to_string(v.Problems.size() - 8) + " more";
            // Shows at most the last 40 steps before the cut: with Begin 100 and a cut at 180 it
            // starts at 140. The test for a cut above 40 keeps the unsigned subtraction from
            // wrapping.
            if (e.InFlight != nullptr)
                text += "\n    steps of the save under way (" + std::to_string(e.InFlight->Begin) + ".." +
                        std::to_string(e.InFlight->End) + "), up to the cut:" +
                        run.Journal.Describe(std::max(e.InFlight->Begin, cut > 40 ? cut - 40 : 0), cut);
            tally.Reports.push_back(text);
        });
}

std::string CrashTallyText(const TCrashTally& tally) {
    std::string text = std::to_string(tally.Failed) + " of " + std::to_string(tally.Images) + " images fail";
    if (tally.LosingBefore > 0)
        text += ", " + std::to_string(tally.LosingBefore) + " lose " + std::to_string(tally.QsosLostBefore) +
                " QSOs there before the run";
    // An image with two shapes appears in two of these rows, so together they can exceed the
    // number of failed images.
    for (const auto& [shape, count] : tally.Shapes)
        text += "\n  " + std::to_string(count) + " images: fault " + shape;
    return text;
}
