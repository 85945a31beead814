// The answer parser reads whatever the line delivers: seeded mutations of valid answers of every
// family must end in a status, never in a crash, an overlong text or a growing buffer.
#include "rig/cat.h"
#include "core/responder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Takes every box (the Icom refusal) without a script.
class TQuietResponder final : public TResponder {
public:
    // Answers at once with 0, so a mutated frame that still reads as a refusal cannot hold up the
    // run.
    int Message(const TMessageRequest&) override {
        ++Boxes;
        return 0;
    }
    int Modal(const TModalRequest&) override { return mrCancel; }
    bool FileDialog(const TFileDialogRequest&, std::string&) override { return false; }
    int Boxes = 0;
};

// Applies one to four random edits: overwrite, insert, erase or cut off. All choices come from the
// generator passed in, so the same seed gives the same texts.
std::string Mutate(const std::string& text, std::mt19937& random, const std::string& alphabet) {
    std::string s = text;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        // The position may equal the length, which lets an insertion append; overwriting and
        // erasing check for that case and then do nothing.
        const size_t at = s.empty() ? 0 : random() % (s.size() + 1);
        const char c = alphabet[random() % alphabet.size()];
        switch (random() % 4) {
        case 0:
            if (at < s.size()) s[at] = c;
            break;
        case 1:
            s.insert(at, 1, c);
            break;
        case 2:
            if (at < s.size()) s.erase(at, 1 + random() % 3);
            break;
        default:
            // Keeps what stands before the position; at 0 the text becomes empty, and later edits
            // can still insert into it.
            s = s.substr(0, at);
            break;
        }
    }
    return s;
}

} // namespace

TEST(CatParserMutations, EveryDeliveryEndsInAStatus) {
    TQuietResponder quiet;
    // The responder is a local object, so the previous one is kept and put back at the end of the
    // test.
    TResponder* previous = InstallResponder(&quiet);
    struct TFamilyCase {
        TRigFamily Family;
        uint8_t Model;
        std::vector<std::string> Valid;
        std::string Alphabet;
    } families[] = {
        {RigFamilyIcom,
         9,
         {"FEFEE058030000251400FD", "FEFEE058040101FD", "FEFEE058FBFD", "FEFEE058FAFD"},
         "0123456789ABCDEF"},
        {RigFamilyKenwood,
         1,
         {"IF00014250000     +000000000020000000;", "ID019;", "?;"},
         "0123456789IFDM;+ ?"},
        {RigFamilyYaesu, 1, {"0142500001"}, "0123456789ABCDEF"},
        {RigFamilyYaesu, 3, {"0000D97010000000000001000000000000"}, "0123456789ABCDEF"},
        {RigFamilyYaesu, 10, {"0000D97010000040"}, "0123456789ABCDEF"},
        {RigFamilyYaesu, 13, {std::string(10, '0') + "00504201" + std::string(132, '0')}, "0123456789ABCDEF"},
    };
    // The fixed seed repeats the same deliveries in every run, so a failing one can be reproduced.
    std::mt19937 random(35);
    for (const TFamilyCase& f : families) {
        CatRigFamily = f.Family;
        CatRigModel = f.Model;
        CivAddressText = "58";
        for (int i = 0; i < 1500; ++i) {
            // Drops what the last delivery left over, so that the length checks below concern this
            // delivery alone.
            CatRxText.clear();
            const std::string delivery = Mutate(f.Valid[i % f.Valid.size()], random, f.Alphabet);
            // Delivered in two pieces, as a reader may hand it over.
            const size_t cut = delivery.empty() ? 0 : random() % delivery.size();
            CatRxText += delivery.substr(0, cut);
            CatParseAnswer();
            CatRxText += delivery.substr(cut);
            CatParseAnswer();
            ASSERT_LE(CatFreqText.size(), 12u) << delivery;
            ASSERT_LE(CatModeText.size(), 8u) << delivery;
            if (f.Family == RigFamilyKenwood) {
                // The semicolon ends a Kenwood answer, so after parsing none may be left: what
                // remains is at most one unfinished answer.
                ASSERT_EQ(CatRxText.find(';'), std::string::npos) << delivery;
            }
            if (f.Family != RigFamilyYaesu) {
                // The buffer started empty, so a rest longer than the delivery would mean that the
                // parser itself had added text.
                ASSERT_LE(CatRxText.size(), delivery.size());
            }
        }
        // Parsing may have raised the answer event; it is cleared before the next family starts.
        ResetCatAnswerEvent();
    }
    InstallResponder(previous);
    CatRigFamily = RigFamilyNone;
    CatRxText.clear();
}
