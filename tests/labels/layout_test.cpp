// Designs stored in QVLABELS and read back: record fields, key, chains of continuation records, the
// base part's versions, refused saves, the template loader and damaged streams.
#include "label_test_objects.h"

#include "core/responder.h"
#include "datafiles/cataloglists.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Each test works on LabelFile's current record: MakeDesign leaves the buffer on a new main
// record, and SaveLabelLayout and LoadLabelLayout take no name, so they act on whichever record is
// current.
class LabelLayoutTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the label files would be opened on an engine that failed to start.
        if (HasFatalFailure()) return;
        RegisterTestObjectClasses();
        ASSERT_TRUE(OpenLabelFile());
        ASSERT_TRUE(OpenLabelTemplateFile());
    }
    // Undoes SetUp in reverse, so both files are closed before the base class shuts its part down.
    void TearDown() override {
        CloseLabelTemplateFile();
        CloseLabelFile();
        TEngineTest::TearDown();
    }

    // A new design's main record, as the label assistant adds it; the buffer is left on it.
    void MakeDesign(const std::string& category, const std::string& name) {
        LabelFile->ClearRecord();
        TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        rec.Category.Set(category);
        rec.Name.Set(name);
        // Only the fixed part is stored, since a new design has no stream yet; a record with a
        // stream needs the stream's bytes added to this length.
        LabelFile->SetVarRecLength(LabelRecordFixed);
        LabelFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        // Searching under sequence 0 also proves that the cleared record was filed as a main
        // record, although only category and name were set.
        FindMain(category, name);
    }
    void FindMain(const std::string& category, const std::string& name) {
        LabelFile->ReadFind(1, LabelLayoutKey(category, name, 0));
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Probes sequence numbers from 1 upwards and stops at the first one not found, so a record
    // behind a gap would not be counted. The limit ends the search at 19.
    int ContinuationCount(const std::string& category, const std::string& name) {
        int count = 0;
        for (int k = 1; k < 20; ++k) {
            LabelFile->ReadFind(1, LabelLayoutKey(category, name, k));
            if (DbShellStatus != 0) break;
            ++count;
        }
        // The probing reads have moved the buffer; callers go on to read or save the main record,
        // so it is made current again.
        FindMain(category, name);
        return count;
    }
    // Makes an object large without touching its other fields. One condition takes 307 bytes in
    // the stream (200 of them make 61,400), so 100 conditions come to 30,700 bytes.
    static void AddPadding(TTestBox* box, int conditions) {
        for (int k = 0; k < conditions; ++k)
            box->PrintNotIf.push_back(MakeFilterCondition(0, "X", 1));
    }
};

} // namespace

// A stored measure no design can hold (NaN, infinity, 1e300 mm) would overflow the pixel arithmetic of
// every paint and print: its object is left out when loading, the others stay, and the operator is
// told where the design is shown.
TEST_F(LabelLayoutTest, ObjectsWithImpossibleMeasuresAreLeftOutWithAMessage) {
    // The last value is finite but stands for a kilometre to the negative side, so a check for NaN
    // and infinity alone would not pass.
    const long double cases[] = {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL, 1e300L,
                                 -1e6L};
    int n = 0;
    for (const long double value : cases) {
        SCOPED_TRACE(static_cast<double>(value));
        // The designs of earlier rounds stay in the file, so each round needs its own name to get
        // its own key.
        const std::string name = "Kaputt" + std::to_string(++n);
        MakeDesign("QSL", name);
        TTestContainer sheet(TLabelContainerKind::Sheet);
        AddBox(sheet, "vorn");
        // The bad measure sits in the middle box, so the load must step over exactly that object's
        // bytes to find the one behind it.
        AddBox(sheet, "kaputt")->PenWidth = value;
        AddBox(sheet, "hinten");
        ASSERT_TRUE(SaveLabelLayout(sheet));

        for (const TLabelContainerKind kind :
             {TLabelContainerKind::LabelPanel, TLabelContainerKind::PrintPage}) {
            TTestContainer panel(kind);
            // The answer has to be queued before loading, because the message comes up inside
            // LoadLabelLayout. A print page gets none, as no message is expected there.
            if (kind != TLabelContainerKind::PrintPage) Responder.AnswerButton("OK");
            // The responder collects texts over all rounds, so only the difference from this count
            // belongs to the load that follows.
            const size_t shown = Responder.Texts().size();
            LoadLabelLayout(panel);
            std::vector<std::string> loaded;
            for (const auto& o : panel.Objects())
                loaded.push_back(dynamic_cast<TTestBox&>(*o).Payload);
            EXPECT_EQ(loaded, (std::vector<std::string>{"vorn", "hinten"}));
            if (kind == TLabelContainerKind::PrintPage) {
                EXPECT_EQ(Responder.Texts().size(), shown); // once per label would be too often
            } else {
                ASSERT_EQ(Responder.Texts().size(), shown + 1);
                // The literal is split after \xE4 and \xDF because a hex escape swallows every hex
                // digit that follows: the d of "digt" and the e of "en" would become part of the
                // character code. \xF6 needs no split, as g is no hex digit.
                EXPECT_EQ(Responder.Texts().back(), "Das Layout \"" + name +
                                                        "\" ist besch\xE4"
                                                        "digt: 1 Objekt(e) mit unm\xF6glichen Ma\xDF"
                                                        "en wurden ausgelassen.");
            }
        }
    }
    // The largest measure a design may have (100 m) is still read.
    MakeDesign("QSL", "Gross");
    TTestContainer sheet(TLabelContainerKind::Sheet);
    // 100000 mm are the 100 m named above, so the limit itself counts as allowed.
    AddBox(sheet, "weit")->PenWidth = 100000.0L;
    ASSERT_TRUE(SaveLabelLayout(sheet));
    TTestContainer panel(TLabelContainerKind::LabelPanel);
    LoadLabelLayout(panel);
    ASSERT_EQ(panel.Objects().size(), 1u);
    EXPECT_EQ(dynamic_cast<TTestBox&>(*panel.Objects()[0]).PenWidth, 100000.0L);
}

TEST_F(LabelLayoutTest, KeyAndRecordFields) {
    const std::string key = LabelLayoutKey("QSL", "Karte 1", 0);
    // Ten characters of category and twenty of name, both padded with blanks, make the first 30;
    // the sequence number has the remaining five.
    EXPECT_EQ(key.size(), 35u);
    EXPECT_EQ(key.substr(0, 30), "QSL       Karte 1             ");
    std::string built;
    MakeDesign("QSL", "Karte 1");
    // The key built from the record must match the one LabelLayoutKey puts together, otherwise a
    // search by category and name would miss the stored design.
    LabelFile->BuildKey(1, built);
    EXPECT_EQ(built, key);
    // The category and name are cut to their field widths.
    EXPECT_EQ(LabelLayoutKey("ABCDEFGHIJKL", std::string(25, 'n'), 3).substr(0, 30),
              "ABCDEFGHIJ" + std::string(20, 'n'));
}

TEST_F(LabelLayoutTest, SaveAndLoadRoundTrip) {
    MakeDesign("QSL", "Rund");
    TTestContainer sheet(TLabelContainerKind::Sheet);
    TTestBox* a = AddBox(sheet, "erster", 1, 2, 30, 12);
    a->PenColor = clRed;
    a->BrushStyle = 1;
    a->PenStyle = 2;
    // 0.35 has no exact binary form and is stored as a double, so the loaded value is compared
    // with the double 0.35 further down; 0.5 is exact and needs no such cast.
    a->PenWidth = 0.35L;
    a->Angle = 0.5L;
    a->Shadow = true;
    a->ObjectName = "Rahmen";
    a->PrintOnlyIf.push_back(MakeFilterCondition(0, "CW", 10));
    AddBox(sheet, "zweiter");
    TTestBox* empty = AddBox(sheet, "leer");
    // This box stays enabled, so the measuring loop below includes it; the total matches only
    // because an empty object adds no bytes.
    empty->Empty = true;
    TTestBox* disabled = AddBox(sheet, "aus");
    disabled->Enabled = false;
    ASSERT_TRUE(SaveLabelLayout(sheet));

    const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    // The unary plus passes a plain value to the macro, which would otherwise bind a reference to
    // the field inside the record; for a byte it also gives an int.
    EXPECT_EQ(+rec.Sequence, 0);
    EXPECT_EQ(rec.Category.Get(), "QSL");
    // Stream positions count from 1. With a null buffer and true as last argument WriteToStream
    // only advances the position, so starting at 1 the length is the final position less one.
    int32_t expected = 1;
    for (const auto& o : sheet.Objects())
        if (o->Enabled) o->WriteToStream(nullptr, expected, true);
    EXPECT_EQ(+rec.StreamLength, expected - 1);
    EXPECT_EQ(+rec.Stream[0], 'R');
    EXPECT_EQ(ContinuationCount("QSL", "Rund"), 0);

    TTestContainer panel(TLabelContainerKind::LabelPanel);
    // Puts an object into the panel beforehand to show that loading replaces the contents instead
    // of adding to them.
    AddBox(panel, "vorher");
    LoadLabelLayout(panel);
    ASSERT_EQ(panel.Objects().size(), 2u); // the old object was freed; empty and disabled were not stored
    auto* b = dynamic_cast<TTestBox*>(panel.Objects()[0].get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Payload, "erster");
    EXPECT_EQ(b->R, 30);
    EXPECT_EQ(b->PenColor, clRed);
    EXPECT_EQ(b->BrushStyle, 1);
    EXPECT_EQ(b->PenStyle, 2);
    EXPECT_EQ(b->PenWidth, static_cast<long double>(0.35));
    EXPECT_EQ(b->Angle, 0.5L);
    EXPECT_TRUE(b->Shadow);
    EXPECT_EQ(b->ObjectName, "Rahmen");
    ASSERT_EQ(b->PrintOnlyIf.size(), 1u);
    EXPECT_EQ(b->PrintOnlyIf[0].Value.Get(), "CW");
    EXPECT_EQ(dynamic_cast<TTestBox*>(panel.Objects()[1].get())->Payload, "zweiter");
    // Loading must leave the main record current, because a following save writes to the current
    // record.
    EXPECT_EQ(+LayoutRec(CurrentLabelRecord).Sequence, 0);
}

TEST_F(LabelLayoutTest, ChainsGrowAndShrink) {
    MakeDesign("QSL", "Lang");
    TTestContainer sheet(TLabelContainerKind::Sheet);
    // Each box needs about 30.8 kB: no two fit into one chunk together.
    for (int k = 0; k < 3; ++k)
        AddPadding(AddBox(sheet, "teil" + std::to_string(k)), 100);
    ASSERT_TRUE(SaveLabelLayout(sheet));
    // Three boxes need three records, one each: the main record and continuations 1 and 2.
    EXPECT_EQ(ContinuationCount("QSL", "Lang"), 2);
    EXPECT_EQ(+LayoutRec(CurrentLabelRecord).Sequence, 0);

    TTestContainer loaded(TLabelContainerKind::LabelPanel);
    LoadLabelLayout(loaded);
    ASSERT_EQ(loaded.Objects().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        auto* box = dynamic_cast<TTestBox*>(loaded.Objects()[k].get());
        EXPECT_EQ(box->Payload, "teil" + std::to_string(k));
        EXPECT_EQ(box->PrintNotIf.size(), 100u);
    }
    // Reading the chain passes through the continuation records, so this shows that the load went
    // back to the main one.
    EXPECT_EQ(+LayoutRec(CurrentLabelRecord).Sequence, 0);

    // Now it fits into one chunk: no continuation record stays behind.
    sheet.FreeObject(sheet.Objects()[2].get());
    // The objects are freed from the back: removing index 1 first would move the last box down and
    // leave index 2 out of range.
    sheet.FreeObject(sheet.Objects()[1].get());
    ASSERT_TRUE(SaveLabelLayout(sheet));
    EXPECT_EQ(ContinuationCount("QSL", "Lang"), 0);
    TTestContainer again(TLabelContainerKind::LabelPanel);
    LoadLabelLayout(again);
    EXPECT_EQ(again.Objects().size(), 1u);

    // An empty container stores stream length 0 and loads as an empty design.
    sheet.FreeObjects();
    ASSERT_TRUE(SaveLabelLayout(sheet));
    EXPECT_EQ(+LayoutRec(CurrentLabelRecord).StreamLength, 0);
    // The container still holds the box from the load before, so an empty result shows that old
    // objects are freed even when the stream has length 0.
    LoadLabelLayout(again);
    EXPECT_TRUE(again.Objects().empty());
}

// Here the chain goes from three records to a bare main record in a single save, with no smaller
// design in between.
TEST_F(LabelLayoutTest, EmptySaveRemovesAnOldChain) {
    MakeDesign("QSL", "Alt");
    TTestContainer sheet(TLabelContainerKind::Sheet);
    for (int k = 0; k < 3; ++k)
        AddPadding(AddBox(sheet, "x"), 100);
    ASSERT_TRUE(SaveLabelLayout(sheet));
    ASSERT_EQ(ContinuationCount("QSL", "Alt"), 2);
    // A different container can overwrite the design, since the target is given by the current
    // record and not by the container.
    TTestContainer none(TLabelContainerKind::Sheet);
    ASSERT_TRUE(SaveLabelLayout(none));
    EXPECT_EQ(ContinuationCount("QSL", "Alt"), 0);
    EXPECT_EQ(+LayoutRec(CurrentLabelRecord).StreamLength, 0);
}

TEST_F(LabelLayoutTest, AnObjectLargerThanAChunkIsRefused) {
    MakeDesign("QSL", "Gross");
    TTestContainer sheet(TLabelContainerKind::Sheet);
    AddBox(sheet, "klein");
    ASSERT_TRUE(SaveLabelLayout(sheet));
    // Copied into a plain integer because the failed save and the new search below may change the
    // buffer.
    const int32_t before = LayoutRec(CurrentLabelRecord).StreamLength;
    // 61,400 bytes exceed the 60,000 of a chunk, so splitting between objects cannot help. The
    // small box in front of it would fit, which makes a partly written design possible if sizes
    // were not checked first.
    AddPadding(AddBox(sheet, "riesig"), 200); // 61,400 bytes of conditions
    Responder.AnswerButton("OK");
    EXPECT_FALSE(SaveLabelLayout(sheet));
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0],
              "Ein Objekt ist zu groß, um gespeichert zu werden. Das Layout wurde nicht gespeichert.");
    // Reads the record again, so the comparison is with what the file holds and not with what the
    // refused save left in the buffer.
    FindMain("QSL", "Gross");
    EXPECT_EQ(+LayoutRec(CurrentLabelRecord).StreamLength, before);
    EXPECT_EQ(ContinuationCount("QSL", "Gross"), 0);
}

// Older writers: version 3 has neither shadow nor name, version 5 the shadow only.
TEST_F(LabelLayoutTest, BasePartVersions) {
    // The three versions lie on either side of both thresholds: 3 is below the shadow's 4, 5 lies
    // between that and the name's 6, and 7 has both.
    for (const int32_t version : {3, 5, 7}) {
        std::vector<uint8_t> chunk(LabelStreamMax, 0);
        int32_t p = 1;
        uint8_t* b = chunk.data();
        WriteStreamByte(b, p, 'R', false);
        WriteStreamInt(b, p, version, false);
        WriteStreamString(b, p, "alt", false);
        WriteStreamDouble(b, p, 0.2L, false);
        WriteStreamInt(b, p, clWhite, false);
        WriteStreamInt(b, p, clBlack, false);
        WriteStreamByte(b, p, 0, false);
        WriteStreamDouble(b, p, 0, false);
        WriteStreamByte(b, p, 0, false);
        for (long double v : {1.0L, 2.0L, 3.0L, 4.0L})
            WriteStreamDouble(b, p, v, false);
        WriteConditionList(b, p, {}, false);
        WriteConditionList(b, p, {}, false);
        // The version appears a second time behind the condition lists; the optional shadow and
        // name follow it.
        WriteStreamInt(b, p, version, false);
        if (version >= 4) WriteStreamFlag(b, p, true, false);
        if (version >= 6) WriteStreamString(b, p, "Name", false);
        WriteStreamByte(b, p, 'R', false); // a second object proves the first ended where it should
        WriteStreamInt(b, p, version, false);
        WriteStreamString(b, p, "zwei", false);

        TTestContainer container;
        // Position 1 holds the tag, which the caller of ReadFromStream has already consumed, so
        // reading starts at 2. The last argument, p - 1, is the last byte written.
        int32_t i = 2;
        TTestBox box(&container);
        ASSERT_TRUE(box.ReadFromStream(b, i, p - 1));
        EXPECT_EQ(box.Shadow, version >= 4) << version;
        EXPECT_EQ(box.ObjectName, version >= 6 ? "Name" : "") << version;
        EXPECT_EQ(box.B, 4.0L);
        // After reading, i is the 1-based position of the next byte, hence index i - 1. A field
        // read too many or too few would leave it off the second object's tag.
        EXPECT_EQ(chunk[i - 1], 'R') << version;
    }
}

TEST_F(LabelLayoutTest, TemplatesAddAndPrepareTheirPlaceholders) {
    // A template in QVLABELV with a received-report placeholder that was numbered as the name field.
    LabelTemplateFile->ClearRecord();
    // The template file has a buffer of its own but shares the record layout of the designs, so
    // the same accessor serves both.
    TLabelLayoutRec& rec = LayoutRec(LabelTemplateBuffer);
    rec.Category.Set("TEMP");
    rec.Name.Set("1");
    TTestContainer source;
    auto* ph = new TTestPlaceholder(&source);
    // The container takes ownership; ph stays usable as long as source lives.
    source.AddObject(std::unique_ptr<TLabelObject>(ph));
    ph->Fields.Text = "RSTr";
    ph->Fields.FieldIndex = 7;
    int32_t p = 1;
    ph->WriteToStream(rec.Stream, p, false);
    rec.StreamLength = p - 1;
    // The stream was written straight into the record, so its p - 1 bytes must be added to the
    // fixed length, or they would not be stored with it.
    LabelTemplateFile->SetVarRecLength(static_cast<uint16_t>(LabelRecordFixed + p - 1));
    LabelTemplateFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);

    TTestContainer sheet(TLabelContainerKind::Sheet);
    AddBox(sheet, "bleibt");
    LoadTemplateLayout(sheet, false);
    ASSERT_EQ(sheet.Objects().size(), 2u); // added, nothing freed
    auto* loaded = dynamic_cast<TTestPlaceholder*>(sheet.Objects()[1].get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Fields.Text, "RSTs");
    EXPECT_EQ(loaded->Fields.FieldIndex, 6);
}

// PrepareTemplatePlaceholder changes the placeholder in place and needs no engine, so this runs
// without the fixture. The numbering is corrected before the sample is chosen: "Name RSTr" with
// field 7 becomes field 6 and only then gets "599". An empty text turns into one blank.
TEST(TemplatePlaceholder, SampleValues) {
    struct TCase {
        std::string Text;
        int32_t Field;
        std::string Format;
        int32_t Row;
        bool Sample;
        std::string Expected;
        int32_t ExpectedField;
    };
    const TCase cases[] = {
        {"RSTr", 7, "", 0, false, "RSTs", 6},
        {"Name RSTr", 7, "", 0, true, "599", 6}, // now a sent-report field, row 0
        {"", 12, "", 0, false, " ", 12},
        {"QTH", 8, "", 0, true, "Irgendwo", 8},
        {"PWR", 18, "", 2, true, "xx W", 18},
        {"DATE", 2, "dd.mm.yyyy", 1, true, "17.10.1999", 2},
        {"DATE", 2, "dd.mm.yyyy", 2, true, "21.10.2000", 2},
        {"DATE", 2, "dd.mm.yyyy", 3, true, "16.04.2001", 2},
        {"DATE", 2, "dd.mm.yyyy", 4, true, "DATE", 2}, // rows above 3 keep their text
        {"RST", 6, "", 3, true, "599004", 6},
        {"SAT", 15, "", 2, true, "EinSAT 2", 15},
        {"QRG", 9, "99.999", 2, true, " 3.500", 9},
    };
    for (const TCase& c : cases) {
        TTemplatePlaceholder p;
        p.Text = c.Text;
        p.FieldIndex = c.Field;
        p.FieldFormat = c.Format;
        p.QsoRow = c.Row;
        PrepareTemplatePlaceholder(p, c.Sample);
        EXPECT_EQ(p.Text, c.Expected) << c.Text << " row " << c.Row;
        EXPECT_EQ(p.FieldIndex, c.ExpectedField) << c.Text;
        EXPECT_EQ(p.SampleMode, c.Sample);
    }
}

// Damaged streams: every load ends (by a failed read or the end of the chunk), the main record is
// current again afterwards, and nothing reads outside the record.
// Answers every box of a mutation run and keeps the texts; windows and file dialogs fail the test.
class TAnswerEveryBox final : public TResponder {
public:
    // Installs itself for its own lifetime and puts the former responder back in the destructor,
    // so such objects must be destroyed in the reverse order of their creation.
    TAnswerEveryBox() : Previous(InstallResponder(this)) {}
    ~TAnswerEveryBox() override { InstallResponder(Previous); }
    // A copy would reinstall the former responder a second time when destroyed, so copying is
    // ruled out.
    TAnswerEveryBox(const TAnswerEveryBox&) = delete;
    TAnswerEveryBox& operator=(const TAnswerEveryBox&) = delete;
    int Message(const TMessageRequest& request) override {
        Texts.push_back(request.Text);
        return 0;
    }
    int Modal(const TModalRequest&) override {
        // ADD_FAILURE marks the test as failed without ending it, so a value is still returned and
        // the load can finish.
        ADD_FAILURE() << "a window during loading";
        return mrCancel;
    }
    bool FileDialog(const TFileDialogRequest&, std::string&) override {
        ADD_FAILURE() << "a file dialog during loading";
        return false;
    }
    std::vector<std::string> Texts;

private:
    // Declared after Texts, so the list is already constructed when the initialiser of this member
    // installs the responder.
    TResponder* Previous;
};

TEST_F(LabelLayoutTest, MutatedStreamsEndInAStatus) {
    MakeDesign("QSL", "Mut");
    TTestContainer sheet(TLabelContainerKind::Sheet);
    for (int k = 0; k < 4; ++k) {
        TTestBox* box = AddBox(sheet, "objekt" + std::to_string(k), k, k, k + 10, k + 5);
        box->ObjectName = "n" + std::to_string(k);
        AddPadding(box, k);
    }
    ASSERT_TRUE(SaveLabelLayout(sheet));
    // A copy by value, since every round damages the buffer and has to start again from the intact
    // record.
    const TLabelLayoutRec clean = LayoutRec(CurrentLabelRecord);
    // A fixed seed without library distributions gives the same mutations on every platform, so a
    // failing round can be repeated.
    std::mt19937 random(4711);
    for (int round = 0; round < 2000; ++round) {
        TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        std::memcpy(&rec, &clean, sizeof rec);
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            switch (random() % 3) {
            case 0:
                // The index is taken from the intact length: rec.StreamLength may already have
                // been turned negative or zero by an earlier change in this round.
                rec.Stream[random() % static_cast<unsigned>(clean.StreamLength)] =
                    static_cast<uint8_t>(random());
                break;
            case 1: // a length byte or count turned large
                rec.Stream[random() % static_cast<unsigned>(clean.StreamLength)] = 0xFF;
                break;
            default:
                // Gives lengths from -5000 to 64,999, thus negative ones, lengths inside the chunk
                // and some beyond its 60,000 bytes.
                rec.StreamLength = static_cast<int32_t>(random() % 70000) - 5000;
                break;
            }
        }
        TTestContainer loaded(TLabelContainerKind::LabelPanel);
        // Created anew in each round, so Texts holds only the messages of this one load.
        TAnswerEveryBox boxes;
        LoadLabelLayout(loaded);
        EXPECT_LE(loaded.Objects().size(), 4u);
        EXPECT_EQ(+LayoutRec(CurrentLabelRecord).Sequence, 0);
        // A mutated measure may leave its object out, and says so; nothing else is asked.
        EXPECT_LE(boxes.Texts.size(), 1u);
        // rfind with position 0 tests for a prefix. Only the beginning is compared, because the
        // number of objects left out depends on the mutation.
        for (const std::string& text : boxes.Texts)
            EXPECT_EQ(text.rfind("Das Layout \"Mut\" ist besch\xE4"
                                 "digt: ",
                                 0),
                      0u);
    }
}

// A chunk filled to exactly position 60000 goes on with the next record when loading.
TEST_F(LabelLayoutTest, AChunkEndingAtTheLimit) {
    MakeDesign("QSL", "Voll");
    TTestContainer sheet(TLabelContainerKind::Sheet);
    TTestBox* first = AddBox(sheet, std::string(200, 'a'));
    // 194 conditions take 59,558 bytes. Together with the 200-character payload this leaves a gap
    // small enough for one string in the second box to fill.
    AddPadding(first, 194);
    TTestBox* second = AddBox(sheet, "");
    AddBox(sheet, "dritter");
    int32_t size1 = 1;
    first->WriteToStream(nullptr, size1, true);
    int32_t size2 = 1;
    second->WriteToStream(nullptr, size2, true);
    // With n characters the payload takes n + 2 bytes instead of 1.
    const int32_t n = LabelStreamMax - (size1 - 1) - (size2 - 1) - 1;
    // The formula needs at least one character, as an empty string takes a single byte, and 255 is
    // the most that one length byte can count.
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 255);
    second->Payload = std::string(static_cast<std::size_t>(n), 'b');
    ASSERT_TRUE(SaveLabelLayout(sheet));
    EXPECT_EQ(+LayoutRec(CurrentLabelRecord).StreamLength, LabelStreamMax);
    // The first two boxes fill the main record to its last byte, so the third alone goes into a
    // continuation record.
    EXPECT_EQ(ContinuationCount("QSL", "Voll"), 1);
    TTestContainer loaded(TLabelContainerKind::LabelPanel);
    LoadLabelLayout(loaded);
    ASSERT_EQ(loaded.Objects().size(), 3u);
    EXPECT_EQ(dynamic_cast<TTestBox*>(loaded.Objects()[1].get())->Payload.size(),
              static_cast<std::size_t>(n));
    // This box is found only if the loader moves on to the next record after a chunk that ends
    // exactly at the limit.
    EXPECT_EQ(dynamic_cast<TTestBox*>(loaded.Objects()[2].get())->Payload, "dritter");
}
