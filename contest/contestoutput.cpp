#include "contest/contestoutput.h"

#include "contest/contestcover.h"
#include "contest/contestexport.h"
#include "contest/contestmultlist.h"
#include "contest/contestrec.h"
#include "contest/contesttext.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/opstring.h"
#include "platform/os/oswholefile.h"

#include <climits>
#include <filesystem>

namespace {

struct TFileOutputEntry {
    uint8_t Code;
    TContestFileOutput Output;
};

const TFileOutputEntry FileOutputs[] = {
    {7, {"E-Log - Deckblattdatei ", "E-Log Deckblatt (*.SUM)|", ".SUM", false, true}},
    {8, {"E-Log - Listendatei ", "E-Log Liste (*.ALL)|", ".ALL", true, true}},
    {9, {"STF - Listendatei ", "STF-Liste (*.STF)|", ".STF", true, true}},
    {10, {"ADIF - Listendatei ", "ADIF-Liste (*.ADI)|", ".ADI", true, false}},
    {11, {"Cabrillo - Datei ", "Cabrillo-Datei (*.CAB)|", ".CAB", true, false}},
    {12, {"E-Log - Bandlistendatei ", "E-Log Bandliste (*.BND)|", ".BND", true, true}},
    {13, {"E-Log - Gesamtdatei ", "E-Log Gesamtdatei (*.TXT)|", ".TXT", true, false}},
};

} // namespace

const std::vector<TContestOutputItem>& ContestOutputItems() {
    static const std::vector<TContestOutputItem> items = {
        {"E-Log Gesamtdatei", 13, -1},
        {"E-Log Deckblatt", 7, 1},
        {"E-Log QSO-Liste", 8, 2},
        {"E-Log Band-Liste", 12, 10},
        {"", 0, -1},
        {"Cabrillo-Datei", 11, 9},
        {"STF-Datei", 9, 3},
        {"", 0, -1},
        {"ADIF- Exportdatei der QSO-Liste", 10, 4},
        {"", 0, -1},
        {"Papierlog - Deckblatt", 1, 5},
        {"Papierlog - QSO-Liste", 5, 6},
        {"Papierlog - Band-Liste", 4, 7},
        {"Papierlog - Multi-Checkliste", 3, 8},
    };
    return items;
}

bool ContestOutputEnabled(const TContestOutputItem& item, const TContestDefinition& definition) {
    if (item.Element < 0) return true;
    return definition.Outputs.test(static_cast<size_t>(item.Element));
}

std::string ContestNumberPicture(const std::string& picture, int64_t value) {
    if (value >= INT32_MIN && value <= INT32_MAX) {
        const std::string fitted = FormatLongPicture(picture, static_cast<int32_t>(value));
        if (fitted.find('*') == std::string::npos) return fitted;
    }
    const std::string whole = std::to_string(value);
    return whole.size() < picture.size() ? std::string(picture.size() - whole.size(), ' ') + whole : whole;
}

std::string OutputBaseName() {
    std::string name;
    for (const char c : OwnCall) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (c == '/')
            name += '_';
        else if (letter || digit || c == '_' || c == '-')
            name += c;
    }
    return name.empty() ? std::string("Contest") : name;
}

bool IsContestPrinterOutput(uint8_t code) {
    return code == 1 || code == 3 || code == 4 || code == 5;
}

bool IsContestFileOutput(uint8_t code) {
    return ContestFileOutput(code) != nullptr;
}

const TContestFileOutput* ContestFileOutput(uint8_t code) {
    for (const TFileOutputEntry& entry : FileOutputs)
        if (entry.Code == code) return &entry.Output;
    return nullptr;
}

std::string ContestOutputFileName(uint8_t code) {
    const TContestFileOutput* output = ContestFileOutput(code);
    return output != nullptr ? OutputBaseName() + output->Extension : std::string();
}

std::string ContestOutputQuestion(uint8_t code) {
    const TContestFileOutput* output = ContestFileOutput(code);
    if (output == nullptr) return std::string();
    return "Geben Sie im folgenden Dialog an, wohin die " + std::string(output->Description) +
           ContestOutputFileName(code) + " gespeichert werden soll.";
}

std::string ContestOutputCreatedText(uint8_t code) {
    return "Datei " + ContestOutputFileName(code) + " wurde erstellt.";
}

std::string ContestCannotCreateText(const std::string& fileName) {
    return "Die Datei " + fileName + " konnte nicht erstellt werden.";
}

std::string ContestCannotWriteText(const std::string& fileName) {
    return "Die Datei " + fileName + " konnte nicht vollst\xE4ndig geschrieben werden.";
}

TContestFileResult WriteWholeContestFile(const std::string& path,
                                         const std::function<bool(std::string& text)>& produce) {
    // A folder of that name would take the scratch file but never the rename.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) return TContestFileResult::NotCreated;
    TWholeFile file;
    if (!file.Create(path)) return TContestFileResult::NotCreated;
    std::string text;
    const bool complete = produce(text);
    if (!file.Append(text) || !file.Commit()) return TContestFileResult::WriteFailed;
    return complete ? TContestFileResult::Complete : TContestFileResult::Incomplete;
}

TContestFileResult WriteContestOutputFile(uint8_t code, const std::string& path,
                                          const TContestDefinition& definition) {
    return WriteWholeContestFile(path, [&](std::string& text) {
        if (!OpenContestQsoFile(ContestHeaderRec().LogNumber)) return false;
        bool incomplete = true;
        switch (code) {
        case 7:
            incomplete = WriteStdSummary(&text, nullptr, 1, 1, 1.0L, definition);
            break;
        case 8:
            incomplete = WriteStdQsoList(QsoListELog, &text, nullptr, 1, 1, 1.0L, definition);
            break;
        case 9:
            incomplete = WriteStdQsoList(QsoListStf, &text, nullptr, 1, 1, 1.0L, definition);
            break;
        case 10:
            incomplete = WriteStdQsoList(QsoListAdif, &text, nullptr, 1, 1, 1.0L, definition);
            break;
        case 11:
            incomplete = WriteStdQsoList(QsoListCabrillo, &text, nullptr, 1, 1, 1.0L, definition);
            break;
        case 12:
            incomplete = WriteStdBandList(&text, nullptr, 1, 1, 1.0L, definition);
            break;
        case 13:
            WriteStdSummary(&text, nullptr, 1, 1, 1.0L, definition);
            incomplete = WriteStdQsoList(QsoListELog, &text, nullptr, 1, 1, 1.0L, definition);
            break;
        default:
            break;
        }
        CloseContestQsoFile();
        return !incomplete;
    });
}
