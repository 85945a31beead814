/*
 * Keeps one page of an index in memory, as rows of key, record reference and display strings, and
 * moves it within a key range. A public move first checks that the file is still the one opened,
 * brackets its reading with BeginLock and EndLock, and lets a core method collect keys through
 * Search and Step. BuildRows then reads the records and has the host turn them into strings.
 * Finish notes whether the move worked; after a failure the next page move refreshes first. Rows
 * count from 1, a row with reference 0 is empty, and status 1 means that no key was found while
 * higher values are errors.
 */
#include "components/kbrowser.h"

#include "components/opcmd.h"
#include "engine/dbfilebase.h"
#include "engine/dbfileidentity.h"
#include "engine/globrout.h"

#include <algorithm>
#include <climits>
#include <new>

const char* const UnreadableRowText = " ***** Datensatz nicht lesbar *****";

bool TKBrowserHost::AcceptRow(const std::string&, int32_t) {
    return true;
}
int TKBrowserHost::BeforeBuild() {
    return 0;
}
void TKBrowserHost::AfterBuildFailure() {}

namespace {

// The constructor cuts both limits with this. ClampKey and LastPageCore pad HighKey by
// DbMaxKeyLength minus its size, and a longer key would make that unsigned difference wrap.
std::string Cut50(const std::string& key) {
    return key.size() > DbMaxKeyLength ? key.substr(0, DbMaxKeyLength) : key;
}

// Above every key: 50 characters 255.
std::string TopKey() {
    return std::string(DbMaxKeyLength, '\xFF');
}

// Byte-wise, a proper prefix being less.
int CompareKeys(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // char may be signed; without the casts, bytes above 127 such as umlauts would sort before
        // the letters.
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

// At least one row and one string per row are kept, because Row(1) and Strings[0] are used without
// a further check. The host may be null: each key is then accepted and readable rows get empty
// strings.
TKBrowser::TKBrowser(TKBrowserHost* host, TDbFile* dbFile, uint16_t keyNr, const std::string& lowKey,
                     const std::string& highKey, bool restorePosition, uint16_t maxRows,
                     uint16_t stringsPerRow)
    : DbFile(dbFile), KeyNr(keyNr), LowKey(Cut50(lowKey)), HighKey(Cut50(highKey)),
      MaxRows(std::max<uint16_t>(maxRows, 1)), StringsPerRow(std::max<uint16_t>(stringsPerRow, 1)),
      RowCount(MaxRows), CompareCount(StringsPerRow), Shared(dbFile != nullptr && dbFile->IsShared()),
      RestorePosition(restorePosition), FHost(host) {
    if (DbFile == nullptr)
        throw EConstructorInvalid("Datenbank kann nicht ge\xF6"
                                  "ffnet werden!");
    DbFile->EmptyLockMethod();
    if (DbShellStatus != 0)
        throw EConstructorInvalid("Datenbank kann nicht ge\xF6"
                                  "ffnet werden!");
    // Taken while the file is known to be open; FileAlive compares against it before a later move
    // touches the file.
    FFileIdentity = DbFileIdentity(DbFile);
    try {
        Rows.resize(MaxRows);
        for (RowRec& r : Rows)
            r.Strings.assign(StringsPerRow, std::string());
        FScratch.Strings.assign(StringsPerRow, std::string());
    } catch (const std::bad_alloc&) {
        Rows.clear();
        throw EConstructorInvalid("Speicherallocierung fehlgeschlagen!");
    }
}

// ---- keys ----

bool TKBrowser::InRange(const std::string& key) const {
    // Just as many characters as the limit has are compared, so a limit works as a prefix: with
    // both limits "DL", the key "DL1ABC" is inside, "DK9" and "DM2" are outside. An empty limit
    // leaves its side open.
    if (!LowKey.empty() && CompareKeys(key.substr(0, LowKey.size()), LowKey) < 0) return false;
    if (!HighKey.empty() && CompareKeys(key.substr(0, HighKey.size()), HighKey) > 0) return false;
    return true;
}

// Moves a key outside the range to the nearer end. Reference 0 places it before the entries with
// the key LowKey; the filling with 255 and the largest reference place it behind the keys that
// begin with HighKey.
void TKBrowser::ClampKey(std::string& key, int32_t& ref) const {
    if (InRange(key)) return;
    if (!LowKey.empty() && CompareKeys(key.substr(0, LowKey.size()), LowKey) < 0) {
        key = LowKey;
        ref = 0;
    } else {
        key = HighKey + std::string(DbMaxKeyLength - HighKey.size(), '\xFF');
        ref = INT32_MAX;
    }
}

// Goes on until the host accepts a pair or the file reports a status. The range is not tested
// here, so a caller must check InRange after each successful step before it uses the key.
int TKBrowser::Step(std::string& key, int32_t& ref, int direction) {
    for (;;) {
        if (direction >= 0)
            DbFile->NextKeyOnly(KeyNr, ref, key);
        else
            DbFile->PrevKeyOnly(KeyNr, ref, key);
        if (DbShellStatus != 0) return DbShellStatus;
        ++RowsSinceLock;
        if (FHost == nullptr || FHost->AcceptRow(key, ref)) return 0;
    }
}

int TKBrowser::Search(std::string& key, int32_t& ref, int direction) {
    DbFile->FindKeyRefOnly(KeyNr, ref, key, direction);
    if (DbShellStatus != 0) return DbShellStatus;
    ++RowsSinceLock;
    if (FHost == nullptr || FHost->AcceptRow(key, ref)) return 0;
    // A pair that the host rejects is passed over in the direction of the search, or forwards
    // after a search with direction 0.
    return Step(key, ref, direction == 0 ? 1 : direction);
}

// Only files opened shared are locked while a page is read; this program opens none shared.
void TKBrowser::BeginLock() {
    RowsSinceLock = 0;
    if (!Shared) return;
    // KeyAtScrollPosition calls ScrollPositionOfKey inside its own lock, so just the outermost
    // pair locks and unlocks the file. Each BeginLock needs its EndLock on every way out, or the
    // file stays locked.
    if (FLockNest++ == 0)
        DbFile->LockFile();
    else
        ++LockDepth;
}

void TKBrowser::EndLock() {
    if (!Shared || FLockNest == 0) return;
    if (--FLockNest == 0)
        DbFile->UnlockFile();
    else if (LockDepth > 0)
        --LockDepth;
}

// Valid decides whether the next PageDown or PageUp must refresh first. PageRebuilt is cleared
// here, which is why Paged sets it after this call.
int TKBrowser::Finish(int result) {
    Valid = result == 0;
    PageRebuilt = false;
    return result;
}

bool TKBrowser::FileAlive() const {
    return FFileIdentity != 0 && DbFileIdentity(DbFile) == FFileIdentity;
}

// Empties the page as well, so that no row keeps a reference into a file that is no longer open.
// The callers return 1, as if no key had been found.
bool TKBrowser::FileGone() {
    if (FileAlive()) return false;
    for (RowRec& r : Rows)
        ClearRow(r);
    CurrentRow = 1;
    Finish(1);
    return true;
}

// ---- rows ----

void TKBrowser::ClearKeys(RowRec& row) {
    // The strings stay in place, because BuildOne compares the new text with them to find out
    // whether the row changed.
    row.Key.clear();
    row.Ref = 0;
    row.Status = 0;
}

void TKBrowser::ClearRow(RowRec& row) {
    ClearKeys(row);
    row.Changed = row.Built = false;
    for (std::string& s : row.Strings)
        s.clear();
}

int TKBrowser::FirstFilledRow() const {
    for (int i = 1; i <= MaxRows; ++i)
        if (Row(i).Ref > 0) return i;
    return 0;
}

int TKBrowser::LastFilledRow() const {
    for (int i = MaxRows; i >= 1; --i)
        if (Row(i).Ref > 0) return i;
    return 0;
}

// The filled rows form one run without gaps, which may begin below row 1 after a refresh. With
// rows 3 to 5 filled, rotating by 2 brings them to rows 1 to 3, and what follows is cleared.
// CurrentRow is not adjusted here; RefreshCore has already set it to the row's place within the
// run.
void TKBrowser::MoveRunToTop() {
    const int first = FirstFilledRow();
    if (first > 1) std::rotate(Rows.begin(), Rows.begin() + (first - 1), Rows.begin() + RowCount);
    const int last = LastFilledRow();
    for (int i = last + 1; i <= MaxRows; ++i)
        ClearRow(Row(i));
}

void TKBrowser::SetCurrentRow(int row) {
    const int last = LastFilledRow();
    CurrentRow = static_cast<uint16_t>(last == 0 ? 1 : std::clamp(row, 1, last));
}

std::string TKBrowser::CurrentKey() const {
    if (CurrentRow == 0 || CurrentRow > MaxRows || Row(CurrentRow).Ref <= 0) return {};
    return Row(CurrentRow).Key;
}

int32_t TKBrowser::CurrentRef() const {
    if (CurrentRow == 0 || CurrentRow > MaxRows || Row(CurrentRow).Ref <= 0) return 0;
    return Row(CurrentRow).Ref;
}

// ---- first and last page ----

int TKBrowser::FirstPage() {
    if (FileGone()) return 1;
    BeginLock();
    const int result = FirstPageCore();
    EndLock();
    return Finish(result);
}

int TKBrowser::FirstPageCore() {
    for (RowRec& r : Rows)
        ClearKeys(r);
    CurrentRow = 1;
    std::string key = LowKey;
    int32_t ref = 0;
    int st = Search(key, ref, 1);
    if (st == 0 && !InRange(key)) st = 1;
    int filled = 0;
    if (st == 0) {
        while (filled < RowCount && st == 0 && InRange(key)) {
            RowRec& r = Row(++filled);
            r.Key = key;
            r.Ref = ref;
            r.Status = 0;
            st = Step(key, ref, 1);
        }
        // Running out of keys after the first row just makes a short page, which is a success. A
        // range without keys skips this block and keeps status 1, so its rows are blanked and the
        // caller still learns that nothing was found.
        if (st == 1) st = 0;
    }
    for (int i = filled + 1; i <= MaxRows; ++i)
        ClearRow(Row(i));
    if (st > 1) return st;
    const int built = BuildRows(1, RowCount);
    return st != 0 ? st : built;
}

int TKBrowser::LastPage() {
    if (FileGone()) return 1;
    BeginLock();
    const int result = LastPageCore();
    EndLock();
    return Finish(result);
}

int TKBrowser::LastPageCore() {
    for (RowRec& r : Rows)
        ClearKeys(r);
    // The padded key sorts behind the keys that begin with HighKey, so the backward search lands
    // on the last of them. An empty HighKey gives the top of the whole index.
    std::string key = HighKey + std::string(DbMaxKeyLength - HighKey.size(), '\xFF');
    int32_t ref = INT32_MAX;
    int st = Search(key, ref, -1);
    if (st == 0 && !InRange(key)) st = 1;
    // Taken backwards, then laid out from row 1 in key order.
    std::vector<std::pair<std::string, int32_t>> found;
    if (st == 0) {
        while (static_cast<int>(found.size()) < RowCount && st == 0 && InRange(key)) {
            found.emplace_back(key, ref);
            st = Step(key, ref, -1);
        }
        if (st == 1) st = 0;
    }
    const int n = static_cast<int>(found.size());
    for (int i = 1; i <= n; ++i) {
        RowRec& r = Row(i);
        r.Key = found[static_cast<size_t>(n - i)].first;
        r.Ref = found[static_cast<size_t>(n - i)].second;
    }
    for (int i = n + 1; i <= MaxRows; ++i)
        ClearRow(Row(i));
    CurrentRow = static_cast<uint16_t>(std::max(n, 1));
    if (st > 1) return st;
    const int built = BuildRows(1, RowCount);
    return n == 0 ? 1 : built;
}

// ---- page down and up ----

// A page found invalid is read again first; a move whose refresh fails stops there.
int TKBrowser::Paged(PageCore core, int n, int cursorMode, bool build, int& moved) {
    moved = 0;
    if (FileGone()) return 1;
    bool rebuilt = false;
    if (!Valid) {
        rebuilt = true;
        // RefreshPage takes and releases its own lock, so it runs before the lock of the move
        // itself.
        if (RefreshPage() != 0) {
            PageRebuilt = true;
            return 1;
        }
    }
    BeginLock();
    int result = (this->*core)(n, cursorMode, build, moved);
    EndLock();
    Finish(result);
    PageRebuilt = rebuilt;
    return result;
}

int TKBrowser::PageDown(int n, int cursorMode, bool build, int& moved) {
    return Paged(&TKBrowser::PageDownCore, n, cursorMode, build, moved);
}

// Appends up to n keys after the last filled row. Empty rows are used first; on a full page the
// rows rotate and the slot of row 1 is reused at the bottom. With RowCount 10, eight rows filled
// and n = 5, rows 9 and 10 are filled, then the page rotates three times. The end of the range is
// no error: the result is 0 and moved tells how many keys came.
int TKBrowser::PageDownCore(int n, int cursorMode, bool build, int& moved) {
    moved = 0;
    int last = LastFilledRow();
    if (last == 0) return 1;
    std::string key = Row(last).Key;
    int32_t ref = Row(last).Ref;
    const std::string oldKey = key;
    const int32_t oldRef = ref;
    // The first pair at or after the last row; the row itself when it is still there.
    int st = Search(key, ref, 1);
    if (st > 1) return st;
    // If the last row's record was deleted, the search already stands on its successor, and
    // another step would skip that one.
    if (st == 0 && key == oldKey && ref == oldRef) st = Step(key, ref, 1);
    if (st > 1) return st;
    while (moved < n && st == 0 && InRange(key)) {
        if (last < RowCount) {
            ++last;
        } else {
            std::rotate(Rows.begin(), Rows.begin() + 1, Rows.begin() + RowCount);
        }
        RowRec& r = Row(last);
        r.Key = key;
        r.Ref = ref;
        r.Status = 0;
        ++moved;
        st = Step(key, ref, 1);
        if (st > 1) return st;
    }
    // Mode 1 sends the cursor to the last row when nothing moved; mode 2 also sets it on the first
    // new row, for example row 8 with last = 10 and moved = 3. In mode 0 CurrentRow keeps its
    // number, though a rotation may have put another record there.
    if (cursorMode >= 1 && moved == 0) CurrentRow = static_cast<uint16_t>(last);
    if (cursorMode >= 2 && moved > 0) CurrentRow = static_cast<uint16_t>(last + 1 - moved);
    for (int i = last + 1; i <= MaxRows; ++i)
        ClearRow(Row(i));
    // The older rows were carried along with their strings, so reading starts at the first new
    // row.
    if (build) return BuildRows(std::max(1, last + 1 - moved), RowCount);
    return 0;
}

int TKBrowser::PageUp(int n, int cursorMode, bool build, int& moved) {
    return Paged(&TKBrowser::PageUpCore, n, cursorMode, build, moved);
}

// The mirror of PageDownCore: empty rows above the run are filled first, then the bottom row is
// rotated to the top and cleared for the new key, which drops the last record of a full page.
int TKBrowser::PageUpCore(int n, int cursorMode, bool build, int& moved) {
    moved = 0;
    int first = FirstFilledRow();
    if (first == 0) return 1;
    std::string key = Row(first).Key;
    int32_t ref = Row(first).Ref;
    const std::string oldKey = key;
    const int32_t oldRef = ref;
    int st = Search(key, ref, -1);
    if (st > 1) return st;
    if (st == 0 && key == oldKey && ref == oldRef) st = Step(key, ref, -1);
    if (st > 1) return st;
    while (moved < n && st == 0 && InRange(key)) {
        if (first > 1) {
            --first;
        } else {
            std::rotate(Rows.begin(), Rows.begin() + (RowCount - 1), Rows.begin() + RowCount);
            ClearRow(Row(1));
        }
        RowRec& r = Row(first);
        r.Key = key;
        r.Ref = ref;
        r.Status = 0;
        ++moved;
        st = Step(key, ref, -1);
        if (st > 1) return st;
    }
    if (cursorMode >= 1 && moved == 0) CurrentRow = 1;
    if (cursorMode >= 2 && moved > 0) CurrentRow = static_cast<uint16_t>(moved);
    // Rows 1 to moved are the new ones provided that the run began at row 1. RefreshCore, whose
    // run may begin lower, passes build = false and builds the whole page at its end.
    if (build && moved > 0) return BuildRows(1, moved);
    return 0;
}

// ---- refresh and jumps ----

int TKBrowser::RefreshPage() {
    if (FileGone()) return 1;
    // An invalid page whose cursor row holds no key gives RefreshCore nothing to search for, so
    // the list starts again at the top.
    if (!Valid && (CurrentRow == 0 || CurrentRow > RowCount ||
                   (CurrentRow > LastFilledRow() && Row(CurrentRow).Key.empty())))
        return FirstPage();
    BeginLock();
    const int result = RefreshCore();
    EndLock();
    return Finish(result);
}

// Reads the page anew around the key of the current row. That key is looked up again, the rows
// below it are filled, then the rows above, and the texts are built once at the end. The record
// keeps its row if enough keys lie on both sides.
int TKBrowser::RefreshCore() {
    const int cur = CurrentRow;
    std::string key = Row(cur).Key;
    int32_t ref = Row(cur).Ref;
    for (RowRec& r : Rows)
        ClearKeys(r);
    ClampKey(key, ref);
    std::string seek = key;
    int32_t seekRef = ref;
    int st = Search(key, ref, 0);
    if (st == 0 && !InRange(key)) st = 1;
    if (st == 1) {
        // The record is gone: the next one takes its row, else the one before.
        key = seek;
        ref = seekRef;
        st = Search(key, ref, 1);
        if (st == 1 || (st == 0 && !InRange(key))) {
            key = seek;
            ref = seekRef;
            st = Search(key, ref, -1);
            if (st == 0 && !InRange(key)) st = 1;
        }
        if (st == 1) {
            for (RowRec& r : Rows)
                ClearRow(r);
            CurrentRow = 1;
            return 1;
        }
    }
    if (st > 1) return st;
    RowRec& r = Row(cur);
    r.Key = key;
    r.Ref = ref;
    r.Status = 0;
    int down = 0;
    st = PageDownCore(RowCount - cur, 0, false, down);
    if (st > 1) return st;
    const bool belowFilled = down >= RowCount - cur;
    if (cur != 1 || !belowFilled) {
        int up = 0;
        // Asks for as many rows as the page still lacks. With RowCount 10 and cur 5, a full lower
        // part (down = 5) leaves 4; near the end of the range, with down = 2, it asks for 7. The
        // current record then stands right behind the up rows above it.
        st = PageUpCore(RowCount - down - 1, 0, false, up);
        if (st > 1) return st;
        CurrentRow = static_cast<uint16_t>(up + 1);
    }
    // Too few keys lay above the record, so the run begins below row 1. With cur 5 and up 2 it
    // begins at row 3; two more keys from below rotate it to the top. MoveRunToTop does the rest
    // if those keys do not exist.
    if (belowFilled && CurrentRow != cur) {
        const int first = FirstFilledRow();
        if (first > 1) {
            int more = 0;
            st = PageDownCore(first - 1, 0, false, more);
            if (st > 1) return st;
        }
    }
    MoveRunToTop();
    return BuildRows(1, RowCount);
}

int TKBrowser::GotoKey(uint16_t keyNr, int rows, int currentRow, int32_t ref, const std::string& key) {
    // A page larger than the allocated rows is refused with result 0 and leaves everything as it
    // was.
    if (rows > MaxRows) return 0;
    RowCount = static_cast<uint16_t>(std::max(rows, 1));
    CurrentRow = static_cast<uint16_t>(std::clamp(currentRow, 1, static_cast<int>(RowCount)));
    KeyNr = keyNr;
    std::string k = Cut50(key);
    ClampKey(k, ref);
    RowRec& r = Row(CurrentRow);
    r.Key = k;
    r.Ref = ref;
    r.Status = 0;
    // A jump is no refresh of the old page.
    Valid = true;
    // The wanted key now stands in the wanted row as if it had been read, and RefreshCore replaces
    // it by the pair found there or by a neighbour. Because Valid is set, an empty key does not
    // divert the jump to FirstPage.
    return RefreshPage();
}

int TKBrowser::GrowPage(int n) {
    if (n > MaxRows || n < 1) return 0;
    if (!Valid) {
        RowCount = static_cast<uint16_t>(n);
        return RefreshPage();
    }
    RowCount = static_cast<uint16_t>(n);
    const int asked = RowCount - LastFilledRow();
    if (asked <= 0) return 0;
    int moved = 0;
    int st = PageDown(asked, 0, true, moved);
    // When the keys below run out, the remaining rows are filled from above, and the cursor moves
    // down with its record. Growing from 10 to 15 rows with 2 keys left below asks for 3 above, so
    // a cursor on row 4 goes to row 7 if all 3 are found.
    if (st == 0 && moved < asked && FirstFilledRow() != 0) {
        int up = 0;
        st = PageUp(asked - moved, 0, true, up);
        CurrentRow = static_cast<uint16_t>(std::min<int>(CurrentRow + up, RowCount));
    }
    return st;
}

int TKBrowser::ShrinkPage(int n) {
    if (n <= 0 || n > MaxRows) return 0;
    if (!Valid) {
        RowCount = static_cast<uint16_t>(n);
        CurrentRow = static_cast<uint16_t>(std::min<int>(CurrentRow, n));
        return RefreshPage();
    }
    // Drops rows from the top so that the cursor's record stays visible. With the cursor on row 8
    // and n = 5, rows 4 to 8 become rows 1 to 5. The remaining rows keep their texts, so nothing
    // is read.
    if (CurrentRow > n) {
        std::rotate(Rows.begin(), Rows.begin() + (CurrentRow - n), Rows.begin() + RowCount);
        CurrentRow = static_cast<uint16_t>(n);
    }
    RowCount = static_cast<uint16_t>(n);
    for (int i = n + 1; i <= MaxRows; ++i)
        ClearRow(Row(i));
    return 0;
}

// ---- building rows ----

int TKBrowser::ReadRowRecord(const RowRec& row, bool interactive, bool fullLength) {
    if (DbFile->VariableRecords()) {
        // List rows read no more than VarRecLimit of a variable record; FetchRow asks for the full
        // length. The limit is set before each read because both kinds share the same file object.
        DbFile->SetVarRecLimit(fullLength ? DbDefaultReadLimit : VarRecLimit);
        if (DbShellStatus != 0) return DbShellStatus;
    }
    uint16_t oldCount = 0;
    TDbRetryHandler oldHandler;
    const int32_t oldDelay = DbRetryBaseDelay;
    // The retry handler belongs to the file and the delay is global, so both are exchanged for
    // this one read and put back afterwards.
    if (!interactive) {
        DbFile->GetRetryHandler(oldCount, oldHandler);
        DbRetryBaseDelay = RowBackoffDelay;
        // A locked record never brings up the operator's question while a list fills.
        DbFile->SetRetryHandler(RowRetryCount, [oldHandler](const std::string& name, uint8_t kind) {
            if (kind >= RkLocked && kind <= RkFileLock) return false;
            return oldHandler ? oldHandler(name.substr(0, 40), kind) : false;
        });
    }
    DbFile->ReadByRef(row.Ref);
    // Kept before the old handler is restored, since that call may change DbShellStatus. A failure
    // in restoring counts only if the read itself succeeded.
    int result = DbShellStatus;
    if (!interactive) {
        DbRetryBaseDelay = oldDelay;
        DbFile->SetRetryHandler(oldCount, oldHandler);
        if (result == 0 && DbShellStatus != 0) result = DbShellStatus;
    }
    return result;
}

int TKBrowser::BuildOne(RowRec& row) {
    const std::vector<std::string> before = row.Strings;
    for (std::string& s : row.Strings)
        s.clear();
    if (row.Status != 0) {
        row.Strings[0] = UnreadableRowText;
    } else if (FHost != nullptr) {
        FHost->BuildRowStrings(row);
        // The host may have changed the number of strings; the comparison below needs the same
        // count as in the earlier copy.
        row.Strings.resize(StringsPerRow);
        for (std::string& s : row.Strings)
            if (!s.empty()) s = OemToAnsiUmlauts(s);
    }
    row.Changed = false;
    for (int i = 0; i < CompareCount && i < static_cast<int>(row.Strings.size()); ++i)
        if (row.Strings[static_cast<size_t>(i)] != before[static_cast<size_t>(i)]) row.Changed = true;
    return row.Status != 0 ? 1 : 0;
}

// An unreadable row shows its text and the build goes on, so that the rows after it show their
// own records and the page stays usable for paging past it.
int TKBrowser::BuildRows(int from, int to) {
    FBuildChanged = false;
    if (FHost != nullptr) {
        // A host that cancels leaves the keys of the new page with the strings the rows had
        // before. The move still counts as a success.
        const int cancel = FHost->BeforeBuild();
        if (cancel != 0) return 0;
    }
    if (RestorePosition) DbFile->SavePosition(KeyNr, SavedPosition);
    to = std::min<int>(to, MaxRows);
    from = std::max(1, std::min(from, to));
    int result = 0;
    for (int i = from; i <= to; ++i) {
        RowRec& row = Row(i);
        row.Built = true;
        if (row.Ref <= 0) {
            bool had = false;
            for (std::string& s : row.Strings) {
                had = had || !s.empty();
                s.clear();
            }
            row.Changed = had;
        } else {
            const int st = ReadRowRecord(row, false, false);
            // Status 1 or 2 marks this one row as unreadable and the loop goes on. A higher status
            // ends the build, and the rows after it keep their former strings.
            if (st > 2) {
                row.Built = false;
                result = st;
                break;
            }
            row.Status = st != 0 ? -1 : 0;
            BuildOne(row);
        }
        FBuildChanged = FBuildChanged || row.Changed;
        row.Built = false;
    }
    // The row flags hold just during the build; what remains for later is their sum in
    // FBuildChanged.
    for (RowRec& r : Rows)
        r.Changed = r.Built = false;
    // Reading the rows moves the file's position; it is put back even when the loop was broken
    // off.
    if (RestorePosition && SavedPosition.File != nullptr) DbFile->RestorePosition(SavedPosition, DmStay);
    if (result != 0 && FHost != nullptr) FHost->AfterBuildFailure();
    return result;
}

int TKBrowser::FetchRow(int row) {
    if (FileGone()) return 1;
    if (row < 1 || row > MaxRows || Row(row).Ref <= 0) return 1;
    // Works on a scratch row, so the full-length text does not replace what the list shows. The
    // read is interactive: the file's own retry handler stays in force and may ask the operator.
    FScratch.Key = Row(row).Key;
    FScratch.Ref = Row(row).Ref;
    const int st = ReadRowRecord(FScratch, true, true);
    FScratch.Status = st != 0 ? -1 : 0;
    if (st <= 2) BuildOne(FScratch);
    return st;
}

// ---- scroll positions ----

int TKBrowser::ScrollPositionOfKey(uint16_t& position, uint16_t scrollMax, int32_t ref,
                                   const std::string& key) {
    position = 0;
    if (FileGone()) return 1;
    BeginLock();
    const int32_t count = DbFile->KeyCount(KeyNr);
    if (count < 2) {
        EndLock();
        return count < 0 ? DbShellStatus : 0;
    }
    const uint16_t max = scrollMax;
    const auto q = static_cast<uint16_t>(max / static_cast<uint32_t>(count));
    // Dividing twice gives roughly d in whole numbers: for max = 247 and d = 8, 247 / 8 = 30 and
    // 247 / 30 = 8. A scale shorter than d yields 2.
    auto ratio = [&](uint16_t d) -> uint16_t {
        const auto inner = static_cast<uint16_t>(max / d);
        return inner == 0 ? 2 : static_cast<uint16_t>(max / inner);
    };
    uint16_t s;
    if (q == 0)
        s = 2;
    else if (q == 1)
        s = ratio(4);
    else if (q == 2)
        s = ratio(8);
    else if (q <= 4)
        s = ratio(10);
    else if (q <= 10)
        s = ratio(25);
    else if (q <= 20)
        s = ratio(50);
    else if (q <= 25)
        s = max;
    else if (q <= 33)
        s = static_cast<uint16_t>(2 * max);
    else
        s = static_cast<uint16_t>(4 * max);
    if (s < 2) s = 2;
    s = static_cast<uint16_t>(s & ~1u);
    uint16_t pos = 0;
    DbFile->KeyPosition(KeyNr, pos, static_cast<uint16_t>(max + s), Cut50(key), ref);
    const int st = DbShellStatus;
    EndLock();
    if (st != 0) return st;
    // The position was measured on a scale longer by s and is shifted back by half of it, so that
    // keys near the ends reach 0 and max. With 100 keys and max = 247, q is 2 and s is 8: measured
    // values up to 4 become 0, those from 251 become 247. An even s makes the half exact.
    const int p = static_cast<int>(pos) - s / 2;
    position = static_cast<uint16_t>(std::clamp(p, 0, static_cast<int>(max)));
    return 0;
}

int TKBrowser::KeyAtScrollPosition(uint16_t position, int32_t& ref, std::string& key, uint16_t scrollMax) {
    if (FileGone()) return 1;
    // Both ends of the scroll bar go straight to the first or last key of the whole index; the
    // range limits and the host's AcceptRow are not consulted here.
    if (position == 0 || position >= scrollMax) {
        std::string k = position == 0 ? std::string() : TopKey();
        int32_t r = position == 0 ? 0 : INT32_MAX;
        DbFile->FindKeyRefOnly(KeyNr, r, k, position == 0 ? 1 : -1);
        if (DbShellStatus != 0) return DbShellStatus;
        key = k;
        ref = r;
        return 0;
    }
    struct TProbe {
        std::string Key;
        int32_t Ref;
        uint16_t Guess;
        int Pos;
    };
    TProbe lower{std::string(), 0, 0, 0};
    TProbe upper{TopKey(), INT32_MAX, scrollMax, scrollMax};
    uint16_t guess = scrollMax / 2;
    BeginLock();
    int result = 0;
    for (;;) {
        TProbe probe{std::string(), 0, guess, 0};
        // Bisection: the key at the guess is converted back by ScrollPositionOfKey, and the guess
        // is halved towards the wanted position until both agree. With scrollMax 247 the first
        // guess is 123, the next 61 or 185.
        DbFile->KeyAtPosition(KeyNr, guess, scrollMax, probe.Key, probe.Ref);
        if (DbShellStatus != 0) {
            result = DbShellStatus;
            break;
        }
        uint16_t pos = 0;
        result = ScrollPositionOfKey(pos, scrollMax, probe.Ref, probe.Key);
        if (result != 0) break;
        probe.Pos = pos;
        if (probe.Pos == position) {
            key = probe.Key;
            ref = probe.Ref;
            break;
        }
        if (probe.Pos > position)
            upper = probe;
        else
            lower = probe;
        const auto next = static_cast<uint16_t>((lower.Guess + upper.Guess) / 2);
        if ((lower.Key == upper.Key && lower.Ref == upper.Ref) || lower.Pos == upper.Pos ||
            next == lower.Guess || next == upper.Guess) {
            // No new guess is left, so the nearest of the three probes wins, the latest one on a
            // tie. It may be an untouched starting bound, an empty key or the top key, which need
            // not exist in the index; the caller must search from it.
            const TProbe* best = &probe;
            auto distance = [&](const TProbe& t) { return std::abs(t.Pos - static_cast<int>(position)); };
            if (distance(lower) < distance(*best)) best = &lower;
            if (distance(upper) < distance(*best)) best = &upper;
            key = best->Key;
            ref = best->Ref;
            break;
        }
        guess = next;
    }
    EndLock();
    return result;
}

uint16_t BrowVScrollMax(int32_t recordCount) {
    if (recordCount <= 0) return 0;
    // Up to 3001 records each have their own position, from 0 to recordCount - 1; from 3002 on the
    // scale is fixed at 247 and several records share one position.
    if (recordCount - 1 > 3000) return 247;
    return static_cast<uint16_t>(recordCount - 1);
}
