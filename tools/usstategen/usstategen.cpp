/*
 * Extracts the names of states and counties from a map topology in JSON and writes them as two
 * database tables. The data passes through three stages: parsing, building sorted rows in memory,
 * and writing them record by record. The tables on disk are touched only after the first two have
 * succeeded. A fixed list of number and letter codes decides which states count, and counties are
 * tied to it by the first two digits of their id. Rows that cannot be used are skipped, and a
 * county whose key is already taken is also reported in the notes.
 */
#include "tools/usstategen/usstategen.h"

#include "datafiles/catalogreference.h"
#include "datafiles/keyparts.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "platform/os/codepage.h"
#include "tools/datafolder.h"
#include "tools/mapgen/mapgen.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

// 51 entries, the 50 states and DC. The numbers have gaps and are compared as text, so the leading
// zero matters; an area whose number is not listed here gets into neither table.
const std::vector<TUsStateCode> Codes = {
    {"01", "AL"}, {"02", "AK"}, {"04", "AZ"}, {"05", "AR"}, {"06", "CA"}, {"08", "CO"}, {"09", "CT"},
    {"10", "DE"}, {"11", "DC"}, {"12", "FL"}, {"13", "GA"}, {"15", "HI"}, {"16", "ID"}, {"17", "IL"},
    {"18", "IN"}, {"19", "IA"}, {"20", "KS"}, {"21", "KY"}, {"22", "LA"}, {"23", "ME"}, {"24", "MD"},
    {"25", "MA"}, {"26", "MI"}, {"27", "MN"}, {"28", "MS"}, {"29", "MO"}, {"30", "MT"}, {"31", "NE"},
    {"32", "NV"}, {"33", "NH"}, {"34", "NJ"}, {"35", "NM"}, {"36", "NY"}, {"37", "NC"}, {"38", "ND"},
    {"39", "OH"}, {"40", "OK"}, {"41", "OR"}, {"42", "PA"}, {"44", "RI"}, {"45", "SC"}, {"46", "SD"},
    {"47", "TN"}, {"48", "TX"}, {"49", "UT"}, {"50", "VT"}, {"51", "VA"}, {"53", "WA"}, {"54", "WV"},
    {"55", "WI"}, {"56", "WY"},
};

// Has to agree with the name width of 25 in FillState and FillCounty.
constexpr size_t NameWidth = 25;
constexpr size_t CountyKeyNameWidth = 9;

struct TNamedId {
    std::string Id, Name; // Name UTF-8
};

// Appends to "out". A missing step on the way to the geometries is an error, but a single geometry
// without a text id or name is passed over silently.
bool ReadObject(const TJsonValue& topology, const char* object, std::vector<TNamedId>& out,
                std::string& error) {
    const TJsonValue* objects = topology.Find("objects");
    const TJsonValue* o = objects != nullptr ? objects->Find(object) : nullptr;
    const TJsonValue* geometries = o != nullptr ? o->Find("geometries") : nullptr;
    if (geometries == nullptr || !geometries->IsArray()) {
        error = std::string("the topology has no object \"") + object + "\"";
        return false;
    }
    for (const TJsonValue& g : geometries->Items) {
        const TJsonValue* id = g.Find("id");
        const TJsonValue* props = g.Find("properties");
        const TJsonValue* name = props != nullptr ? props->Find("name") : nullptr;
        if (id == nullptr || !id->IsString() || name == nullptr || !name->IsString()) continue;
        out.push_back({id->Text, name->Text});
    }
    return true;
}

// Upper case of the Windows-1252 letters (the German one leaves the Spanish "\xF1" small).
std::string UpperCase1252(std::string text) {
    for (char& ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        // Upper case lies 0x20 below: 0xF1 becomes 0xD1. 0xF7 is the division sign, and 0xDF and
        // 0xFF have no capital at that distance, so these three stay as they are.
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) ch = static_cast<char>(b - 0x20);
    }
    return text;
}

std::string RecordName(const std::string& utf8) {
    // Converted before it is cut: with one byte a letter, the cut at 25 cannot split a character.
    std::string name = UpperCase1252(Utf8ToCp1252(utf8));
    if (name.size() > NameWidth) name.resize(NameWidth);
    return name;
}

// "file" and "buffer" are references to the global pointers, so that the loop sees the values they
// have after open(), not those from before the call.
template <typename TRow>
bool WriteTable(const std::vector<TRow>& rows, const char* name, bool (*open)(), void (*close)(),
                TDbFile*& file, uint8_t*& buffer, int recordSize, void (*fill)(uint8_t*, int, const TRow&),
                std::string& error) {
    RemoveDataFile(name);
    if (!open()) {
        error = std::string("cannot open ") + name;
        return false;
    }
    for (const TRow& row : rows) {
        // Clearing first keeps the remains of a longer name out of the next record.
        file->ClearRecord();
        fill(buffer, recordSize, row);
        file->AddRecord();
        if (DbShellStatus != 0) {
            error = std::string("cannot add a record to ") + name + " (status " +
                    std::to_string(DbShellStatus) + ")";
            close();
            return false;
        }
    }
    close();
    return true;
}

void FillState(uint8_t* record, int size, const TUsState& s) {
    // Each field takes one byte more than its width: the code from 4 to 7 and the name from 7 to
    // 33, which is the record size given for this table. The county's third field goes from 33 to
    // 40.
    PutRecordText(record, size, 4, 2, s.Code);
    PutRecordText(record, size, 7, 25, s.Name);
}

void FillCounty(uint8_t* record, int size, const TUsCounty& c) {
    PutRecordText(record, size, 4, 2, c.State);
    PutRecordText(record, size, 7, 25, c.Name);
    PutRecordText(record, size, 33, 6, c.Code);
}

} // namespace

const std::vector<TUsStateCode>& UsStateCodes() {
    return Codes;
}

bool BuildUsTables(const TJsonValue& topology, TUsTables& tables, std::string& error) {
    tables = TUsTables();
    std::vector<TNamedId> states, counties;
    if (!ReadObject(topology, "states", states, error) || !ReadObject(topology, "counties", counties, error))
        return false;
    std::map<std::string, std::string> codeOfFips;
    for (const TUsStateCode& c : Codes)
        codeOfFips[c.Fips] = c.Code;

    for (const TNamedId& s : states) {
        const auto code = codeOfFips.find(s.Id);
        if (code != codeOfFips.end()) tables.States.push_back({code->second, RecordName(s.Name)});
    }
    std::sort(tables.States.begin(), tables.States.end(),
              [](const TUsState& a, const TUsState& b) { return a.Code < b.Code; });
    if (tables.States.size() != Codes.size())
        tables.Notes.push_back(std::to_string(Codes.size() - tables.States.size()) +
                               " states not in the topology");

    // Sorted by id so that, of two counties with the same key, the one with the lower id is kept,
    // whatever their order in the topology.
    std::sort(counties.begin(), counties.end(),
              [](const TNamedId& a, const TNamedId& b) { return a.Id < b.Id; });
    std::set<std::string> keys;
    for (const TNamedId& c : counties) {
        // substr is harmless on a short or empty id; the length test in the next line then rejects
        // it.
        const auto code = codeOfFips.find(c.Id.substr(0, 2));
        if (c.Id.size() != 5 || code == codeOfFips.end()) continue;
        TUsCounty county{code->second, RecordName(c.Name), c.Id};
        // The key is the state and the name brought to nine characters, so the set refuses a
        // second county that agrees in both.
        if (!keys.insert(county.State + PadStr(county.Name, CountyKeyNameWidth)).second) {
            tables.Notes.push_back("county " + c.Id + " " + county.State + " " + county.Name +
                                   " left out: its key is another county's");
            continue;
        }
        tables.Counties.push_back(county);
    }
    std::sort(tables.Counties.begin(), tables.Counties.end(), [](const TUsCounty& a, const TUsCounty& b) {
        return a.State != b.State ? a.State < b.State : a.Name < b.Name;
    });
    return true;
}

bool WriteUsTables(const TUsTables& tables, std::string& error) {
    // The counties are written only once the states have succeeded; if they then fail, the new
    // state table stays.
    return WriteTable(tables.States, "QVSTATE", OpenUsStateFile, CloseUsStateFile, UsStateFile, UsStateBuffer,
                      33, FillState, error) &&
           WriteTable(tables.Counties, "QVCTY", OpenUsCountyFile, CloseUsCountyFile, UsCountyFile,
                      UsCountyBuffer, 40, FillCounty, error);
}

bool GenerateUsTables(const std::string& countiesJson, const std::string& folder, std::string& error,
                      std::vector<std::string>* notes) {
    std::string text;
    if (!ReadWholeFile(countiesJson, text)) {
        error = "cannot read " + countiesJson;
        return false;
    }
    TJsonValue topology;
    TUsTables tables;
    if (!ParseJson(text, topology, error) || !BuildUsTables(topology, tables, error)) {
        error = countiesJson + ": " + error;
        return false;
    }
    // Filled before anything is written, so the caller has the notes even when writing fails.
    if (notes != nullptr) {
        *notes = tables.Notes;
        notes->push_back(std::to_string(tables.States.size()) + " states, " +
                         std::to_string(tables.Counties.size()) + " counties");
    }
    return InDataFolder(folder, error, [&] { return WriteUsTables(tables, error); });
}
