// The ten exports. Each runs inside one guard that turns every failure into its result code;
// no exception and no message leaves the library.
#include "logapi/zalix32api.h"

#include "logapi/logbuch.h"

#include <memory>
#include <new>
#include <set>

struct TLogbuchHandleBlock {
    std::unique_ptr<TLogBuch> LogBuch;
    std::unique_ptr<TDXCCListe> DXCCListe;
};

namespace {

// Library-wide, as the earlier product had them; calls never run concurrently.
std::string ApiBasePath;
TDXCCListe* CurrentDXCCListe = nullptr;
// The handles given out and not yet closed: anything else a caller hands in is refused unread.
std::set<const TLogbuchHandleBlock*> LiveHandles;

// The remote-control window message of the earlier product. Nothing outside this process can
// reach it and nothing sends it; it is registered at load as before.
uint32_t RemoteControlMessage = 0;

uint32_t RegisterProcessMessage(const char* name) {
    // Ids of registered messages lie in 0xC000..0xFFFF.
    uint32_t hash = 2166136261u;
    for (const char* p = name; *p; ++p)
        hash = (hash ^ uint8_t(*p)) * 16777619u;
    return 0xC000u + hash % 0x4000u;
}

struct TLoadRegistration {
    TLoadRegistration() { RemoteControlMessage = RegisterProcessMessage("Zalix32RemoteControl"); }
} LoadRegistration;

template <class F> int32_t Guard(F&& work) {
    try {
        work();
        return 0;
    } catch (const EZalixError& e) {
        return e.Result;
    } catch (...) {
        return -1;
    }
}

void SetApiBasePath(const char* path) {
    if (!path) ZalixFail("Kein Pfad");
    ApiBasePath = path;
    if (ApiBasePath.empty() || ApiBasePath.back() != '/') ApiBasePath += '/';
}

TLogbuchHandleBlock& Live(TLogbuchHandle handle) {
    if (!handle || LiveHandles.count(handle) == 0) ZalixFail("Ung\xFCltiges Logbuch-Handle");
    return *handle;
}

void CheckIndexType(uint8_t indexType) {
    if (indexType != ZalixIndexCall && indexType != ZalixIndexDate) ZalixFail("Illegaler IndexTyp");
}

// The caller hands in an emptied record; its texts are set to empty before anything else.
void EmptyOutRecord(TQSO* qso) {
    if (!qso) return;
    qso->Comment = nullptr;
    qso->Comment2 = nullptr;
    qso->CallComment = nullptr;
}

// A handle from a caller is checked against this logbook before the record reaches the caller;
// a handle taken from an order list belongs to it anyway.
void ReadInto(TLogbuchHandleBlock& block, TQSOHandle h, TQSO* qso, bool callersHandle) {
    TOwnedQso owned;
    block.LogBuch->GetQSO(h, owned);
    if (callersHandle) block.LogBuch->CheckOwnHandle(h);
    owned.MoveTo(*qso);
}

} // namespace

extern "C" {

int32_t GetLogbuchInfos(const char* Path, TLogbuchInfos* Infos) {
    return Guard([&] {
        SetApiBasePath(Path);
        if (!Infos) ZalixFail("Kein Ziel");
        TLogbuecher logbuecher;
        logbuecher.Open(ZalixDataDir(ApiBasePath));
        auto infos = std::make_unique<TLogbuchInfos>();
        logbuecher.ReadInfos(*infos);
        *Infos = *infos;
    });
}

int32_t OpenLogbuch(const char* Path, uint16_t LogNr, TLogbuchHandle* Handle) {
    return Guard([&] {
        SetApiBasePath(Path);
        if (!Handle) ZalixFail("Kein Ziel");
        if (LogNr < 1 || LogNr > 99) ZalixFail("Illegale Logbuchnummer");
        auto block = std::make_unique<TLogbuchHandleBlock>();
        std::string dataDir = ZalixDataDir(ApiBasePath);
        block->LogBuch = std::make_unique<TLogBuch>();
        block->LogBuch->Open(dataDir, LogNr);
        block->DXCCListe = std::make_unique<TDXCCListe>();
        block->DXCCListe->Open(dataDir);
        LiveHandles.insert(block.get());
        *Handle = block.release();
    });
}

int32_t CloseLogbuch(TLogbuchHandle Handle) {
    return Guard([&] {
        TLogbuchHandleBlock& block = Live(Handle);
        // The handle goes whatever happens while closing.
        LiveHandles.erase(&block);
        std::unique_ptr<TLogbuchHandleBlock> owned(&block);
        CurrentDXCCListe = block.DXCCListe.get();
        struct TResetCurrent {
            ~TResetCurrent() { CurrentDXCCListe = nullptr; }
        } reset;
        // The logbook goes last: its data file is what every open takes first.
        block.DXCCListe->Close();
        block.LogBuch->Close();
    });
}

int32_t GetNumQSOs(TLogbuchHandle Handle, int32_t* Count) {
    return Guard([&] {
        TLogbuchHandleBlock& block = Live(Handle);
        if (!Count) ZalixFail("Kein Ziel");
        *Count = block.LogBuch->NumQSOs();
    });
}

int32_t GetQSOByNr(TLogbuchHandle Handle, uint8_t IndexType, int32_t Nr, TQSO* QSO) {
    return Guard([&] {
        TLogbuchHandleBlock& block = Live(Handle);
        if (!QSO) ZalixFail("Kein Ziel");
        EmptyOutRecord(QSO);
        CheckIndexType(IndexType);
        ReadInto(block, block.LogBuch->HandleAt(IndexType, Nr), QSO, false);
    });
}

int32_t GetQSOHandleByNr(TLogbuchHandle Handle, uint8_t IndexType, int32_t Nr, TQSOHandle* QSOHandle) {
    return Guard([&] {
        TLogbuchHandleBlock& block = Live(Handle);
        if (!QSOHandle) ZalixFail("Kein Ziel");
        CheckIndexType(IndexType);
        *QSOHandle = block.LogBuch->HandleAt(IndexType, Nr);
    });
}

int32_t GetQSOByQSOHandle(TLogbuchHandle Handle, TQSOHandle QSOHandle, TQSO* QSO) {
    return Guard([&] {
        TLogbuchHandleBlock& block = Live(Handle);
        if (!QSO) ZalixFail("Kein Ziel");
        EmptyOutRecord(QSO);
        ReadInto(block, QSOHandle, QSO, true);
    });
}

int32_t AddQSO(TLogbuchHandle Handle, const TQSO* QSO) {
    return Guard([&] {
        TLogbuchHandleBlock& block = Live(Handle);
        CurrentDXCCListe = block.DXCCListe.get();
        if (!QSO) ZalixFail("Kein QSO");
        block.LogBuch->AddQSO(*QSO, CurrentDXCCListe);
    });
}

int32_t UpdateQSO(TLogbuchHandle Handle, uint8_t IndexType, int32_t Nr, const TQSO* QSO) {
    return Guard([&] {
        TLogbuchHandleBlock& block = Live(Handle);
        CurrentDXCCListe = block.DXCCListe.get();
        if (!QSO) ZalixFail("Kein QSO");
        CheckIndexType(IndexType);
        TQSOHandle h = block.LogBuch->HandleAt(IndexType, Nr);
        block.LogBuch->UpdateQSO(h, *QSO, CurrentDXCCListe);
    });
}

int32_t UpdateQSOByQSOHandle(TLogbuchHandle Handle, TQSOHandle* QSOHandle, const TQSO* QSO) {
    return Guard([&] {
        TLogbuchHandleBlock& block = Live(Handle);
        CurrentDXCCListe = block.DXCCListe.get();
        if (!QSOHandle || !QSO) ZalixFail("Kein QSO");
        *QSOHandle = block.LogBuch->UpdateQSO(*QSOHandle, *QSO, CurrentDXCCListe);
    });
}

} // extern "C"
