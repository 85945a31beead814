// The row engine behind every list: one page of rows from one index of an open data file, limited to
// a key range, moved through the index by pages, single rows, refreshes around the current row and
// jumps to keys, plus the mapping between a scroll-bar position and a key. It never touches the
// screen: its host (the list panel) accepts rows, builds each row's text from the record in the
// file's buffer and draws what the engine holds.
//
// Paging reads keys only; a record is read only when its row is built. Rows are numbered from 1.
// Every page operation returns a status class (0 success, 1 nothing there / end, 2 access given up,
// above 2 severe) and records in Valid whether it succeeded. Nothing raises after construction.
// Single-threaded (GUI thread).
#pragma once

#include "engine/dbfile.h"

#include <cstdint>
#include <string>
#include <vector>

// One row of the page.
struct RowRec {
    std::string Key;      // the index key of the row's record (at most 50 characters)
    int32_t Ref = 0;      // record reference; 0 or less: an empty row
    int32_t Status = 0;   // 0 read, -1 the record could not be read
    bool Changed = false; // set while rows are built when the strings differ from before
    bool Built = false;
    std::vector<std::string> Strings; // the row's text, ";" between the columns
};

// The text of a row whose record could not be read.
extern const char* const UnreadableRowText;

class TKBrowser;

// What the engine asks of its panel.
class TKBrowserHost {
public:
    virtual ~TKBrowserHost() = default;
    // May reject a key while paging; rejected keys are skipped.
    virtual bool AcceptRow(const std::string& key, int32_t ref);
    // A non-zero result cancels the build of rows.
    virtual int BeforeBuild();
    virtual void AfterBuildFailure();
    // Fills the strings of a row whose record is in the file's record buffer.
    virtual void BuildRowStrings(RowRec& row) = 0;
};

class TKBrowser {
public:
    // Raises EConstructorInvalid when the file cannot be reached or the rows cannot be allocated.
    TKBrowser(TKBrowserHost* host, TDbFile* dbFile, uint16_t keyNr, const std::string& lowKey,
              const std::string& highKey, bool restorePosition, uint16_t maxRows = 100,
              uint16_t stringsPerRow = 1);
    TKBrowser(const TKBrowser&) = delete;
    TKBrowser& operator=(const TKBrowser&) = delete;

    int FirstPage();
    int LastPage();
    // Appends up to n rows below the last one. cursorMode 0 leaves CurrentRow; 1 puts it on the last
    // row when nothing moved; 2 also on the first new row otherwise.
    int PageDown(int n, int cursorMode, bool build, int& moved);
    int PageUp(int n, int cursorMode, bool build, int& moved);
    // Re-reads the page around the current row's key; the current record keeps its screen row when
    // the keys around it allow, a vanished one gives way to the next (or the previous).
    int RefreshPage();
    int GotoKey(uint16_t keyNr, int rows, int currentRow, int32_t ref, const std::string& key);
    int GrowPage(int n);
    int ShrinkPage(int n);
    void SetCurrentRow(int row);
    std::string CurrentKey() const;
    int32_t CurrentRef() const;
    // Reads the row's record into the file's buffer (with the file's own retry handling) and builds
    // its strings into a scratch row; the status of the read.
    int FetchRow(int row);
    int ScrollPositionOfKey(uint16_t& position, uint16_t scrollMax, int32_t ref, const std::string& key);
    int KeyAtScrollPosition(uint16_t position, int32_t& ref, std::string& key, uint16_t scrollMax);

    // Whether the file object the engine was built on still lives. Its owner may close it while
    // the list stays (a hidden list keeps its page); from then on every page operation leaves the
    // page empty (status 1) without touching the file, and FetchRow reads nothing.
    bool FileAlive() const;

    // Key range test and clamp.
    bool InRange(const std::string& key) const;
    void ClampKey(std::string& key, int32_t& ref) const;

    RowRec& Row(int i) { return Rows[static_cast<size_t>(i - 1)]; }
    const RowRec& Row(int i) const { return Rows[static_cast<size_t>(i - 1)]; }
    // The first and last row holding a record, 0 when the page is empty.
    int FirstFilledRow() const;
    int LastFilledRow() const;
    // Whether the last build changed any row's text.
    bool LastBuildChanged() const { return FBuildChanged; }
    const RowRec& ScratchRow() const { return FScratch; }

    TDbFile* DbFile;
    uint16_t KeyNr;
    std::string LowKey, HighKey;
    uint16_t MaxRows;
    uint16_t StringsPerRow;
    std::vector<RowRec> Rows;
    uint16_t RowCount;
    uint16_t CurrentRow = 1;
    uint16_t CompareCount;
    uint16_t VarRecLimit = 65520;
    uint16_t RowRetryCount = 6;
    uint16_t RowBackoffDelay = 6;
    bool Shared;
    uint16_t LockDepth = 0;
    uint16_t RowsSinceLock = 0;
    bool RestorePosition;
    TDbFilePosition SavedPosition;
    bool Valid = false;
    bool PageRebuilt = false;

private:
    using PageCore = int (TKBrowser::*)(int n, int cursorMode, bool build, int& moved);
    int Paged(PageCore core, int n, int cursorMode, bool build, int& moved);
    int PageDownCore(int n, int cursorMode, bool build, int& moved);
    int PageUpCore(int n, int cursorMode, bool build, int& moved);
    int RefreshCore();
    int FirstPageCore();
    int LastPageCore();
    int BuildRows(int from, int to);
    int BuildOne(RowRec& row);
    int ReadRowRecord(const RowRec& row, bool interactive, bool fullLength);
    // Key-only moves that skip rejected keys; return the status class.
    int Search(std::string& key, int32_t& ref, int direction);
    int Step(std::string& key, int32_t& ref, int direction);
    void BeginLock();
    void EndLock();
    int Finish(int result);
    // FileAlive, else the page is emptied.
    bool FileGone();
    void ClearKeys(RowRec& row);
    void ClearRow(RowRec& row);
    void MoveRunToTop();

    TKBrowserHost* FHost;
    uint64_t FFileIdentity = 0;
    RowRec FScratch;
    bool FBuildChanged = false;
    int FLockNest = 0;
};

// The vertical scroll maximum of a list over a file of recordCount records: one position per record
// up to 3001 records, a fixed 0..247 beyond.
uint16_t BrowVScrollMax(int32_t recordCount);
