// The rig settings behind the settings dialog's page "CAT": the makers and their model lists, the
// serial ports, storing the choices in "QVSETUP2", and the doors to the rig control that the page's
// test area uses.
#pragma once

#include "datafiles/setuprec.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Makers in stored order: 0 none ("CAT-AUS"), 1 ICOM, 2 KENWOOD, 3 YAESU.
extern const std::array<const char*, 4> CatMakerNames;
constexpr int CatMakerNone = 0;
constexpr int CatMakerIcom = 1;
constexpr int CatMakerKenwood = 2;
constexpr int CatMakerYaesu = 3;
// The test area's rig label when "RS232-CON" is clicked with no maker.
constexpr const char* CatSystemOffText = "CAT system off...";
// The baud rates a model may offer, slowest first.
extern const std::array<int, 7> CatBaudRates;

struct TCatRigModel {
    std::string Name;
    std::string CivAddress;     // default Icom CI-V address, two hexadecimal digits; empty otherwise
    std::array<bool, 7> Baud{}; // offered rates, in the order of CatBaudRates
};

// The models of a maker (none for "CAT-AUS"); the model index stored is the position in this list.
const std::vector<TCatRigModel>& CatRigModels(int maker);
// The model's offered rates as texts, slowest first.
std::vector<std::string> CatBaudTexts(const TCatRigModel& model);
// The position of the stored rate text in the list, else the last (fastest); -1 for an empty list.
int ChooseCatBaud(const std::vector<std::string>& rates, const std::string& stored);

constexpr int CatPortCount = 20;
// The device of port COM n (1..20): /dev/ttyUSB{n-1}, else /dev/ttyS{n-1}, whichever exists; empty
// when neither does. exists defaults to the file system.
std::string CatPortDevice(int port, const std::function<bool(const std::string&)>& exists = {});
// The port list: "1" .. "20", each followed by its device where there is one. The position in the
// list is always the port number minus 1, which is what byte 4231 stores.
std::vector<std::string> CatPortItems(const std::function<bool(const std::string&)>& exists = {});

// CI-V address edit: what a typed character becomes at a position of the text (0 swallows it, which
// the page answers with a beep). Backspace and hexadecimal digits; the first character a decimal
// digit; letters in upper case.
char FilterCivAddressKey(char key, int position);

// The page's values as the record holds them.
struct TCatSettings {
    int Maker = -1; // -1: none chosen
    int Model = -1;
    int PortIndex = -1; // COM number - 1
    std::string Baud;
    std::string CivAddress;
    bool QueryAtInterval = false; // "Intervall"; otherwise "nach Calleingabe"
    int QueryInterval = 1000;     // 100 .. 2000 ms
    bool AutoStart = false;
    bool PowerFromPort = false;
};
// The values of a record that was read (interval below 100 shows 100).
TCatSettings ReadCatSettings(const TSetup2Record& record);
// A page without a readable record, or a maker / model / port left unchosen: KENWOOD, its second
// model, port 1.
void CompleteCatSettings(TCatSettings& settings);
// Writes the values into the record (texts cut to their widths, options 255/0, the power byte
// inverted).
void WriteCatSettings(TSetup2Record& record, const TCatSettings& settings);

// The rig control's operations and state that the page's test area drives. They belong to the rig
// control, which installs them; while one is nullptr its step does nothing.
struct TCatInterface {
    // Opens the port (maker, COM number, baud rate, power from the port); an error text, or empty.
    static inline std::string (*OpenRs232)(int maker, int port, int baud, bool powerFromPort) = nullptr;
    static inline void (*CloseRs232)() = nullptr;
    static inline void (*CatStart)() = nullptr;
    static inline void (*CatStop)() = nullptr;
    static inline void (*CatPoll)() = nullptr;
    static inline void (*CatParseAnswer)() = nullptr;
    static inline void (*PurgeRs232Input)() = nullptr;
    // The state: port open, current frequency and mode texts.
    static inline bool (*CatPortOpen)() = nullptr;
    static inline std::string (*CurrentFrequency)() = nullptr;
    static inline std::string (*CurrentMode)() = nullptr;
    // The current rig maker and model, CI-V address text and power flag, set by the page.
    static inline void (*SetCatRig)(int maker, int model) = nullptr;
    static inline void (*SetCivAddress)(const std::string& address) = nullptr;
    static inline void (*SetPowerFromPort)(bool on) = nullptr;
    // Where the answer parser writes its log lines while "Logen" is checked (nullptr: nowhere).
    static inline std::function<void(const std::string&)> LogLine;
};
