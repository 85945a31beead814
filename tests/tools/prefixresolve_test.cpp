// Real calls resolved through the generated prefix table as the QSO entry resolves them, measured
// against the country file's own rule.
#include "datafiles/callparts.h"
#include "datafiles/prefixdate.h"
#include "tests/tools/prefixgen_fixture.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

namespace {

// As the QSO entry resolves a call: the call when the special lists hold it whole, else the part
// that decides the country, else the home call.
int ResolveAsEntered(const std::string& call) {
    if (FindWholeCallException(call)) return 0;
    std::string part, home;
    GetCallsignPart(call, CallPartPrefix, part);
    GetCallsignPart(call, CallPartHome, home);
    int answered = 0;
    int r = ResolveCallPrefix(part, 0, 9, answered);
    if (r != 0 && home != part) r = ResolveCallPrefix(home, 0, 9, answered);
    return r;
}

TEST_F(GeneratedPrefixTable, WholeCallsAndEntitySuffixesResolveToTheirEntity) {
    struct Case {
        const char* Call;
        int Number;
        const char* Cq;
        const char* Wae;
    } cases[] = {
        {"3D2C", 489, "32", ""},         // a whole call of the special list
        {"3D2AB", 176, "32", ""},        // its prefix
        {"SV2ABC/A", 180, "20", "SV/A"}, // entity suffixes of the main entries
        {"3D2XY/R", 460, "32", ""},      {"GM3ABC/SH", 279, "14", "GM/S"}, // WAE-only entities through their
                                                                           // own prefix
        {"JW5ABC/B", 259, "40", "JW/B"}, {"IT9ABC", 248, "15", "IT9"},     {"DL1ABC/P", 230, "14", "DL"},
        {"EA8/DL1ABC", 29, "33", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ResolveAsEntered(c.Call), 0) << c.Call;
        EXPECT_EQ(int(PrefixBuffer->EntityNumber), c.Number) << c.Call;
        EXPECT_EQ(Text(PrefixBuffer->CqZone), c.Cq) << c.Call;
        EXPECT_EQ(Text(PrefixBuffer->WaePrefix), c.Wae) << c.Call;
    }
}

// Every n-th call of the package's list of active calls, resolved as the QSO entry does: the part
// that decides the country, else the home call.
TEST_F(GeneratedPrefixTable, RealCallsResolveAsTheCountryFileSays) {
    std::vector<std::string> calls;
    {
        std::ifstream in(CtyDir + "MASTER.SCP");
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            if (!line.empty() && line[0] != '#') calls.push_back(line);
        }
    }
    ASSERT_GT(calls.size(), 20000u);
    const size_t step = calls.size() / 2500;
    int checked = 0, agreed = 0;
    std::map<std::string, std::vector<std::string>> kinds;
    for (size_t i = 0; i < calls.size(); i += step) {
        const std::string& call = calls[i];
        const TCtyAnswer want = Cty.Resolve(call);
        if (want.Entity < 0) continue; // the file itself knows no entity for it
        ++checked;
        const int r = ResolveAsEntered(call);
        const int number = Cty.Entities[size_t(want.Entity)].AdifNumber;
        const bool same = r == 0 && PrefixBuffer->EntityNumber == number &&
                          Text(PrefixBuffer->CqZone) ==
                              (want.Match->CqZone < 10 ? "0" : "") + std::to_string(want.Match->CqZone) &&
                          Text(PrefixBuffer->Continent) == want.Match->Continent;
        if (same) {
            ++agreed;
            continue;
        }
        std::string kind = r != 0                                 ? "not found"
                           : PrefixBuffer->EntityNumber != number ? "other entity"
                                                                  : "other zone or continent";
        if (call.find('/') != std::string::npos)
            kind += ", call with /";
        else if (call.size() > 6)
            kind += ", long call";
        kinds[kind].push_back(call + " (" + std::to_string(number) + "/" +
                              std::to_string(want.Match->CqZone) + "/" + want.Match->Continent + " vs " +
                              std::to_string(int(PrefixBuffer->EntityNumber)) + "/" +
                              Text(PrefixBuffer->CqZone) + "/" + Text(PrefixBuffer->Continent) + ")");
    }
    std::ostringstream report;
    for (const auto& [kind, list] : kinds) {
        report << kind << ": " << list.size() << "\n";
        for (size_t i = 0; i < list.size() && i < 8; ++i)
            report << "    " << list[i] << "\n";
    }
    std::printf("%d of %d calls agree\n%s", agreed, checked, report.str().c_str());
    EXPECT_GE(checked, 2000);
    EXPECT_GE(agreed * 100, checked * 99) << report.str();
}

// Calls the file lists whole with a "/" (at most six characters) are taken as listed, not split;
// longer ones stay out of the table and are split: a territory's call with a mainland area digit
// counts for the mainland.
TEST_F(GeneratedPrefixTable, CallsListedWholeWithASlashResolveAsListed) {
    const struct {
        const char* Call;
        int Number;
    } cases[] = {
        {"R1NW/2", 126},  {"LA1K/U", 266},  {"K4C/LH", 202},  {"I1MQ/N", 248},
        {"KP4EC/1", 291}, {"KH6RF/1", 291}, {"NH6BD/4", 291},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ResolveAsEntered(c.Call), 0) << c.Call;
        EXPECT_EQ(int(PrefixBuffer->EntityNumber), c.Number) << c.Call;
    }
    // Every such call of the file, with its zones and continent.
    int checked = 0;
    std::vector<std::string> differing;
    for (const TCtyEntity& e : Cty.Entities)
        for (const TCtyPrefix& p : e.Prefixes) {
            if (!p.WholeCall || p.Text.find('/') == std::string::npos || p.Text.size() > 6) continue;
            ++checked;
            const bool same =
                ResolveAsEntered(p.Text) == 0 && PrefixBuffer->EntityNumber == e.AdifNumber &&
                Text(PrefixBuffer->CqZone) == (p.CqZone < 10 ? "0" : "") + std::to_string(p.CqZone) &&
                Text(PrefixBuffer->Continent) == p.Continent;
            if (!same) differing.push_back(p.Text);
        }
    EXPECT_GT(checked, 300);
    EXPECT_TRUE(differing.empty()) << differing.size() << " differ, first " << differing.front();
}

} // namespace
