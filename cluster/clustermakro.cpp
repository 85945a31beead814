/*
 * Turns the macro file's lines into menu names and commands, keeps the input history on disk,
 * recognises password prompts and builds the text of real and simulated DX lines. The text
 * functions work on what they are handed; small loaders and senders around them do the file and
 * link access. A macro runs from LoadClusterMacroLines through ClusterMacroSendLines to
 * ClusterSendText, a typed text through UpdateClusterTextHistory back into its file, a simulated
 * line through ClusterParseLine to the views. Nothing is cached between calls, so the files are
 * read afresh each time.
 */
#include "cluster/clustermakro.h"

#include "cluster/clusteralarm.h"
#include "cluster/clusterlink.h"
#include "cluster/clusterparse.h"
#include "cluster/clustersetup.h"
#include "core/settings.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string DataFilePath(const char* name) {
    const std::string path = DataDirectory + name;
    const std::string resolved = OsResolveFileName(path);
    // A name that does not resolve falls back to the plain joined path, so RememberClusterText
    // still has a path at which to create the file.
    return resolved.empty() ? path : resolved;
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

std::vector<std::string> ReadLines(const char* name) {
    std::vector<std::string> lines;
    std::ifstream in(DataFilePath(name), std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        // The stream is binary, so the CR of a CR LF ending is still in the line and would spoil
        // the comparisons of names and history texts.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// ---- macros ----

std::vector<std::string> ClusterMacroNamesFor(const std::vector<std::string>& lines,
                                              TClusterChannel channel) {
    std::vector<std::string> names;
    // Stops one line early because each name looks at the line after it; a "NAME:" on the very
    // last line has no body and is not offered.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && line[0] == '#') continue;
        if (!StartsWith(UpperCaseDe(line), "NAME:")) continue;
        const std::string name = line.substr(5);
        const std::string next = UpperCaseDe(lines[i + 1]);
        bool offered = true;
        // The restriction must stand directly below the name. "WO:TNC" offers the macro on channel
        // 0 alone, "WO:TNC TELNET" everywhere; without such a line it is offered on every channel.
        if (StartsWith(next, "WO:")) {
            const bool tnc = next.find("TNC") != std::string::npos;
            const bool telnet = next.find("TELNET") != std::string::npos;
            offered = channel == 0 ? tnc : telnet;
        }
        if (offered) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ClusterMacroSendLines(const std::vector<std::string>& lines, const std::string& name,
                                               TClusterChannel channel) {
    std::vector<std::string> out;
    const std::string header = "NAME:" + UpperCaseDe(name);
    bool inMacro = false;
    for (const std::string& line : lines) {
        const std::string upper = UpperCaseDe(line);
        // The macro's own header is tested before the general "NAME:" test below. It switches
        // collecting on, and a second line with the same header switches it off again; a different
        // header ends the search.
        if (upper == header) {
            inMacro = !inMacro;
            continue;
        }
        if (!inMacro) continue;
        if ((!line.empty() && line[0] == '#') || StartsWith(upper, "WO:")) continue;
        if (StartsWith(upper, "NAME:")) break;
        out.push_back(channel == 1 || channel == 2 ? ClusterMacroTelnetText(line) + "\r\n" : line);
    }
    return out;
}

std::vector<std::string> LoadClusterMacroLines() {
    return ReadLines(ClusterMacroFileName);
}

void SendClusterMacro(const std::string& name, TClusterChannel channel) {
    for (const std::string& command : ClusterMacroSendLines(LoadClusterMacroLines(), name, channel))
        ClusterSendText(command, true, true, channel);
}

// ---- input history ----

std::vector<std::string> LoadClusterTextHistory() {
    return ReadLines(ClusterTextFileName);
}

void UpdateClusterTextHistory(std::vector<std::string>& history, const std::string& text) {
    if (history.empty()) {
        history.push_back(text);
        return;
    }
    const auto found = std::find(history.begin(), history.end(), text);
    // Moves a known text to the front and keeps the order of the rest: A, B, C with C typed
    // becomes C, A, B. A new text is inserted below instead, and a 21st entry falls off the end.
    if (found != history.end()) std::rotate(history.begin(), found, found + 1);
    if (history.front() != text) history.insert(history.begin(), text);
    if (history.size() > static_cast<size_t>(ClusterTextHistoryLines))
        history.resize(static_cast<size_t>(ClusterTextHistoryLines));
}

void RememberClusterText(const std::string& text) {
    // Must be loaded before the file is opened for writing, since O_TRUNC empties it.
    std::vector<std::string> history = LoadClusterTextHistory();
    UpdateClusterTextHistory(history, text);
    // The history may hold commands with personal data: readable by the owner only.
    const std::string path = DataFilePath(ClusterTextFileName);
    // The mode given here counts only when the file is created; the fchmod afterwards also narrows
    // a file that already exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    std::string data;
    for (const std::string& line : history)
        data += line + "\r\n";
    size_t written = 0;
    // A write may take fewer bytes than asked for, so the rest is offered again from where it
    // stopped.
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

// Only the end of the text counts: "Your password : " is trimmed, loses its colon, is trimmed
// again and ends in "PASSWORD".
bool IsPasswordPrompt(const std::string& pendingText) {
    std::string text = UpperCaseDe(TrimWhite(pendingText));
    if (!text.empty() && text.back() == ':') text.pop_back();
    text = TrimWhite(text);
    for (const char* word : {"PASSWORD", "PASSWORT"}) {
        const std::string w = word;
        if (text.size() >= w.size() && text.compare(text.size() - w.size(), w.size(), w) == 0) return true;
    }
    return false;
}

// A prompt first stands in ClusterPending and, after the wait, in ClusterPromptLine, so both are
// looked at for every channel.
bool ClusterAwaitsPassword() {
    for (TClusterChannel channel = 0; channel < ClusterChannelCount; ++channel)
        if (IsPasswordPrompt(ClusterPending[channel]) || IsPasswordPrompt(ClusterPromptLine[channel]))
            return true;
    return false;
}

// ---- spot and simulation ----

std::string ClusterSpotSendText(const std::string& ownCall, const std::string& freq, const std::string& call,
                                const std::string& remark, const std::string& hhmm) {
    return "DX de " + ownCall + ":  " + freq + "  " + call + "   " + remark + "  " + hhmm + "Z";
}

std::string ClusterSimulationLine(const std::string& ownCall, const std::string& freq,
                                  const std::string& call, const std::string& remark,
                                  const std::string& hhmm) {
    const std::string own = TrimWhite(ownCall);
    const std::string text = remark.empty() ? std::string("TEST") : remark;
    // A filled call makes a DX line whatever the remark says; the announcement and talk forms are
    // tried only without one.
    if (!TrimWhite(call).empty())
        return "DX de " + own + "_T:  " + freq + "  " + call + "   " + text + "  " + hhmm + "Z";
    const std::string upper = UpperCaseDe(text);
    // Tested before plain "ANN", which would match too. "ann/full hi" loses 8 characters, "ann/f
    // hi" loses 5.
    if (StartsWith(upper, "ANN/F")) {
        const std::string msg = text.substr(StartsWith(upper, "ANN/FULL") ? 8 : 5);
        return "To ALL de " + own + "_T " + "<" + hhmm + "> : " + msg;
    }
    if (StartsWith(upper, "ANN")) return "To LOCAL de " + own + "_T " + "<" + hhmm + "> : " + text.substr(3);
    if (StartsWith(upper, "T ")) {
        // "T NODE hi" becomes addressee "NODE" and message "hi"; without a second blank the
        // message is empty.
        const std::string rest = text.substr(2);
        const size_t blank = rest.find(' ');
        const std::string addressee = blank == std::string::npos ? rest : rest.substr(0, blank);
        const std::string msg = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
        return addressee + " de " + own + "_T: " + msg;
    }
    return text;
}

void RunClusterSimulation(const std::string& line) {
    // Has to start false: the parser sets the flag but does not clear it.
    bool alarmSeen = false;
    ClusterParseLine(line, alarmSeen, 0);
    ClusterRefreshViews(alarmSeen);
    ClusterShowAlarmLine();
}
