/*
 * Moves the cluster set-up between its stored forms and values the program can use: the fixed-size
 * record, the semicolon-separated host list and the macro file. Record texts go through one
 * bounded writer, so defaults and font names are cut to their fields alike. The current fonts and
 * colours live in two globals that StoreClusterDisplay copies into a record. Both text files are
 * opened in binary mode, so the code deals with CR and LF itself.
 */
#include "cluster/clustersetup.h"

#include "core/settings.h"
#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <cstring>
#include <fstream>

TClusterDisplayFonts ClusterDisplayFonts;
TClusterDisplayColours ClusterDisplayColours;

namespace {

std::string DataFilePath(const char* name) {
    // An empty result from the resolver falls back to the plain path, so callers get a name to
    // open in either case.
    const std::string path = DataDirectory + name;
    const std::string resolved = OsResolveFileName(path);
    return resolved.empty() ? path : resolved;
}

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void StripLineEnd(std::string& line) {
    // Binary reads keep the CR that stands before the LF removed by getline, so it has to come off
    // here; an empty line ends the loop at once.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
}

// Replaces the first occurrence of what by with.
void ReplaceFirst(std::string& text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
}

} // namespace

std::string ClusterSetupText(const uint8_t* field, int max) {
    return GetShortStr(field, max);
}

void SetClusterSetupText(uint8_t* field, int max, const std::string& text) {
    // The field needs max + 1 bytes, because the length byte comes on top of the characters.
    PutShortStr(field, max, text.substr(0, static_cast<size_t>(max)));
}

void InitClusterSetupDefaults(TClusterSetupRec& rec, const std::string& ownCall) {
    // Zeroing comes first: it turns every flag off and makes every text empty, so only what
    // differs is set below. The TNC codes count from 1; baud code 5, for example, is 19200 in the
    // dialog's list.
    std::memset(&rec, 0, sizeof rec);
    rec.TncPort = DefaultTncPort;
    rec.TncStopBits = 1;
    rec.TncDataBits = 2;
    rec.TncParity = 1;
    rec.TncBaud = 5;
    rec.TncHandshake = 1;
    rec.ShowCw = rec.ShowSsb = rec.ShowRtty = 255;
    std::fill(std::begin(rec.ShowBand), std::end(rec.ShowBand), 255);
    rec.RepeatMinutes = 15;
    rec.MapMinutes = 15;
    // "ESC I " takes 6 of the 23 characters, which leaves 17 for the callsign.
    SetClusterSetupText(rec.TncInitLines[0], 60, ("ESC I " + TrimWhite(ownCall)).substr(0, 23));
    // Copies the display globals but leaves DisplayStored at 0, so the dialog does not load them
    // back from a record that was never saved.
    StoreClusterDisplay(rec);
}

void StoreClusterDisplay(TClusterSetupRec& rec) {
    uint8_t* names[4] = {rec.FontMonitor, rec.FontAnn, rec.FontDx, rec.FontAlarm};
    for (int i = 0; i < 4; ++i) {
        SetClusterSetupText(names[i], 20, ClusterDisplayFonts.Names[static_cast<size_t>(i)]);
        rec.FontSize[i] = ClusterDisplayFonts.Sizes[static_cast<size_t>(i)];
    }
    const TClusterDisplayColours& c = ClusterDisplayColours;
    rec.ColourAlarmWindow = c.AlarmWindow;
    rec.ColourMonitorWindow = c.MonitorWindow;
    rec.ColourOtherWindows = c.OtherWindows;
    rec.TextColourAlarm = c.TextAlarm;
    rec.TextColourAnn = c.TextAnn;
    rec.TextColourNormal = c.TextNormal;
    rec.TextColourAlarmWindow = c.TextAlarmWindow;
    rec.TextColourDx = c.TextDx;
    rec.TextColourDxWindow = c.TextDxWindow;
    rec.ColourBackground = c.Background;
}

std::vector<std::string> LoadClusterHostLines() {
    std::vector<std::string> lines;
    std::ifstream in(DataFilePath(ClusterHostFileName), std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        StripLineEnd(line);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

bool SaveClusterHostLines(const std::vector<std::string>& lines) {
    std::ofstream out(DataFilePath(ClusterHostFileName), std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\r\n";
    return static_cast<bool>(out);
}

TClusterHostEntry SplitClusterHostLine(const std::string& line) {
    TClusterHostEntry entry;
    const size_t first = line.find(';');
    if (first == std::string::npos) {
        entry.Name = line;
        return entry;
    }
    // Only the first two semicolons divide the line: "A;B:23;x;y" gives the name "A", the address
    // "B:23" and the note "x;y".
    entry.Name = line.substr(0, first);
    const size_t second = line.find(';', first + 1);
    if (second == std::string::npos) {
        entry.Address = line.substr(first + 1);
    } else {
        entry.Address = line.substr(first + 1, second - first - 1);
        entry.Note = line.substr(second + 1);
    }
    return entry;
}

bool ClusterHostAndPort(const std::string& hostText, std::string& host, uint16_t& port) {
    std::string rest = hostText;
    const size_t first = rest.find(';');
    if (first != std::string::npos) rest.erase(0, first + 1);
    const size_t second = rest.find(';');
    if (second != std::string::npos) rest.erase(second);
    rest = TrimWhite(rest);
    // host and port are written before the checks are finished, so they count only when the result
    // is true.
    port = 23;
    const size_t colon = rest.find(':');
    if (colon == std::string::npos) {
        host = rest;
    } else {
        host = TrimWhite(rest.substr(0, colon));
        const std::string portText = TrimWhite(rest.substr(colon + 1));
        if (portText.empty() || portText.size() > 5 ||
            !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        // At most five digits get this far, so the value is 99999 at the most and stol cannot
        // overflow.
        const long value = std::stol(portText);
        if (value < 1 || value > 65535) return false;
        port = static_cast<uint16_t>(value);
    }
    return !host.empty();
}

std::vector<TClusterMacro> ParseClusterMacros(const std::vector<std::string>& lines) {
    std::vector<TClusterMacro> macros;
    bool afterName = false;
    for (std::string line : lines) {
        StripLineEnd(line);
        if (!line.empty() && line[0] == '#') {
            afterName = false;
            continue;
        }
        // The upper-case copy serves only to recognise the keywords; names and commands keep their
        // spelling.
        const std::string upper = UpperAscii(line);
        if (upper.rfind("NAME:", 0) == 0) {
            TClusterMacro macro;
            macro.Name = line.size() > 5 ? line.substr(5) : std::string();
            macros.push_back(macro);
            afterName = true;
            continue;
        }
        if (macros.empty()) continue;
        if (upper.rfind("WO:", 0) == 0) {
            // A "WO:" line counts only directly after its "NAME:" line. "NAME:x", "WO:TNC", "DX"
            // gives macro "x" for the TNC alone with one command; with a "#" line in between, both
            // targets stay on.
            if (afterName) {
                macros.back().OnTnc = upper.find("TNC") != std::string::npos;
                macros.back().OnTelnet = upper.find("TELNET") != std::string::npos;
            }
            afterName = false;
            continue;
        }
        afterName = false;
        macros.back().Commands.push_back(line);
    }
    return macros;
}

std::vector<TClusterMacro> LoadClusterMacros() {
    std::vector<std::string> lines;
    std::ifstream in(DataFilePath(ClusterMacroFileName), std::ios::binary);
    std::string line;
    while (in && std::getline(in, line))
        lines.push_back(line);
    return ParseClusterMacros(lines);
}

std::string ClusterMacroTelnetText(const std::string& command) {
    std::string text = command;
    // The pairs must go before the single "#13", which would otherwise take the first half of
    // "#13#10" and leave "#10" standing as text.
    ReplaceFirst(text, "#13#10", "\r\n");
    ReplaceFirst(text, "#10#13", "\n\r");
    ReplaceFirst(text, "#13", "\r");
    return text;
}
