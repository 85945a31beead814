/*
 * Supplies the lists the CAT page offers and carries its values between the setup record and
 * TCatSettings. ReadCatSettings turns stored bytes that fit no list into -1, CompleteCatSettings
 * replaces those with defaults, and WriteCatSettings puts the result back into the record. Maker,
 * model and port are stored as list positions, so the order of the tables is part of the stored
 * format.
 */
#include "shell/catpage.h"

#include "components/catmodels.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

const std::array<const char*, 4> CatMakerNames = {"CAT-AUS", "ICOM", "KENWOOD", "YAESU"};
const std::array<int, 7> CatBaudRates = {300, 1200, 4800, 9600, 19200, 38400, 57600};

namespace {

// Marks rates by value: Rates({4800}) sets index 2 alone. A rate missing from CatBaudRates is
// dropped without notice.
std::array<bool, 7> Rates(std::initializer_list<int> rates) {
    std::array<bool, 7> on{};
    for (int rate : rates)
        for (size_t i = 0; i < CatBaudRates.size(); ++i)
            if (CatBaudRates[i] == rate) on[i] = true;
    return on;
}

std::vector<TCatRigModel> IcomModels() {
    std::vector<TCatRigModel> models;
    for (const TIcomModel& row : IcomModelTable)
        models.push_back({std::string("IC-") + row.Name, row.Address, Rates({300, 1200, 4800, 9600, 19200})});
    return models;
}

// Inserting or reordering models here would make stored settings point at another rig; append new
// ones at the end.
std::vector<TCatRigModel> KenwoodModels() {
    const auto fast = Rates({1200, 4800, 9600, 19200, 38400, 57600});
    return {{"TS-50", "", Rates({4800})},
            {"TS-2000", "", Rates({4800, 9600, 19200, 38400, 57600})},
            {"TS-480", "", fast},
            {"TS-570", "", fast},
            {"TS-870", "", fast}};
}

std::vector<TCatRigModel> YaesuModels() {
    std::vector<TCatRigModel> models = {{"FT-747", "", Rates({4800})},
                                        {"FT-847", "", Rates({4800, 9600, 57600})},
                                        {"FT-897", "", Rates({4800, 9600, 38400})},
                                        {"FT-1000MP", "", Rates({4800})}};
    // These twelve share one set of rates and follow the four above, so FT-100 has position 4 and
    // FT-990/2 position 15.
    for (const char* name : {"FT-100", "FT-757", "FT-840", "FT-857", "FT-890", "FT-900", "FT-920", "FT-990",
                             "FT-1000MP/2", "FT-757/2", "FT-817", "FT-990/2"})
        models.push_back({name, "", Rates({4800, 9600, 38400, 57600})});
    return models;
}

} // namespace

const std::vector<TCatRigModel>& CatRigModels(int maker) {
    // The lists are built on the first call and live until the program ends, so callers may keep
    // the reference.
    static const std::vector<TCatRigModel> none;
    static const std::vector<TCatRigModel> icom = IcomModels();
    static const std::vector<TCatRigModel> kenwood = KenwoodModels();
    static const std::vector<TCatRigModel> yaesu = YaesuModels();
    switch (maker) {
    case CatMakerIcom:
        return icom;
    case CatMakerKenwood:
        return kenwood;
    case CatMakerYaesu:
        return yaesu;
    default:
        return none;
    }
}

std::vector<std::string> CatBaudTexts(const TCatRigModel& model) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < CatBaudRates.size(); ++i)
        if (model.Baud[i]) texts.push_back(std::to_string(CatBaudRates[i]));
    return texts;
}

int ChooseCatBaud(const std::vector<std::string>& rates, const std::string& stored) {
    for (size_t i = 0; i < rates.size(); ++i)
        if (rates[i] == stored) return static_cast<int>(i);
    // FT-847 offers 4800, 9600 and 57600, so a stored 19200 gives position 2. Casting before the
    // subtraction is what turns an empty list into -1.
    return static_cast<int>(rates.size()) - 1;
}

std::string CatPortDevice(int port, const std::function<bool(const std::string&)>& exists) {
    // Calling an empty std::function throws, so the test for one comes first.
    auto present = [&exists](const std::string& path) { return exists ? exists(path) : OsFileExists(path); };
    for (const char* base : {"/dev/ttyUSB", "/dev/ttyS"}) {
        const std::string path = base + std::to_string(port - 1);
        if (present(path)) return path;
    }
    return "";
}

std::vector<std::string> CatPortItems(const std::function<bool(const std::string&)>& exists) {
    std::vector<std::string> items;
    for (int port = 1; port <= CatPortCount; ++port) {
        const std::string device = CatPortDevice(port, exists);
        items.push_back(device.empty() ? std::to_string(port) : std::to_string(port) + "  (" + device + ")");
    }
    return items;
}

char FilterCivAddressKey(char key, int position) {
    if (key == '\b') return key;
    // toupper and the character tests are undefined for negative char values, hence the casts to
    // unsigned char.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (position == 0) return std::isdigit(static_cast<unsigned char>(upper)) ? upper : 0;
    return std::isxdigit(static_cast<unsigned char>(upper)) ? upper : 0;
}

TCatSettings ReadCatSettings(const TSetup2Record& record) {
    TCatSettings s;
    s.Maker = record.CatRigMaker <= CatMakerYaesu ? record.CatRigMaker : -1;
    const int models = s.Maker >= 0 ? static_cast<int>(CatRigModels(s.Maker).size()) : 0;
    // The maker must be settled first, since the limit is the length of its own list: YAESU has 16
    // models, so a stored 15 is kept and 16 becomes -1.
    s.Model = record.CatRigModel < models ? record.CatRigModel : -1;
    if (s.Maker == CatMakerNone) s.Model = -1;
    s.PortIndex = record.CatComPortIndex < CatPortCount ? record.CatComPortIndex : -1;
    s.Baud = GetSetupStr(record.CatBaudRate);
    s.CivAddress = GetSetupStr(record.CatCivAddress);
    s.QueryAtInterval = record.CatQueryMode != 0;
    s.QueryInterval = std::clamp<int>(record.CatQueryInterval, 100, 2000);
    s.AutoStart = record.CatAutoStart != 0;
    s.PowerFromPort = record.CatPowerFromPort == 0;
    return s;
}

void CompleteCatSettings(TCatSettings& s) {
    if (s.Maker < 0) {
        s.Maker = CatMakerKenwood;
        s.Model = -1;
    }
    // Comes after the maker's default, so a page with nothing chosen ends at KENWOOD and TS-2000.
    // With "CAT-AUS" the model stays -1.
    if (s.Model < 0 && s.Maker != CatMakerNone) s.Model = 1;
    if (s.PortIndex < 0) s.PortIndex = 0;
}

void WriteCatSettings(TSetup2Record& record, const TCatSettings& s) {
    PutSetupStr(record.CatBaudRate, s.Baud);
    // A plain cast would turn -1 into 255. Unchosen values go in as 0 instead, which for the model
    // means the first of the maker's list, so CompleteCatSettings has to run earlier if its
    // defaults are wanted.
    record.CatRigMaker = static_cast<uint8_t>(std::max(s.Maker, 0));
    record.CatRigModel = static_cast<uint8_t>(std::max(s.Model, 0));
    record.CatPowerFromPort = s.PowerFromPort ? 0 : 255;
    record.CatComPortIndex = static_cast<uint8_t>(std::clamp(s.PortIndex, 0, CatPortCount - 1));
    PutSetupStr(record.CatCivAddress, s.CivAddress);
    record.CatQueryInterval = static_cast<uint16_t>(std::clamp(s.QueryInterval, 100, 2000));
    record.CatQueryMode = s.QueryAtInterval ? 255 : 0;
    record.CatAutoStart = s.AutoStart ? 255 : 0;
}
