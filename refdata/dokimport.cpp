/*
 * Reads DOK and LDK lists from text files into the area tables and copies records between tables
 * and their update files. The dialog passes file name, format and DXCC to ImportAreaFile, which
 * gives ImportTableFile the callbacks that check the file and run ImportAreaLines. There each
 * non-blank line is split, checked, looked up under key 3 and then added, changed, left alone or
 * refused, with the counts kept in a TImportResult. Records pass through the one shared buffer of
 * their table, and results through the global DbShellStatus, so both must be used before the next
 * table call overwrites them.
 */
#include "refdata/dokimport.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/os/codepage.h"
#include "platform/os/utf8check.h"
#include "platform/os/osfile.h"
#include "refdata/dokedit.h"
#include "refdata/listimportrun.h"
#include "refdata/reftable.h"

#include <algorithm>
#include <map>
#include <set>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

// Record length and mark position of the IOTA table, which ExportMarkedRecords treats as area 3.
// The DOK and LDK layout comes from dokedit.h.
constexpr int IotaRecordSize = 587;
constexpr int IotaMarkOffset = 537;
// Caps the reasons shown to the user; the Refused counter itself goes on past it.
constexpr size_t MaxRefusedExamples = 5;

// Text in front of the first separator. The result is empty both when the separator is missing and
// when it comes first, and SplitAreaLine builds on that.
std::string Before(const std::string& text, char sep) {
    const size_t p = text.find(sep);
    return p == std::string::npos ? std::string() : text.substr(0, p);
}

std::string After(const std::string& text, char sep) {
    const size_t p = text.find(sep);
    return p == std::string::npos ? std::string() : text.substr(p + 1);
}

std::string DataFile(const std::string& name) {
    return OsResolveFileName(DataDirectory + name);
}

} // namespace

// ---- shared by the imports ----

TTextLoad LoadImportLines(const std::string& fileName, std::vector<std::string>& lines) {
    // Cleared first, so after a failed load the caller holds no lines of an earlier file.
    lines.clear();
    const int fd = OsOpenRegularForReading(OsResolveFileName(fileName));
    if (fd < 0) return TTextLoad::Unreadable;
    std::string data;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            ::close(fd);
            // Lines are only cut after the whole file is read, so a read error halfway delivers
            // none of them.
            return TTextLoad::Unreadable;
        }
        if (n == 0) break;
        data.append(block, static_cast<size_t>(n));
    }
    ::close(fd);
    // A NUL byte marks the file as binary. UTF-16 text with Latin letters contains such bytes too
    // and is turned away here.
    if (data.find('\0') != std::string::npos) return TTextLoad::NotText;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        // The last line counts even without a line feed. A line feed at the very end adds no empty
        // line, because start then equals the size and the loop ends.
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        // Drops the carriage return of a CR LF line end, which would otherwise stick to the last
        // field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return TTextLoad::Ok;
}

std::string ImportLoadMessage(TTextLoad load) {
    if (load == TTextLoad::NotText)
        return LangStr("Die Datei ist keine Textdatei. Es wurde nichts eingelesen.",
                       "The file is not a text file. Nothing was imported.");
    return LangStr("Die Datei kann nicht gelesen werden. Es wurde nichts eingelesen.",
                   "The file cannot be read. Nothing was imported.");
}

// Finds the first column, counted from 1 and up to 20, that is a blank in every non-blank line.
// With "A01   Aachen" and "B12   Bonn" this is 4, so the number is cut from the first 4 characters
// and trimmed. The result is 0 when no column fits or there is no text.
int FindSplitColumn(const std::vector<std::string>& lines) {
    for (int col = 1; col <= 20; ++col) {
        bool all = true;
        bool any = false;
        for (const std::string& line : lines) {
            if (TrimBlanks(line).empty()) continue;
            any = true;
            // A line shorter than the column rules it out as well, so a bare "A01" without
            // trailing blanks leaves no column behind the number.
            if (static_cast<int>(line.size()) < col || line[static_cast<size_t>(col - 1)] != ' ') {
                all = false;
                break;
            }
        }
        if (all && any) return col;
    }
    return 0;
}

// Judges the AddRecord or UpdateRecord just made, so no other table call may come between. True
// means the import goes on, even after a duplicate key; false means it must end.
bool CountStore(TImportResult& result, int lineNo, int& counter) {
    if (DbShellStatus == 0) {
        ++counter;
        return true;
    }
    // A key that exists already refuses the one line; anything else is a fault of the table.
    if (DbError == EsKeyExists) {
        // A duplicate is booked as refused and not in the caller's counter, so no line is counted
        // twice.
        NoteRefused(result, lineNo, LangStr("Schl\xFCssel schon vorhanden", "key exists already"));
        return true;
    }
    NoteRefused(result, lineNo, LangStr("Fehler beim Speichern", "store failed"));
    // Failed separates a broken run from one that merely refused some lines.
    result.Failed = true;
    return false;
}

std::string ImportFailedMessage(const std::string& table) {
    // The German literal is split after \xFC because the following "c" is a hex digit and would be
    // read as part of the escape.
    return LangStr("Das Einlesen ist fehlgeschlagen. " + table + " wurde aus der Sicherungskopie " + table +
                       ".DA0 zur\xFC"
                       "ckgeholt.",
                   "The import failed. " + table + " was restored from its backup " + table + ".DA0.");
}

// Counts the refusal in any case, but keeps the text only for the first five, so a wholly
// unsuitable file does not fill the result display.
void NoteRefused(TImportResult& result, int lineNo, const std::string& reason) {
    ++result.Refused;
    if (result.RefusedExamples.size() < MaxRefusedExamples)
        result.RefusedExamples.push_back(LangStr("Zeile ", "Line ") + std::to_string(lineNo) + ": " + reason);
}

std::string ImportResultText(const TImportResult& result) {
    std::string text = LangStr("Hinzugef\xFCgt: ", "Added: ") + std::to_string(result.Added) +
                       LangStr(", ge\xE4ndert: ", ", changed: ") + std::to_string(result.Changed) +
                       LangStr(", unver\xE4ndert: ", ", unchanged: ") + std::to_string(result.Unchanged) +
                       LangStr(", abgelehnt: ", ", refused: ") + std::to_string(result.Refused);
    if (result.Stopped) text += LangStr(" (abgebrochen)", " (stopped)");
    for (const std::string& example : result.RefusedExamples)
        text += "\n" + example;
    return text;
}

// Copies the table's .DAT to .DA0 by way of a temporary ".DA0.new". False means there is no new
// backup.
bool BackupTableFile(TDbFile* file, const std::string& table) {
    if (file == nullptr) return false;
    file->CloseFileBlock();
    const std::string data = DataFile(table + ".DAT");
    if (!OsFileExists(data)) return true; // a table that was never written has nothing to keep
    const std::string copy = DataDirectory + table + ".DA0";
    const std::string temp = copy + ".new";
    // Clears away a temporary file left by an earlier attempt.
    if (OsFileExists(temp)) OsDeleteFile(temp);
    // The old copy goes only once the new one is complete.
    if (!OsCopyFile(data, temp)) {
        // A half-written copy is removed and the previous .DA0 stays as it was.
        if (OsFileExists(temp)) OsDeleteFile(temp);
        return false;
    }
    const std::string existing = DataFile(table + ".DA0");
    // The old backup makes way for the rename and is deleted only at this point, after the copy
    // succeeded.
    if (OsFileExists(existing)) OsDeleteFile(existing);
    return OsRenameFile(temp, copy);
}

// Puts the .DA0 back in place of the .DAT. The backup is copied, not moved, so it remains
// available afterwards.
bool RestoreTableFile(TDbFile* file, const std::string& table) {
    const std::string copy = DataFile(table + ".DA0");
    // Tested before the .DAT is deleted, so without a backup the table is left untouched.
    if (file == nullptr || !OsFileExists(copy)) return false;
    file->CloseFileBlock();
    const std::string data = DataFile(table + ".DAT");
    if (OsFileExists(data)) OsDeleteFile(data);
    if (!OsCopyFile(copy, DataDirectory + table + ".DAT")) return false;
    // The data file was exchanged beneath the engine, so the table is rebuilt from it;
    // DbShellStatus then tells whether that worked.
    file->Rebuild();
    return DbShellStatus == 0;
}

// True only if at least one multibyte character occurs and no line is invalid. Plain ASCII gives
// false, which is harmless as it needs no conversion; one bad sequence makes the whole text count
// as single-byte.
bool IsUtf8Text(const std::vector<std::string>& lines) {
    bool sawMultibyte = false;
    bool invalid = false;
    for (const std::string& line : lines) {
        CheckUtf8(line, sawMultibyte, invalid);
        if (invalid) return false;
    }
    return sawMultibyte;
}

std::vector<std::string> TextLinesInCp1252(const std::vector<std::string>& lines) {
    std::vector<std::string> converted = lines;
    // The byte order mark goes even if the rest is plain ASCII. Left in, it would become part of
    // the first number and AreaLineFault would refuse that line.
    if (!converted.empty() && converted.front().compare(0, 3, "\xEF\xBB\xBF") == 0)
        converted.front().erase(0, 3);
    // Text not recognised as UTF-8 is passed on unchanged, taken as single-byte already.
    if (!IsUtf8Text(converted)) return converted;
    for (std::string& line : converted)
        line = Utf8ToCp1252(line);
    return converted;
}

// ---- the area list ----

TAreaLine SplitAreaLine(const std::string& line, int format, int splitColumn) {
    TAreaLine parts;
    if (format == ImportFormatFixed) {
        // The split column is itself a blank, so it can stay in the number part until trimming. A
        // split of 0 leaves the number empty, and AreaLineFault then refuses the line.
        const size_t split = static_cast<size_t>(std::max(splitColumn, 0));
        parts.Number = TrimBlanks(line.substr(0, std::min(split, line.size())));
        parts.Name = TrimBlanks(split < line.size() ? line.substr(split) : "");
        return parts;
    }
    const char sep = format == ImportFormatSemicolon ? ';' : ',';
    // Without a separator the whole line is the number, so a plain list of codes can be read too.
    if (line.find(sep) == std::string::npos) {
        parts.Number = TrimBlanks(line);
        return parts;
    }
    parts.Number = TrimBlanks(Before(line, sep));
    std::string rest = TrimBlanks(After(line, sep));
    parts.Name = TrimBlanks(Before(rest, sep));
    // With two fields, as in "A01,Aachen", the rest has no further separator, Before gives nothing
    // and the rest itself is the name.
    if (parts.Name.empty()) {
        parts.Name = rest;
        return parts;
    }
    rest = TrimBlanks(After(rest, sep));
    // With three fields the third is the remark. With more, the third is skipped:
    // "A01,Aachen,x,Text" gives "Text", and later separators stay in the remark.
    const std::string remark = TrimBlanks(rest.find(sep) == std::string::npos ? rest : After(rest, sep));
    // If nothing follows the third field's separator, the remark falls back to the rest, so the
    // third field is not lost.
    parts.Remark = remark.empty() ? rest : remark;
    return parts;
}

// An empty result means the number is usable: 1 to 10 letters, digits, "-" or "/". Umlauts and
// inner blanks are refused.
std::string AreaLineFault(const TAreaLine& parts) {
    if (parts.Number.empty()) return LangStr("keine Nummer", "no number");
    const bool code =
        parts.Number.size() <= 10 && std::all_of(parts.Number.begin(), parts.Number.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                   c == '/';
        });
    if (code) return {};
    // Shortened to 20 characters, since in a file of another kind the "number" may be a whole line
    // of prose.
    return LangStr("keine g\xFCltige Nummer: ", "no valid number: ") + parts.Number.substr(0, 20);
}

// Reduces a code to its pattern: digits become 9, letters of either case A, other characters stay.
// "A01" gives "A99" and "k-12" gives "A-99". The length is kept, so "B1" and "B12" have different
// shapes.
std::string AreaCodeShape(const std::string& code) {
    std::string shape;
    for (const char c : code) {
        const char kind = (c >= '0' && c <= '9')                               ? '9'
                          : ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ? 'A'
                                                                               : c;
        shape += kind;
    }
    return shape;
}

namespace {

// A German DOK: a district letter and digits ("A01", "Z99").
bool IsGermanDok(const std::string& code) {
    // The size test comes first because an empty code would make size() - 1 wrap around, and a
    // lone letter would otherwise match "A" with no digits.
    return code.size() >= 2 && AreaCodeShape(code) == "A" + std::string(code.size() - 1, '9');
}

} // namespace

// Collects the code shapes accepted for one DXCC, first from the table and only if that has none
// from the list itself. The walk moves the table's position and overwrites its buffer.
std::set<std::string> AreaCodeForms(int area, const std::string& dxcc,
                                    const std::vector<std::string>& fileCodes) {
    std::set<std::string> forms;
    TDbFile* file = AreaFile(area);
    const uint8_t* r = AreaBuffer(area);
    if (file != nullptr && r != nullptr) {
        // Key 3 starts with the DXCC prefix, so its entries stand together. The walk starts at the
        // first and ends at another prefix or the end of the table.
        file->ReadSearch(3, PadStr(dxcc, 6));
        while (DbShellStatus == 0 && TrimBlanks(RecText(r, AreaDxccOffset, 6)) == dxcc) {
            const std::string number = TrimBlanks(RecText(r, AreaNumberOffset, 10));
            if (!number.empty()) forms.insert(AreaCodeShape(number));
            file->ReadNext(3);
        }
        // Running off the end of the table leaves an error status that is no fault here, so it is
        // cleared for later checks.
        DbShellStatus = 0;
    }
    // Once the table has entries for this DXCC they alone decide: if all are of shape "A99", a
    // line with "AB12" is refused.
    if (!forms.empty()) return forms;
    // An entity the table knows nothing of: the forms the list's own entries share, a header or a
    // stray word standing alone.
    std::map<std::string, int> counts;
    for (const std::string& code : fileCodes)
        ++counts[AreaCodeShape(code)];
    // With "DOK", "A01" and "A02" the shape "AAA" occurs once and "A99" twice, so only "A99" is
    // accepted and the header drops out.
    for (const auto& [shape, count] : counts)
        if (count >= 2) forms.insert(shape);
    // If no shape repeats, as in a list of one entry, all are accepted; otherwise such a list
    // could never be read.
    if (forms.empty())
        for (const auto& entry : counts)
            forms.insert(entry.first);
    return forms;
}

// Expects lines already in the table's character set. A refused line does not end the run; only a
// failed store or a stop request does, and records written until then stay in the table.
TImportResult ImportAreaLines(int area, const std::vector<std::string>& lines, int format,
                              const std::string& dxccItem, const TImportStep& step) {
    TImportResult result;
    TDbFile* file = AreaFile(area);
    uint8_t* r = AreaBuffer(area);
    if (file == nullptr || r == nullptr) {
        result.Failed = true;
        return result;
    }
    const int split = format == ImportFormatFixed ? FindSplitColumn(lines) : 0;
    // Only the first six characters of the chosen item count, the DXCC prefix. The padded form
    // builds keys, the trimmed one is stored and compared.
    const std::string dxccKey = PadStr(dxccItem.substr(0, std::min<size_t>(dxccItem.size(), 6)), 6);
    const std::string dxcc = TrimBlanks(dxccKey);
    std::vector<std::string> codes;
    for (const std::string& line : lines)
        if (!TrimBlanks(line).empty())
            if (const TAreaLine parts = SplitAreaLine(line, format, split); AreaLineFault(parts).empty())
                codes.push_back(parts.Number);
    // Determined once before the first write, so entries added by this run cannot widen what is
    // accepted. German DOKs have a fixed form and need no set.
    const std::set<std::string> forms =
        area == 1 && dxcc == "DL" ? std::set<std::string>{} : AreaCodeForms(area, dxcc, codes);
    std::vector<uint8_t> before(AreaRecordSize);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Counted from 1 over all lines, blank ones included, so it matches what a text editor
        // shows.
        const int lineNo = static_cast<int>(i) + 1;
        if (!TrimBlanks(lines[i]).empty()) {
            const TAreaLine parts = SplitAreaLine(lines[i], format, split);
            std::string fault = AreaLineFault(parts);
            // A header line ("DOK,Ortsverband") or a stray word is no code of the entity.
            const bool ofForm = area == 1 && dxcc == "DL" ? IsGermanDok(parts.Number)
                                                          : forms.count(AreaCodeShape(parts.Number)) > 0;
            if (fault.empty() && !ofForm)
                fault = LangStr("keine Nummer der Form dieses DXCC: ", "no number of this DXCC's form: ") +
                        parts.Number;
            if (!fault.empty()) {
                NoteRefused(result, lineNo, fault);
            } else {
                // The lookup also loads the found record into the buffer, which the change branch
                // relies on.
                file->ReadFind(3, dxccKey + PadStr(parts.Number, 8));
                if (DbShellStatus != 0) {
                    // The buffer may still hold another record, whose remaining fields would
                    // otherwise end up in the new one.
                    file->ClearRecord();
                    SetRecText(r, AreaDxccOffset, 6, dxcc);
                    SetRecText(r, AreaNameOffset, 255, parts.Name);
                    SetRecText(r, AreaNumberOffset, 10, parts.Number);
                    SetRecText(r, AreaRemarkOffset, 255, parts.Remark);
                    r[AreaMarkOffset] = 'Z';
                    file->AddRecord();
                    if (!CountStore(result, lineNo, result.Added)) break;
                } else {
                    // A copy of the record as found, to tell a real change from a repeated import.
                    std::memcpy(before.data(), r, AreaRecordSize);
                    // An empty field in the list never wipes a stored name or remark; a list of
                    // bare numbers leaves both intact.
                    if (!parts.Name.empty()) SetRecText(r, AreaNameOffset, 255, parts.Name);
                    if (!parts.Remark.empty()) SetRecText(r, AreaRemarkOffset, 255, parts.Remark);
                    // Set before the comparison, so an unmarked record counts as changed even if
                    // its texts are the same.
                    r[AreaMarkOffset] = 'Z';
                    if (std::memcmp(before.data(), r, AreaRecordSize) == 0) {
                        ++result.Unchanged;
                    } else {
                        file->UpdateRecord();
                        if (!CountStore(result, lineNo, result.Changed)) break;
                    }
                }
            }
        }
        // Called for blank and refused lines as well, so progress keeps moving. A stop request
        // after the last line is ignored, as everything has been read by then.
        if (step && !step(static_cast<int>(i), static_cast<int>(lines.size())) && i + 1 < lines.size()) {
            result.Stopped = true;
            break;
        }
    }
    return result;
}

// Ties the area import to the general table import. Both callbacks convert the lines themselves,
// so check and import judge the same text.
TImportResult ImportAreaFile(int area, const std::string& fileName, int format, const std::string& dxccItem,
                             const TImportStep& step, std::string& error) {
    // A file of another kind (an ADIF file, a letter) is refused as a whole, before the table changes.
    const auto noAreaLine = [format](const std::vector<std::string>& lines) -> std::string {
        const std::vector<std::string> text = TextLinesInCp1252(lines);
        const int split = format == ImportFormatFixed ? FindSplitColumn(text) : 0;
        // One usable line is enough to let the file through; the import refuses the others singly.
        // In fixed width a file without a common blank column has none.
        for (const std::string& line : text)
            if (!TrimBlanks(line).empty() && AreaLineFault(SplitAreaLine(line, format, split)).empty())
                return {};
        const std::string example = format == ImportFormatFixed       ? "Nummer   Bezeichnung"
                                    : format == ImportFormatSemicolon ? "Nummer;Bezeichnung"
                                                                      : "Nummer,Bezeichnung";
        return LangStr("Die Datei enth\xE4lt keine Zeile einer DOK- oder LDK-Liste (" + example +
                           "). Es wurde nichts eingelesen.",
                       "The file holds no line of a DOK or LDK list (" + example +
                           "). Nothing was imported.");
    };
    return ImportTableFile(
        AreaFile(area), area == 2 ? "QV3LDK" : "QV3DOK", fileName,
        [&](const std::vector<std::string>& lines) {
            return ImportAreaLines(area, TextLinesInCp1252(lines), format, dxccItem, step);
        },
        error, noAreaLine);
}

// ---- exchange with the update files ----

int ExportMarkedRecords(int area) {
    TDbFile* source = area == 3 ? IotaFile : AreaFile(area);
    const uint8_t* r = area == 3 ? IotaBuffer : AreaBuffer(area);
    const int size = area == 3 ? IotaRecordSize : AreaRecordSize;
    const int mark = area == 3 ? IotaMarkOffset : AreaMarkOffset;
    bool (*open)() = area == 3 ? OpenIotaUpdateFile : area == 2 ? OpenLdkUpdateFile : OpenDokUpdateFile;
    void (*close)() = area == 3 ? CloseIotaUpdateFile : area == 2 ? CloseLdkUpdateFile : CloseDokUpdateFile;
    if (source == nullptr || r == nullptr || !open()) return 0;
    // Target file and buffer are fetched only after open() has succeeded.
    TDbFile* target = area == 3 ? IotaUpdateFile : area == 2 ? LdkUpdateFile : DokUpdateFile;
    uint8_t* t = area == 3 ? IotaUpdateBuffer : area == 2 ? LdkUpdateBuffer : DokUpdateBuffer;
    // Emptied first, so the update file reflects the present marks and repeated exports do not
    // pile up.
    target->Erase();
    int count = 0;
    source->ReadFirst(1);
    while (DbShellStatus == 0) {
        if (r[mark] == 'Z') {
            target->ClearRecord();
            std::memcpy(t, r, static_cast<size_t>(size));
            target->AddRecord();
            // A failed add is not counted, but does not end the loop either, because ReadNext sets
            // the status anew.
            if (DbShellStatus == 0) ++count;
        }
        source->ReadNext(1);
    }
    close();
    return count;
}

// Merges QV3DOK2 into the DOK table: unknown entries are added, known ones replaced only if the
// incoming record is marked 'Z'. DOK2.TXT lists added keys with "N:" and replaced ones with "G:".
void MergeDok2File() {
    // Opened before the question and before any table access, so an unwritable protocol ends the
    // merge with nothing changed.
    std::ofstream protocol(DataDirectory + "DOK2.TXT", std::ios::binary | std::ios::trunc);
    if (!protocol) {
        ShowInfo(LangStr("DOK2.TXT kann nicht geschrieben werden.", "DOK2.TXT cannot be written."));
        return;
    }
    if (!AskYesNo("QV3DOK2 einlesen")) return;
    if (DokFile != nullptr && OpenDok2File()) {
        std::vector<uint8_t> record(AreaRecordSize);
        Dok2File->ReadFirst(1);
        while (DbShellStatus == 0) {
            std::memcpy(record.data(), Dok2Buffer, AreaRecordSize);
            // Key 3 is 14 characters: "DL" padded to 6 and "A01" padded to 8.
            const std::string key = PadStr(RecText(record.data(), AreaDxccOffset, 6), 6) +
                                    PadStr(RecText(record.data(), AreaNumberOffset, 10), 8);
            DokFile->ReadFind(3, key);
            if (DbShellStatus != 0) {
                DokFile->ClearRecord();
                // The first 4 bytes are the engine header and belong to the target record, so only
                // what follows is copied.
                std::memcpy(DokBuffer + 4, record.data() + 4, AreaRecordSize - 4);
                DokBuffer[AreaMarkOffset] = 'Z';
                DokFile->AddRecord();
                protocol << "N: " << key << "\r\n";
            } else if (record[AreaMarkOffset] == 'Z') {
                std::memcpy(DokBuffer + 4, record.data() + 4, AreaRecordSize - 4);
                DokFile->UpdateRecord();
                protocol << "G: " << key << "\r\n";
            }
            // Without a working protocol the merge ends early rather than change records unlisted;
            // the message follows below.
            if (!protocol) break;
            Dok2File->ReadNext(1);
        }
        CloseDok2File();
    }
    ShowInfo("QV3DOK2 beendet");
    if (!protocol)
        ShowInfo(LangStr("DOK2.TXT kann nicht geschrieben werden.", "DOK2.TXT cannot be written."));
}

// ---- the dialog ----

TDOKDateiEinlesen::TDOKDateiEinlesen(int kind) : FKind(kind) {
    SetName("DOKDateiEinlesen");
    SetPosition(poDesktopCenter);
    const std::string label = kind == 1 ? Area2Caption : Area1Caption;
    SetCaption(label);
    SetClientSize(560, 430);
    lCaption1.SetBounds(10, 8, 540, 20);
    lCaption1.SetCaption(label);
    lCaption1.Font().SetStyle(fsBold);
    lStep1.SetBounds(10, 40, 540, 16);
    lStep1.SetCaption("1. W\xE4hlen Sie die Datei aus.");
    btnDatei.SetBounds(10, 60, 130, 27);
    btnDatei.SetCaption("Datei ausw\xE4hlen");
    btnDatei.OnClick = BindEvent(this, &TDOKDateiEinlesen::btnDateiClick);
    lDatei.SetBounds(150, 65, 400, 16);
    rgFormat.SetBounds(10, 156, 540, 100);
    rgFormat.SetCaption("3. Wie sind die Daten in der Datei angeordnet?");
    // The order matters: the item index plus one is passed on as the ImportFormat value.
    rgFormat.SetItems({"mit Komma getrennt (Bsp: Nummer,Bezeichnung)",
                       "mit Semikolon getrennt (Bsp: Nummer;Bezeichnung)",
                       "feste Breite (Bsp: Nummer             Bezeichnung)"});
    lStep3.SetBounds(10, 100, 540, 16);
    lStep3.SetCaption("2. DXCC, zu dem die Eintr\xE4ge geh\xF6ren");
    eDXCC.SetBounds(10, 120, 300, 22);
    eDXCC.SetStyle(csDropDownList);
    ProgressBar1.SetBounds(10, 270, 540, 18);
    lZaehler.SetBounds(10, 294, 540, 16);
    lErgebnis.SetBounds(10, 316, 540, 64);
    btnEinlesen.SetBounds(10, 392, 100, 27);
    btnEinlesen.SetCaption("Einlesen");
    btnEinlesen.OnClick = BindEvent(this, &TDOKDateiEinlesen::btnEinlesenClick);
    btnStop.SetBounds(120, 392, 100, 27);
    btnStop.SetCaption("Abbrechen");
    // Disabled at the start, as there is no run to stop yet.
    btnStop.SetEnabled(false);
    btnStop.OnClick = BindEvent(this, &TDOKDateiEinlesen::btnStopClick);
    btnHilfe.SetBounds(340, 392, 100, 27);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TDOKDateiEinlesen::btnHilfeClick);
    btnBeenden.SetBounds(450, 392, 100, 27);
    btnBeenden.SetCaption("Beenden");
    btnBeenden.OnClick = BindEvent(this, &TDOKDateiEinlesen::btnBeendenClick);
    ApplyColourScheme(*this);
    // Registered after all controls are set up, and before DoCreate runs.
    Active = this;
    DoCreate();
}

TDOKDateiEinlesen::~TDOKDateiEinlesen() {
    // A newer dialog may have registered itself meanwhile and must not be cleared.
    if (Active == this) Active = nullptr;
}

void TDOKDateiEinlesen::btnDateiClick(TObject*) {
    // Cancelling keeps the file chosen before.
    if (!OpenDialog1.Execute()) return;
    // The label is more than display: btnEinlesenClick takes the file name from its caption.
    lDatei.SetCaption(OpenDialog1.FileName);
    rgFormat.SetFocus();
}

void TDOKDateiEinlesen::btnEinlesenClick(TObject*) {
    if (!ImportFileAndFormatGiven(lDatei, rgFormat)) return;
    if (eDXCC.ItemIndex() < 0) {
        ShowInfo("Kein DXCC angegeben.");
        return;
    }
    // File, format and DXCC are read from the controls when the callback runs. FStop goes along so
    // the stop button can end the run.
    LastResult = RunImportShowingProgress(
        {ProgressBar1, lZaehler, lErgebnis, btnEinlesen, btnStop, btnBeenden},
        rgFormat.ItemIndex() + 1 == ImportFormatFixed, FStop,
        [this](const TImportStep& step, std::string& error) {
            // Turns the dialog's kind into the area number, so kind 1 becomes area 2.
            return ImportAreaFile(FKind == 1 ? 2 : 1, lDatei.Caption(), rgFormat.ItemIndex() + 1,
                                  eDXCC.Text(), step, error);
        });
}

void TDOKDateiEinlesen::btnStopClick(TObject*) {
    // Only sets the flag; lines already imported are not taken back.
    FStop = true;
}

void TDOKDateiEinlesen::btnBeendenClick(TObject*) {
    // Closing also asks a running import to stop.
    FStop = true;
    SetModalResult(mrOk);
}

void TDOKDateiEinlesen::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(310110019);
}

void ImportAreaList(const std::vector<std::string>& dxccList, int kind) {
    const int fileOffset = kind == 1 ? LdkImportFileOffset : DokImportFileOffset;
    const int formatOffset = kind == 1 ? LdkImportFormatOffset : DokImportFormatOffset;
    const int dxccOffset = kind == 1 ? LdkImportDxccOffset : DokImportDxccOffset;
    TDOKDateiEinlesen dialog(kind);
    // Filled before LoadImportChoices works on the box, so there are entries to choose from.
    dialog.eDXCC.SetItems(dxccList);
    LoadImportChoices(fileOffset, formatOffset, dxccOffset, dialog.OpenDialog1, dialog.lDatei,
                      dialog.rgFormat, dialog.eDXCC);
    dialog.ShowModal();
    // Stored however the dialog was closed, even if nothing was imported, so the next call starts
    // with the same choices.
    StoreImportChoices(fileOffset, formatOffset, dxccOffset, dialog.lDatei, dialog.rgFormat, dialog.eDXCC);
}
