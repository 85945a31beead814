// Own-format QSO files: opening and closing with their keys, the key builders, and the dispatch of
// the open, close, handle and count operations over the formats.
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/catalog.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>

TDbFile* LogbookFile = nullptr;
TQsoRecord* LogbookQso = nullptr;
TDbFile* SelectedQsoFile = nullptr;
TQsoRecord* SelectedQso = nullptr;
TDbFile* SecondLogbookFile = nullptr;
TQsoRecord* SecondLogbookQso = nullptr;
TQsoRecord QsoBackupBuffer{};

TOlderFormatQsoFiles Zalix98QsoFiles;
TOlderFormatQsoFiles Zalix99QsoFiles;
TOlderFormatQsoFiles Zalix2000QsoFiles;

namespace {

constexpr int OwnLayoutKeys = 30;

std::string Field(const void* record, uint8_t field, uint16_t kind) {
    std::string v;
    QsoFieldByNumber(1, field, kind, v, static_cast<const TQsoRecord*>(record));
    return v;
}

std::string C(const std::string& v) {
    return std::string(1, v.empty() ? '\0' : v[0]);
}
std::string D(const std::string& v) {
    return DayNumberKey(ParseDayNumber("dd.mm.yyyy", v));
}
std::string T(const std::string& v) {
    return SecondsKey(ParseTimeSeconds("hh:mm:ss", v));
}

// The key length of catalogue key k (5..30) and its entry, -1 when no column has that key.
int CatalogueKeyEntry(uint16_t keyNr) {
    uint16_t next = 5;
    for (int i = 0; i < 50; ++i) {
        if (ProjectRecord().FieldCatalogue[i].KeyLength == 0) continue;
        if (next == keyNr) return i;
        ++next;
    }
    return -1;
}

void OwnLayoutKey(const void* record, uint16_t keyNr, uint16_t kind, std::string& key) {
    const auto* r = static_cast<const TQsoRecord*>(record);
    switch (keyNr) {
    case 1:
        key = LongToKey5(r->QsoNumber);
        return;
    case 2:
        key = PadStr(Field(r, 3, kind), 6) + C(Field(r, 12, kind)) + C(Field(r, 15, kind)) +
              ModeClassToStatGroup(Field(r, 16, kind), true) + D(Field(r, 1, kind));
        return;
    case 3:
        key = PadStr(Field(r, 3, kind), 6) + C(Field(r, 12, kind)) +
              ModeClassToStatGroup(Field(r, 16, kind), true) + C(Field(r, 15, kind)) + D(Field(r, 1, kind));
        return;
    case 4:
        key = PadStr(Field(r, 7, kind), 8) + C(Field(r, 12, kind)) + C(Field(r, 15, kind)) +
              ModeClassToStatGroup(Field(r, 16, kind), false) + D(Field(r, 1, kind));
        return;
    default:
        break;
    }
    if (keyNr > OwnLayoutKeys) return;
    key = " ";
    int entry = CatalogueKeyEntry(keyNr);
    if (entry < 0) return;
    const TFieldCatalogueEntry& e = ProjectRecord().FieldCatalogue[entry];
    const uint8_t f = e.FieldNo;
    if (f == 1) {
        key = D(Field(r, 1, kind));
    } else if (f == 2) {
        std::string home;
        GetCallsignPart(Field(r, 2, kind), CallPartHome, home);
        key = PadStr(home, e.KeyLength) + D(Field(r, 1, kind));
    } else {
        key = PadStr(Field(r, f, kind), e.KeyLength) + D(Field(r, 1, kind));
    }
    key += T(Field(r, 44, kind));
}

int ClampedWidth(const TLogFieldTableEntry& e) {
    return std::clamp<int>(e.FieldLength, 1, 30);
}

// Start of column b of the fixed-column layouts: record offset 22 + s.
int FixedColumnStart(const TLogbookDefinition& d, int b) {
    int s = 2;
    for (int i = 1; i < b; ++i)
        s += d.FieldTable[i - 1].FieldLength;
    return 22 + s;
}

std::string RowShortStr(const uint8_t* bytes) {
    return std::string(reinterpret_cast<const char*>(bytes + QsoFixedLength + 1), bytes[QsoFixedLength]);
}

// Piece b (from 1) of a separated text; a text without any separator is the value of every piece.
bool SeparatedPiece(const std::string& text, char separator, int b, std::string& piece) {
    if (text.find(separator) == std::string::npos) {
        piece = text;
        return true;
    }
    size_t start = 0;
    for (int i = 1; i < b; ++i) {
        size_t pos = text.find(separator, start);
        if (pos == std::string::npos) return false;
        start = pos + 1;
    }
    size_t end = text.find(separator, start);
    piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// The b-th length-prefixed text from offset 23, bounded by the buffer.
std::string NthShortStr(const uint8_t* bytes, int b) {
    int pos = QsoFixedLength;
    for (int i = 1; i < b; ++i) {
        if (pos >= QsoBufferSize) return {};
        pos += 1 + bytes[pos];
    }
    if (pos >= QsoBufferSize) return {};
    int n = std::min<int>(bytes[pos], QsoBufferSize - pos - 1);
    return CharArrayToStr(reinterpret_cast<const char*>(bytes + pos + 1), n);
}

void ImportedLayoutKey(const void* record, uint16_t keyNr, const uint8_t* keyFields, std::string& key) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    if (keyNr == 1) {
        key = LongToKey5(static_cast<const TQsoRecord*>(record)->QsoNumber);
        return;
    }
    if (keyNr < 2 || keyNr > 53) return;
    const TLogbookDefinition& d = ProjectRecord().Logbook;
    const int b = keyFields[keyNr - 2];
    if (b < 1 || b > 52) return;
    const int w = ClampedWidth(d.FieldTable[b - 1]);
    std::string value;
    switch (d.LayoutType) {
    case 1: {
        int at = FixedColumnStart(d, b);
        if (at + w <= QsoBufferSize) value = CharArrayToStr(reinterpret_cast<const char*>(bytes + at), w);
        break;
    }
    case 2:
        if (!SeparatedPiece(RowShortStr(bytes), d.Separator, b, value)) value.clear();
        break;
    case 3: {
        const std::string row = RowShortStr(bytes);
        int s = FixedColumnStart(d, b) - 22;
        if (static_cast<int>(row.size()) >= s - 1 && s >= 2)
            value = row.substr(static_cast<size_t>(s - 2), w);
        break;
    }
    case 7: {
        int used = std::clamp<int32_t>(static_cast<const TQsoRecord*>(record)->UsedLength, 0, QsoTaggedMax);
        std::string text(reinterpret_cast<const char*>(bytes + QsoFixedLength), static_cast<size_t>(used));
        if (!SeparatedPiece(text, d.Separator, b, value)) value.clear();
        break;
    }
    case 6:
        // Layout 6 keeps its rows as layout 8 does; its keys are declared 20 long.
        key = PadStr(UpperCaseDe(NthShortStr(bytes, b)), 20);
        return;
    case 8:
        value = NthShortStr(bytes, b);
        break;
    default:
        return; // foreign-logger records are keyed with their decoders
    }
    key = PadStr(UpperCaseDe(value), w);
}

uint8_t ImportedKeyLength(const TLogbookDefinition& d, const uint8_t* keyFields, uint16_t keyNr) {
    if (d.LayoutType == 6) return 20;
    int b = keyFields[keyNr - 2];
    if (b < 1 || b > 52) return 1;
    return static_cast<uint8_t>(ClampedWidth(d.FieldTable[b - 1]));
}

bool Attach(TDbFile*& file, TQsoRecord*& buffer, const std::string& name) {
    void* untyped = nullptr;
    bool found = AttachOpenDataFile(file, untyped, name);
    buffer = static_cast<TQsoRecord*>(untyped);
    if (found) DbShellStatus = 0;
    return found;
}

void Release(TDbFile*& file, TQsoRecord*& buffer) {
    void* untyped = buffer;
    ReleaseDataFile(file, untyped, QsoBufferSize);
    buffer = static_cast<TQsoRecord*>(untyped);
}

enum class TQsoFileRole { Logbook, CopyView, Selected };

bool OpenOwnFile(TQsoFileRole role, TDbFile*& file, TQsoRecord*& buffer) {
    const bool selected = role == TQsoFileRole::Selected;
    const std::string name = LogbookQsoFileName(selected ? "QSO" : "LB3");
    if (Attach(file, buffer, name)) return true;
    if (CurrentProject == nullptr) return false; // the keys follow the current project's definition
    TLogbookDefinition& d = ProjectRecord().Logbook;
    // Packed members: read and written by value.
    int32_t keyCount = selected ? d.WorkKeyCount : d.LogKeyCount;
    if (keyCount == 0) keyCount = 1;
    if (selected && d.LayoutType == 9) keyCount = OwnLayoutKeys;
    if (selected)
        d.WorkKeyCount = keyCount;
    else
        d.LogKeyCount = keyCount;
    void* untyped = nullptr;
    if (!AllocRecordBuffer(untyped, QsoBufferSize, static_cast<uint16_t>(keyCount), QsoFixedLength))
        return false;
    buffer = static_cast<TQsoRecord*>(untyped);
    TDbKeyBuilder builder =
        selected ? TDbKeyBuilder(SelectedQsoKeyBuilder) : TDbKeyBuilder(LogbookQsoKeyBuilder);
    file = TDbFile::ConstructInDataDir(name, name, 0, 0, 1, 1, QsoFixedLength,
                                       static_cast<uint16_t>(std::clamp<int32_t>(keyCount, 1, 110)), buffer,
                                       QsoBufferSize, builder, 32);
    if (file == nullptr) {
        delete[] static_cast<uint8_t*>(untyped);
        buffer = nullptr;
        return false;
    }
    if (d.LayoutType == 9) {
        file->DefineKey(1, 5, false);
        file->DefineKey(2, 13, true);
        file->DefineKey(3, 13, true);
        file->DefineKey(4, 15, true);
        for (uint16_t k = 5; k <= OwnLayoutKeys; ++k) {
            int entry = CatalogueKeyEntry(k);
            uint8_t length = 1;
            if (entry >= 0) {
                const TFieldCatalogueEntry& e = ProjectRecord().FieldCatalogue[entry];
                length = e.FieldNo == 1 ? 8 : static_cast<uint8_t>(std::min(e.KeyLength + 8, 255));
            }
            file->DefineKey(k, length, true);
        }
        if (DbShellStatus == 0 && !selected) file->DefineAutoNumber(1, &buffer->QsoNumber);
    } else {
        const uint8_t* keyFields = selected ? d.WorkKeyFields : d.LogKeyFields;
        if (DbShellStatus == 0) file->DefineKey(1, 5, false);
        if (DbShellStatus == 0) file->DefineAutoNumber(1, &buffer->QsoNumber);
        for (int32_t k = 2; k <= keyCount && k <= 53 && DbShellStatus == 0; ++k)
            file->DefineKey(static_cast<uint16_t>(k),
                            ImportedKeyLength(d, keyFields, static_cast<uint16_t>(k)), true);
    }
    if (DbShellStatus == 0) file->SetProgressHandler(ShowIndexRebuildProgress);
    file->ReadFirst(1);
    if (DbShellStatus != 0) buffer->QsoNumber = 0;
    return true;
}

} // namespace

std::string LogbookQsoFileName(const char* prefix) {
    return std::string(prefix) + FormatLongPicture("@@@@@", CurrentLogbookNumber);
}

void LogbookQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (ProjectRecord().Logbook.LayoutType == 9)
        OwnLayoutKey(record, keyNr, 1, key);
    else
        ImportedLayoutKey(record, keyNr, ProjectRecord().Logbook.LogKeyFields, key);
}

void SelectedQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (ProjectRecord().Logbook.LayoutType == 9)
        OwnLayoutKey(record, keyNr, 2, key);
    else
        ImportedLayoutKey(record, keyNr, ProjectRecord().Logbook.WorkKeyFields, key);
}

bool OpenLogbookQsoFile() {
    return OpenOwnFile(TQsoFileRole::Logbook, LogbookFile, LogbookQso);
}
void CloseLogbookQsoFile() {
    Release(LogbookFile, LogbookQso);
}
bool OpenCopyViewQsoFile() {
    return OpenOwnFile(TQsoFileRole::CopyView, SecondLogbookFile, SecondLogbookQso);
}
void CloseCopyViewQsoFile() {
    Release(SecondLogbookFile, SecondLogbookQso);
}
bool OpenSelectedQsoFile() {
    return OpenOwnFile(TQsoFileRole::Selected, SelectedQsoFile, SelectedQso);
}
void CloseSelectedQsoFile() {
    Release(SelectedQsoFile, SelectedQso);
}

namespace {

const TOlderFormatQsoFiles* OlderFiles(TLogFormat format) {
    switch (format) {
    case TLogFormat::Zalix98:
        return &Zalix98QsoFiles;
    case TLogFormat::Zalix99:
        return &Zalix99QsoFiles;
    case TLogFormat::Zalix2000:
        return &Zalix2000QsoFiles;
    default:
        return nullptr;
    }
}

} // namespace

bool OpenQsoFile(uint8_t slot, uint16_t kind) {
    const TOlderFormatQsoFiles* older = OlderFiles(LogFormatOf(LogbookDefinition(slot)));
    if (older == nullptr) return kind == 1 ? OpenLogbookQsoFile() : OpenSelectedQsoFile();
    bool (*open)() = kind == 1 ? older->OpenLog : older->OpenSelected;
    return open != nullptr && open();
}

bool OpenQsoFileChecked(uint8_t slot, uint16_t kind) {
    return OpenQsoFile(slot, kind);
}

void CloseQsoFile(uint8_t slot, uint16_t kind) {
    const TOlderFormatQsoFiles* older = OlderFiles(LogFormatOf(LogbookDefinition(slot)));
    if (older == nullptr) {
        if (kind == 1)
            CloseLogbookQsoFile();
        else
            CloseSelectedQsoFile();
        return;
    }
    void (*close)() = kind == 1 ? older->CloseLog : older->CloseSelected;
    if (close != nullptr) close();
}

void CloseQsoFileChecked(uint8_t slot, uint16_t kind) {
    CloseQsoFile(slot, kind);
}

TDbFile* QsoFileHandle(uint8_t slot, uint16_t kind) {
    const TOlderFormatQsoFiles* older = OlderFiles(LogFormatOf(LogbookDefinition(slot)));
    if (older == nullptr) return kind == 1 ? LogbookFile : SelectedQsoFile;
    TDbFile* (*handle)() = kind == 1 ? older->LogFile : older->SelectedFile;
    return handle != nullptr ? handle() : nullptr;
}

TDbFile* SecondLogbookFileHandle() {
    return SecondLogbookFile;
}

int32_t QsoCount(uint8_t slot, uint16_t kind) {
    const TLogbookDefinition& d = LogbookDefinition(slot);
    const TOlderFormatQsoFiles* older = OlderFiles(LogFormatOf(d));
    if (older == nullptr) return kind == 2 ? d.WorkQsoCount : d.QsoCount;
    TDbFile* (*handle)() = kind == 2 ? older->SelectedFile : older->LogFile;
    TDbFile* file = handle != nullptr ? handle() : nullptr;
    return file != nullptr ? file->RecordCount() : -1;
}
