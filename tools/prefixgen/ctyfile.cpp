/*
 * Loads the country file and its entity numbers into a table and finds the entity of a call sign.
 * LoadText first collects the numbers from the CSV text, then reads the entities with their prefix
 * lists, and at the end has Index build the lookups. Resolve tries the whole call, then takes off
 * operation markers and chooses the part that tells the country, which ResolvePrefix matches
 * against the longest listed prefix. Texts are compared in capitals, and answers point into
 * Entities, so they are good only until the table is loaded again.
 */
#include "tools/prefixgen/ctyfile.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// The whole trimmed text must be a number: "14" passes, "14a" and an empty text do not. value is
// left alone on failure.
bool ParseInt(const std::string& text, int& value) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (*end != 0) return false;
    value = static_cast<int>(v);
    return true;
}

// Unlike ParseInt this may write value and still fail: "5x" leaves 5 in it. Callers that go on
// after a failure must set the value themselves.
bool ParseReal(const std::string& text, double& value) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return *end == 0;
}

// The text between open and close after position at, or false.
bool Enclosed(const std::string& token, char open, char close, std::string& inner) {
    const size_t a = token.find(open);
    if (a == std::string::npos) return false;
    const size_t b = token.find(close, a + 1);
    if (b == std::string::npos) return false;
    inner = token.substr(a + 1, b - a - 1);
    return true;
}

// Reads one entry of a prefix list. The entry starts with the values of its entity, and marks
// behind the text replace single ones: "=W1ABC(4)[7]" is the whole call W1ABC with CQ zone 4 and
// ITU zone 7, while continent and position stay those of the entity.
bool ParseToken(const std::string& raw, const TCtyEntity& entity, TCtyPrefix& out) {
    std::string token = Trim(raw);
    if (token.empty()) return false;
    out = TCtyPrefix();
    if (token[0] == '=') {
        out.WholeCall = true;
        token.erase(0, 1);
    }
    // The first of these signs ends the prefix text. '~' is among them only so that it does not
    // become part of the text; what it encloses is not used.
    const size_t end = token.find_first_of("([<{~");
    out.Text = Upper(token.substr(0, end));
    if (out.Text.empty()) return false;
    out.CqZone = entity.CqZone;
    out.ItuZone = entity.ItuZone;
    out.Continent = entity.Continent;
    out.Latitude = entity.Latitude;
    out.Longitude = entity.Longitude;
    if (end == std::string::npos) return true;
    const std::string rest = token.substr(end);
    std::string inner;
    if (Enclosed(rest, '(', ')', inner) && !ParseInt(inner, out.CqZone)) return false;
    if (Enclosed(rest, '[', ']', inner) && !ParseInt(inner, out.ItuZone)) return false;
    if (Enclosed(rest, '{', '}', inner)) out.Continent = Upper(Trim(inner));
    if (Enclosed(rest, '<', '>', inner)) {
        const size_t slash = inner.find('/');
        double lat = 0, lon = 0;
        if (slash == std::string::npos || !ParseReal(inner.substr(0, slash), lat) ||
            !ParseReal(inner.substr(slash + 1), lon))
            return false;
        out.Latitude = lat;
        // The sign is turned as LoadText does for the entity, so that own and inherited longitudes
        // count in the same direction.
        out.Longitude = -lon;
    }
    return true;
}

// Empty parts are kept and there is at least one part: "a,,b" gives three, an empty text one empty
// part. LoadText relies on this for the positions of its columns.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t pos = text.find(separator, start);
        parts.push_back(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return parts;
}

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Markers of portable, mobile and special operation that never name a country.
bool IsOperationMarker(const std::string& part) {
    // Compared exactly, so the part must be in capitals already; Resolve sees to that.
    static const char* const markers[] = {"P", "M",  "MM", "AM",  "QRP", "QRPP",
                                          "A", "LH", "B",  "BCN", "J",   "R"};
    for (const char* m : markers)
        if (part == m) return true;
    return false;
}

} // namespace

// Both files are read before LoadText clears the table, so an unreadable file leaves the loaded
// one in place.
bool TCtyTable::Load(const std::string& datPath, const std::string& csvPath, std::string& error) {
    std::string dat, csv;
    if (!ReadFile(datPath, dat)) {
        error = "cannot read " + datPath;
        return false;
    }
    if (!ReadFile(csvPath, csv)) {
        error = "cannot read " + csvPath;
        return false;
    }
    return LoadText(dat, csv, error);
}

// The table may be used only after true is returned: Entities is cleared at the start and filled
// on the way, and the lookups are rebuilt as the last step.
bool TCtyTable::LoadText(const std::string& datText, const std::string& csvText, std::string& error) {
    Entities.clear();
    std::map<std::string, int> numbers;
    {
        std::istringstream in(csvText);
        std::string line;
        while (std::getline(in, line)) {
            if (Trim(line).empty()) continue;
            const std::vector<std::string> cols = Split(line, ',');
            int number = 0;
            if (cols.size() < 3 || !ParseInt(cols[2], number)) {
                error = "malformed cty.csv line: " + line.substr(0, 60);
                return false;
            }
            // The key keeps a leading '*' if the column has one, which tells such an entity from
            // another with the same prefix. A repeated key takes the later number.
            numbers[Trim(cols[0])] = number;
        }
    }

    std::istringstream in(datText);
    std::string line;
    std::string body;
    // Points into Entities, whose growth could move its elements. This holds because an entity is
    // added only while current is null, and finish clears it once the list is complete.
    TCtyEntity* current = nullptr;
    // Closes the open entity: the collected text is cut at the commas and parsed with the entity's
    // values as defaults. Empty entries are passed over, so a comma before the ';' does no harm.
    auto finish = [&]() -> bool {
        if (!current) return true;
        for (const std::string& raw : Split(body, ',')) {
            if (Trim(raw).empty()) continue;
            TCtyPrefix p;
            if (!ParseToken(raw, *current, p)) {
                error = "malformed prefix '" + Trim(raw) + "' of " + current->Name;
                return false;
            }
            current->Prefixes.push_back(p);
        }
        body.clear();
        current = nullptr;
        return true;
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Trim(line).empty()) continue;
        // The first column decides the kind of line: text there starts an entity, an indented line
        // carries prefixes of the open one.
        if (!std::isspace(static_cast<unsigned char>(line[0]))) {
            if (current) {
                error = "entity without ';': " + current->Name;
                return false;
            }
            const std::vector<std::string> f = Split(line, ':');
            TCtyEntity e;
            if (f.size() < 8) {
                error = "malformed entity line: " + line;
                return false;
            }
            e.Name = Trim(f[0]);
            std::string prefix = Trim(f[7]);
            // The star is a flag and not part of the prefix. It is put back for the search in
            // numbers below, where the CSV key has it too.
            if (!prefix.empty() && prefix[0] == '*') {
                e.WaeOnly = true;
                prefix.erase(0, 1);
            }
            e.MainPrefix = prefix;
            e.Continent = Upper(Trim(f[3]));
            if (!ParseInt(f[1], e.CqZone) || !ParseInt(f[2], e.ItuZone) || !ParseReal(f[4], e.Latitude) ||
                !ParseReal(f[5], e.Longitude) || prefix.empty()) {
                error = "malformed entity line: " + line;
                return false;
            }
            e.Longitude = -e.Longitude;
            // Only the country information reads the offset: a file without one still loads.
            if (!ParseReal(f[6], e.UtcOffset)) e.UtcOffset = 0;
            e.UtcOffset = -e.UtcOffset;
            const auto n = numbers.find((e.WaeOnly ? "*" : "") + prefix);
            if (n == numbers.end()) {
                error = "no entity number for " + prefix;
                return false;
            }
            e.AdifNumber = n->second;
            Entities.push_back(e);
            current = &Entities.back();
            continue;
        }
        if (!current) {
            error = "prefixes without entity: " + Trim(line);
            return false;
        }
        const size_t semi = line.find(';');
        // Lines are joined without a separator, so the comma at the end of a line is what parts
        // its last prefix from the next line's first. Text behind the ';' is dropped.
        body += line.substr(0, semi);
        if (semi != std::string::npos && !finish()) return false;
    }
    if (current) {
        error = "entity without ';': " + current->Name;
        return false;
    }
    // Comes after the last entity because the lookups store positions in the finished lists.
    Index();
    return true;
}

// Whole calls and prefixes go into separate maps, so that an entry for one call never matches the
// start of a longer one. The values are positions, not pointers.
void TCtyTable::Index() {
    PrefixIndex.clear();
    CallIndex.clear();
    LongestPrefix = 0;
    for (size_t e = 0; e < Entities.size(); ++e)
        for (size_t p = 0; p < Entities[e].Prefixes.size(); ++p) {
            const TCtyPrefix& pre = Entities[e].Prefixes[p];
            auto& index = pre.WholeCall ? CallIndex : PrefixIndex;
            // The first listing wins, as in the loggers that read the file top down.
            index.emplace(pre.Text, std::make_pair(int(e), int(p)));
            if (!pre.WholeCall && pre.Text.size() > LongestPrefix) LongestPrefix = pre.Text.size();
        }
}

// Tries the longest possible start and shortens it by one character: with K and KH6 both listed,
// KH6AB finds KH6 before K is reached. Starting at LongestPrefix saves lookups that cannot
// succeed. Without a match, or for an empty text, the default answer is returned.
TCtyAnswer TCtyTable::ResolvePrefix(const std::string& text) const {
    TCtyAnswer answer;
    for (size_t n = std::min(text.size(), LongestPrefix); n > 0; --n) {
        const auto it = PrefixIndex.find(text.substr(0, n));
        if (it != PrefixIndex.end()) {
            answer.Entity = it->second.first;
            answer.Match = &Entities[size_t(it->second.first)].Prefixes[size_t(it->second.second)];
            return answer;
        }
    }
    return answer;
}

TCtyAnswer TCtyTable::Resolve(const std::string& call) const {
    const std::string up = Upper(Trim(call));
    // The full text goes first, since a listed call may itself contain a slash and would be lost
    // once it is split.
    const auto whole = CallIndex.find(up);
    if (whole != CallIndex.end()) {
        TCtyAnswer answer;
        answer.Entity = whole->second.first;
        answer.Match = &Entities[size_t(whole->second.first)].Prefixes[size_t(whole->second.second)];
        return answer;
    }
    std::vector<std::string> parts;
    for (const std::string& p : Split(up, '/'))
        if (!p.empty()) parts.push_back(p);
    // Markers are taken from the end until something else stands there: W1ABC/QRP/P leaves W1ABC.
    // The first part stays even if it looks like a marker.
    while (parts.size() > 1 && IsOperationMarker(parts.back()))
        parts.pop_back();
    if (parts.empty()) return TCtyAnswer();
    if (parts.size() == 1) {
        // A listed call with a marker behind it is still that call.
        const auto bare = CallIndex.find(parts[0]);
        if (bare != CallIndex.end()) {
            TCtyAnswer answer;
            answer.Entity = bare->second.first;
            answer.Match = &Entities[size_t(bare->second.first)].Prefixes[size_t(bare->second.second)];
            return answer;
        }
        return ResolvePrefix(parts[0]);
    }
    // From here the first two parts decide.
    std::string a = parts[0], b = parts[1];
    // A single digit stands for the call area: W1ABC/4 is in the 4 area.
    if (b.size() == 1 && AllDigits(b)) {
        // The search starts at the second character because a prefix may begin with a digit.
        // 9A1XYZ/5 keeps "9A" and gives 9A5; W1ABC/4 gives W4.
        size_t d = 1;
        while (d < a.size() && !std::isdigit(static_cast<unsigned char>(a[d])))
            ++d;
        return ResolvePrefix(a.substr(0, d) + b);
    }
    // The same with the digit in front: 4/W1ABC also gives W4.
    if (a.size() == 1 && AllDigits(a)) {
        size_t d = 1;
        while (d < b.size() && !std::isdigit(static_cast<unsigned char>(b[d])))
            ++d;
        return ResolvePrefix(b.substr(0, d) + a);
    }
    // The shorter part is taken as the country being worked from: DL/W1ABC gives DL and W1ABC/KH6
    // gives KH6. At equal length the first part is used.
    return ResolvePrefix(b.size() < a.size() ? b : a);
}
