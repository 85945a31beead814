// A rich ADIF file on the operator's road through "Logbuchimport": more names than the logbook has
// columns. The names the logbook makes itself (the QSO number, the distance, the note marks, a DXCC
// prefix beside the entity number) give way first, so every field with a place arrives, and the
// report names nothing that was not lost. The program's own export of a logbook that fills every field
// it has writes more names than the column table holds, and comes back whole.
#include "engine/opstring.h"
#include "tests/roads/road_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace {

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

struct TPlaced {
    const char* Tag;
    const char* Value;
    int Field;         // the QSO field it arrives in
    const char* Reads; // as the logbook reads it back
};

// Fields with a place, in the order the file names them; the derived names stand among them.
const TPlaced Placed[] = {
    {"CALL", "W1AW", 2, "W1AW"},
    {"QSO_DATE", "20240310", 1, "10.03.2024"},
    {"TIME_ON", "183059", 44, "18:30:59"},
    {"TIME_OFF", "1840", 37, "18:40"},
    {"MODE", "CW", 16, "CW"},
    {"FREQ", "14.025", 18, "14.02500"},
    {"FREQ_RX", "14.026", 41, "14.02600"},
    {"BAND", "20m", 17, "20 m"},
    {"DXCC", "291", 3, "K"},
    {"GRIDSQUARE", "FN31PR", 6, "FN31PR"},
    {"QSL_RCVD", "Y", 12, "J"},
    {"QSL_SENT", "Y", 13, "J"},
    {"CQZ", "5", 4, "5"},
    {"CONT", "NA", 5, "NA"},
    {"ITUZ", "8", 21, "8"},
    {"NAME", "Hiram", 19, "Hiram"},
    {"QTH", "Newington", 20, "Newington"},
    {"RST_SENT", "599", 30, "599"},
    {"RST_RCVD", "579", 31, "579"},
    {"SAT_NAME", "AO-91", 35, "AO-91"},
    {"QSL_VIA", "BURO", 36, "BURO"},
    {"COMMENT", "tnx", 29, "tnx"},
    {"TX_PWR", "100", 32, "100"},
    {"MY_GRIDSQUARE", "JO62QM", 42, "JO62QM"},
    {"MY_RIG", "FT1000", 34, "FT1000"},
    {"MY_ANTENNA", "Dipol", 33, "Dipol"},
    // The program's own names beside ADIF's for the same fields.
    {"OWN_GRIDSQUARE", "JO62QM", 42, "JO62QM"},
    {"OWN_TRX", "FT1000", 34, "FT1000"},
    {"OWN_ANT", "Dipol", 33, "Dipol"},
    {"NOTES", "log note", 66, "log note"},
    {"SPECIAL", "XMAS", 38, "XMAS"},
    {"LOGNOTIZ", "log note", 66, "log note"},
    {"CALLCOMMENT", "ARRL HQ", 27, "ARRL HQ"},
    {"AGCW", "1234", 25, "1234"},
    {"DIG", "4321", 24, "4321"},
    {"MF", "77", 26, "77"},
    {"EXCALL", "W1XYZ", 23, "W1XYZ"},
    {"LDK", "AB", 69, "AB"},
    {"L1", "l1", 60, "l1"},
    {"L2", "l2", 61, "l2"},
    {"L3", "l3", 62, "l3"},
    {"L4", "l4", 63, "l4"},
    {"L5", "l5", 64, "l5"},
    {"L6", "l6", 65, "l6"},
    {"RST_WKD", "57", 48, "57"},
    {"DOK", "Z99", 7, "Z99"},
    {"WAE", "IT9", 11, "IT9"},
    {"CALLNOTIZ", "call note", 57, "call note"},
    {"BAND_RX", "20m", 40, "20 m"},
    {"EQSL_QSL_RCVD", "", 0, ""}, // no value: takes no column
    {"WKD", "DL0SWL", 45, "DL0SWL"},
    {"STATE", "CT", 8, "CT"},
    {"IOTA", "NA-001", 10, "NA001"},
};

// Names the logbook makes itself, or a prefix its entity number gives.
const std::pair<const char*, const char*> Derived[] = {
    {"Nummer", "17"}, {"DXCC_PREF", "K"}, {"KM", "6123"}, {"CN", "X"}, {"LN", "X"}};

class TAdifColumnsRoadTest : public TRoadTest {};

} // namespace

TEST_F(TAdifColumnsRoadTest, MoreNamesThanColumnsKeepEveryFieldWithAPlace) {
    std::string record;
    size_t at = 0;
    for (const TPlaced& p : Placed) {
        if (*p.Value != 0) record += Tag(p.Tag, p.Value);
        // The derived names early in the file, where they took the places of later ones.
        if (++at == 3)
            for (const auto& [name, value] : Derived)
                record += Tag(name, value);
    }
    WriteFile("reich.adi", "<ADIF_VER:5>3.1.4<EOH>\r\n" + record + "<EOR>\r\n");
    StartProgram();
    AnswerAdifImportStart(Dir.File("reich.adi"));
    Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
    Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
    Responder.AnswerModal(mrOk);     // the reconciliation's question
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
    EXPECT_TRUE(Responder.AllAnswered());
    for (const std::string& text : Responder.Texts())
        EXPECT_EQ(text.find("eingelesen"), std::string::npos) << "a report where nothing was lost:\n" << text;

    std::map<int, std::string> read;
    const auto qsos = ReadBackEach<int>([&](int&) {
        for (const TPlaced& p : Placed)
            if (p.Field != 0) GetQsoField(1, p.Field, 1, read[p.Field]);
    });
    ASSERT_EQ(qsos.size(), 1u);
    for (const TPlaced& p : Placed) {
        if (p.Field == 0) continue;
        EXPECT_EQ(TrimWhite(read[p.Field]), p.Reads) << p.Tag;
    }
}

namespace {

// Every field the export's default list writes and the logbook holds, as the entry stores them.
// The call-list fields and the call note are the station's, kept by the call.
const std::pair<int, const char*> Filled[] = {
    {1, "10.03.2024"}, {44, "18:30:59"}, {2, "W1AW"},      {16, "CW"},        {18, "14.02500"},
    {13, "J"},         {12, "J"},        {19, "Hiram"},    {20, "Newington"}, {7, "Z99"},
    {6, "FN31PR"},     {10, "NA001"},    {3, "K"},         {29, "tnx"},       {36, "BURO"},
    {30, "599"},       {31, "579"},      {37, "18:40:15"}, {38, "XMAS"},      {8, "CT"},
    {9, "Hartford"},   {48, "57"},       {4, "5"},         {21, "8"},         {5, "NA"},
    {11, "IT9"},       {69, "AB"},       {60, "l1"},       {61, "l2"},        {62, "l3"},
    {63, "l4"},        {64, "l5"},       {65, "l6"},       {41, "14.02600"},  {35, "AO-91"},
    {32, "100"},       {33, "Dipol"},    {34, "FT1000"},   {42, "JO62QM"},    {25, "1234"},
    {24, "4321"},      {23, "W1XYZ"},    {26, "77"},       {27, "ARRL HQ"},   {51, "m1"},
    {52, "m2"},        {53, "m3"},       {54, "m4"},       {55, "m5"},        {56, "m6"},
    {66, "log note"},  {45, "DL0SWL"},
};
const char* const CallNote = "call note";

// The tags of the file's first record, each once.
std::vector<std::string> TagsOfFirstRecord(const std::string& adif) {
    std::vector<std::string> tags;
    size_t p = adif.find("<EOH>");
    const size_t end = adif.find("<EOR>", p);
    while (p != std::string::npos && (p = adif.find('<', p + 1)) < end) {
        const size_t colon = adif.find(':', p);
        const size_t close = adif.find('>', p);
        tags.push_back(adif.substr(p + 1, colon - p - 1));
        p = close + std::stoul(adif.substr(colon + 1, close - colon - 1));
    }
    return tags;
}

} // namespace

TEST_F(TAdifColumnsRoadTest, ExportOfALogbookUsingEveryFieldReadsBackWhole) {
    const std::string exportFile = Dir.File("voll.adi");
    std::map<int, std::string> original;
    WithLogbook([&] {
        RememberAdifExport(exportFile);
        ClearQsoRecord(1, 1);
        for (const auto& [field, value] : Filled)
            SetQsoField(1, field, 1, value);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(OpenCallNoteFile());
        CallNoteFile->ClearRecord();
        PutShortStr(CallNoteBuffer->Callsign, 10, PadStr("W1AW", 10));
        std::memcpy(CallNoteBuffer->NoteText, CallNote, std::strlen(CallNote));
        CallNoteBuffer->NoteText[std::strlen(CallNote)] = 26;
        CallNoteFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseCallNoteFile();
        ASSERT_TRUE(FirstQsoByKey(1, 1, 1));
        for (int field = 1; field <= 69; ++field)
            GetQsoField(1, field, 1, original[field]);
    });
    for (const auto& [field, value] : Filled)
        ASSERT_FALSE(TrimWhite(original[field]).empty()) << "not kept in the first logbook: " << field;
    ASSERT_EQ(TrimWhite(original[57]), CallNote);

    StartProgram();
    AnswerExportWindow();
    Click(Main->btnLogbuchExport);
    EXPECT_TRUE(Responder.AllAnswered());
    EndProgram();
    std::ifstream in(exportFile, std::ios::binary);
    const std::string adif(std::istreambuf_iterator<char>(in), {});
    // More tags than the import's column table holds.
    EXPECT_GT(TagsOfFirstRecord(adif).size(), 52u) << adif;

    // The file travels to a station that does not know the call: its call list and call notes are
    // empty, so the new logbook holds only what the file brought.
    Prepare([] {
        ASSERT_TRUE(OpenCallListFile());
        CallListFile->Erase();
        CloseCallListFile();
        ASSERT_TRUE(OpenCallNoteFile());
        CallNoteFile->Erase();
        CloseCallNoteFile();
    });
    StartProgram();
    AnswerAdifImportStart(exportFile);
    // The field assignment, as the file names its fields: "OK".
    Responder.AnswerModal(mrOk, [] {
        QWidget* window = WindowTitled("Importassistent");
        ASSERT_NE(window, nullptr);
        window->show();
        QPushButton* ok = ChildWithText<QPushButton>(window, "OK");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        QApplication::processEvents();
    });
    Responder.AnswerButton("&Ja"); // into a new logbook
    Responder.AnswerModal(mrOk);   // the reconciliation's question
    Responder.AnswerModal(mrOk);   // the choice of the logbook to work in, now that there are two
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
    EXPECT_TRUE(Responder.AllAnswered());
    for (const std::string& text : Responder.Texts())
        EXPECT_EQ(text.find("eingelesen"), std::string::npos) << "a report where nothing was lost:\n" << text;

    int32_t imported = 0;
    EndProgram();
    Prepare([&] {
        ASSERT_TRUE(OpenProjectFile());
        for (ProjectFile->ReadFirst(1); DbShellStatus == 0; ProjectFile->ReadNext(1))
            if (CurrentProject->ProjectNumber != LogbookNumber) imported = CurrentProject->ProjectNumber;
        DbShellStatus = 0;
        CloseProjectFile();
    });
    ASSERT_NE(imported, 0);
    LogbookNumber = imported;
    std::map<int, std::string> read;
    const auto qsos = ReadBackEach<int>([&](int&) {
        for (int field = 1; field <= 69; ++field)
            GetQsoField(1, field, 1, read[field]);
    });
    ASSERT_EQ(qsos.size(), 1u);
    for (int field = 1; field <= 69; ++field)
        EXPECT_EQ(TrimWhite(read[field]), TrimWhite(original[field])) << "field " << field;
}
