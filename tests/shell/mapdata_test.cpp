/*
 * Checks the map data a main window loads at its start. Tests write small database or text files
 * first, then construct the window and inspect its MapData and MapLoadReport. Outlines are
 * converted into byte streams and cached in the qvtemp files, so one test starts several windows
 * in turn over the same folder. The place reader is also called directly, with its own table.
 */
#include "shell/hauptwin.h"
#include "shell/mapdata.h"
#include "tests/shell/shell_fixture.h"

#include <cstring>
#include <memory>

namespace {

class TMapDataTest : public TShellTest {
protected:
    // An outline record: number (key), n points, box, marker bytes.
    static void AddOutline(TDbFile* file, uint8_t* buffer, int32_t number, int32_t points) {
        // Cleared first, because the fields not set below, such as bytes 13-16, would otherwise
        // keep values of the previous record.
        file->ClearRecord();
        std::memcpy(buffer + 4, &points, 4);
        std::memcpy(buffer + 8, &number, 4);
        buffer[12] = 0x5A;
        const float box[4] = {1.5f, 2.5f, 3.5f, 4.5f};
        std::memcpy(buffer + 17, box, 16);
        // The bound keeps the writes inside the buffer: (64049 - 49) / 8 = 8000 points fit. With
        // 9000 the header still claims 9000, which makes the record a damaged one.
        for (int j = 0; j < points && 49 + 8 * j + 8 <= 64049; ++j) {
            // Makes each point recognisable: record 1 gets (100, 0), (101, -1), (102, -2).
            const int32_t xy[2] = {number * 100 + j, -j};
            std::memcpy(buffer + 49 + 8 * j, xy, 8);
        }
        // Three points need 49 + 24 = 73 bytes and are raised to 256; 9000 points are cut to
        // 64049, which still fits the 16-bit length.
        file->SetVarRecLength(static_cast<uint16_t>(std::clamp(49 + 8 * std::max(points, 0), 256, 64049)));
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Fills the sources of streams 0, 1 and 2 in this order. The differing numbers and point
    // counts let a check tell them apart.
    void FillOutlineFiles() {
        Prepare([&] {
            ASSERT_TRUE(OpenMapPpFile());
            AddOutline(MapPpFile, MapPpBuffer, 1, 3);
            AddOutline(MapPpFile, MapPpBuffer, 2, 2);
            CloseMapPpFile();
            ASSERT_TRUE(OpenMapPFile());
            AddOutline(MapPFile, MapPBuffer, 7, 1);
            CloseMapPFile();
            ASSERT_TRUE(OpenMapPdFile());
            AddOutline(MapPdFile, MapPdBuffer, 9, 4);
            CloseMapPdFile();
        });
    }
};

// Starts the window three times: without cache files, with all six, and with one missing. Each
// window is destroyed before the next one starts.
TEST_F(TMapDataTest, OutlinesAreConvertedOnceAndThenComeFromTheCache) {
    FillOutlineFiles();
    std::vector<uint8_t> firstQvp;
    {
        TqvHauptWin window;
        EXPECT_TRUE(window.MapLoadReport.LoadingWindowShown);
        EXPECT_EQ(window.MapLoadReport.Converted, (std::array<bool, 3>{true, true, true}));
        const TMapStreamPair& qvpp = window.MapData.Streams[0];
        // The streams have a fixed size, whatever number of outlines they hold.
        ASSERT_EQ(qvpp.Data.size(), 8500000u);
        ASSERT_EQ(qvpp.Index.size(), 750000u);
        // Data entry: bytes 8-11, the box in the order 25, 17, 29, 21, n, points, byte 12.
        int32_t number = 0, n = 0, firstX = 0;
        float box[4] = {};
        std::memcpy(&number, qvpp.Data.data(), 4);
        std::memcpy(box, qvpp.Data.data() + 4, 16);
        std::memcpy(&n, qvpp.Data.data() + 20, 4);
        std::memcpy(&firstX, qvpp.Data.data() + 24, 4);
        EXPECT_EQ(number, 1);
        // The source box is 1.5, 2.5, 3.5, 4.5 at bytes 17, 21, 25, 29, so the order 25, 17 puts
        // 3.5 before 1.5.
        EXPECT_EQ(box[0], 3.5f);
        EXPECT_EQ(box[1], 1.5f);
        EXPECT_EQ(n, 3);
        EXPECT_EQ(firstX, 100);
        // The entry's head takes 4 + 16 + 4 = 24 bytes and its three points another 24, so the
        // marker byte is at 48.
        EXPECT_EQ(qvpp.Data[24 + 24], 0x5A);
        // The second record's index entry points behind the first data entry.
        uint32_t position = 0;
        // Index entries are 20 bytes long with the data position in their last four, so the second
        // one is read at 36.
        std::memcpy(&position, qvpp.Index.data() + 20 + 16, 4);
        EXPECT_EQ(position, 24u + 24u + 1u);
        // QVP carries bytes 13-16 as well.
        EXPECT_EQ(window.MapData.Streams[1].Data[4 + 4 + 16], 1); // n after the extra value and the box
        // Copied, because the window and its streams end with this scope.
        firstQvp = window.MapData.Streams[1].Data;
    }
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(Exists("qvtemp" + std::to_string(i) + ".dat")) << i;

    {
        TqvHauptWin window;
        EXPECT_FALSE(window.MapLoadReport.LoadingWindowShown);
        EXPECT_EQ(window.MapData.Streams[1].Data, firstQvp);
    }

    // Files 3 and 4 belong to stream 1. Losing either half of a pair converts that pair again,
    // while the other two still come from the cache.
    ASSERT_EQ(std::remove(Dir.File("qvtemp4.dat").c_str()), 0);
    {
        TqvHauptWin window;
        EXPECT_TRUE(window.MapLoadReport.LoadingWindowShown);
        EXPECT_EQ(window.MapLoadReport.Converted, (std::array<bool, 3>{false, true, false}));
        EXPECT_EQ(window.MapData.Streams[1].Data, firstQvp);
    }
    EXPECT_TRUE(Exists("qvtemp4.dat"));
}

// One bad record in the second source empties all three streams, not just its own, and leaves no
// qvtemp3.dat for a later start to read. The start itself still succeeds.
TEST_F(TMapDataTest, DamagedOutlineFileLeavesTheMapsEmptyAndTheProgramStarts) {
    Prepare([&] {
        ASSERT_TRUE(OpenMapPFile());
        AddOutline(MapPFile, MapPBuffer, 7, 1);
        AddOutline(MapPFile, MapPBuffer, 8, 9000); // more points than a record can hold
        CloseMapPFile();
    });
    TqvHauptWin window;
    EXPECT_TRUE(window.StartSucceeded);
    EXPECT_TRUE(window.MapLoadReport.Aborted);
    for (const TMapStreamPair& pair : window.MapData.Streams)
        EXPECT_TRUE(pair.Data.empty());
    EXPECT_FALSE(Exists("qvtemp3.dat"));
}

TEST_F(TMapDataTest, PlaceTextFilesSkipCommentsAndEndAtAnEmptyLine) {
    // Mixes decimal comma and point on purpose; both must be read. Hamburg follows the empty line
    // and must not appear.
    WriteFile("ORTE.TXT", "#Name;Laenge;Breite\r\nBerlin;13,4;52.5;3;7;8\r\nPotsdam;13.06;52,4;1;0;0\r\n\r\n"
                          "Hamburg;10;53.5;2;0;0\r\n");
    std::vector<TPlaceEntry> table(20);
    // Fills from index 5 up to at most 19 and returns the last index used: two places give 6.
    EXPECT_EQ(ReadPlaceTextFile(Dir.File("ORTE.TXT"), table, 5, 19, 129), 6);
    EXPECT_EQ(GetShortStr(table[5].Name, 50), "Berlin");
    EXPECT_EQ(int32_t{table[5].Number}, 5);
    EXPECT_EQ(int32_t{table[5].Kind}, 129);
    EXPECT_FLOAT_EQ(float{table[5].Coord1}, 13.4f);
    EXPECT_FLOAT_EQ(float{table[5].Coord2}, 52.5f);
    EXPECT_FLOAT_EQ(float{table[5].Size}, 3.0f);
    EXPECT_EQ(int32_t{table[5].Value1}, 7);
    EXPECT_EQ(GetShortStr(table[6].Name, 50), "Potsdam");
    EXPECT_EQ(GetShortStr(table[7].Name, 50), "");
    // The last number ends the reading.
    EXPECT_EQ(ReadPlaceTextFile(Dir.File("ORTE.TXT"), table, 10, 10, 129), 10);
    // A missing file returns the index before the first one, 10 - 1 = 9, the same as nothing read.
    EXPECT_EQ(ReadPlaceTextFile(Dir.File("FEHLT.TXT"), table, 10, 19, 129), 9);
}

// The supplied lists are read on a fresh install (the sibling-data option off) behind the places of
// the own files; the size (population in millions) gives the rank of a DL place and the zoom a world
// place is shown from, and a line without a size keeps the list's constant.
TEST_F(TMapDataTest, SuppliedPlaceListsAreReadWithRanksFromTheirSizes) {
    // Berlin appears in both lists with the same size but gets 12 here and 1 in the DL list, as
    // the two lists derive their value differently.
    WriteFile("ORTE.TXT", "# world\nTokyo;139.69;35.69;8.34;4;-6\nBerlin;13.41;52.52;3.43;4;-6\n"
                          "Kleinstadt;10;50;0.02;4;-6\nOhne;11;51;0;0;0\n");
    WriteFile("DLORTE.TXT", "# DL\nBerlin;13.41;52.52;3.43;4;-6\nFlensburg;9.43;54.78;0.09;4;-6\n"
                            "Dorf;10;50;0.002;4;-6\nOhne;11;51;0;0;0\n");
    // Has to be set before the window is built, since the lists are read during its start.
    UseFennickOption = false;
    TqvHauptWin window;
    struct TCase {
        bool Dl;
        int Number;
        const char* Name;
        int32_t Value; // rank or shown-from zoom label value
    };
    const TCase cases[] = {
        {false, 1, "Tokyo", 8},     {false, 2, "Berlin", 12}, {false, 3, "Kleinstadt", 130},
        {false, 4, "Ohne", 129},    {true, 1, "Berlin", 1},   {true, 2, "Flensburg", 3},
        {true, 3, "Dorf", 16},      {true, 4, "Ohne", 8},
    };
    for (const TCase& c : cases) {
        // Without places from own files, the supplied ones start at index 1 in line order; the
        // comment line takes no index.
        const TPlaceEntry& e = (c.Dl ? window.MapData.DlPlaces : window.MapData.WorldPlaces)[c.Number];
        EXPECT_EQ(GetShortStr(e.Name, 50), c.Name) << c.Dl << " " << c.Number;
        EXPECT_EQ(int32_t{e.Kind}, c.Value) << c.Name;
    }
    EXPECT_EQ(GetShortStr(window.MapData.WorldPlaces[5].Name, 50), "");
}

// Lighthouses by their number with a label of four texts; records marked "-" are removed as met.
TEST_F(TMapDataTest, LighthousesAndTheirRemovedRecords) {
    struct TLight {
        const char* Mark;
        const char* Name;
    };
    std::vector<int32_t> numbers;
    Prepare([&] {
        ASSERT_TRUE(OpenLighthouseFile());
        for (const TLight& l : {TLight{"LH1", "Roter Sand"}, TLight{"-", "weg"}, TLight{"LH3", "Kap"}}) {
            LighthouseFile->ClearRecord();
            uint8_t* r = LighthouseBuffer;
            PutShortStr(r + 12, 6, l.Mark);
            PutShortStr(r + 19, 10, "DL");
            PutShortStr(r + 30, 50, l.Name);
            PutShortStr(r + 81, 6, "JO43");
            const int32_t x = 53, y = 8;
            std::memcpy(r + 88, &x, 4);
            std::memcpy(r + 92, &y, 4);
            LighthouseFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            // The test never writes the number itself. It is read from the buffer after the add,
            // so that the checks below need not assume which numbers the database gave.
            int32_t number = 0;
            std::memcpy(&number, r + 4, 4);
            numbers.push_back(number);
        }
        CloseLighthouseFile();
    });
    ASSERT_EQ(numbers.size(), 3u);
    TqvHauptWin window;
    const std::vector<TLighthouseEntry>& lights = window.MapData.Lighthouses;
    // Indexed directly by lighthouse number, so the table covers 0 to 1500.
    ASSERT_EQ(lights.size(), 1501u);
    const TLighthouseEntry& first = lights[static_cast<size_t>(numbers[0])];
    EXPECT_EQ(GetShortStr(first.Label, 80), "LH1 Roter Sand DL JO43");
    EXPECT_EQ(int32_t{first.Number}, numbers[0]);
    EXPECT_EQ(int32_t{first.Value1}, 53);
    EXPECT_EQ(int32_t{first.Value2}, 8);
    // The removed record leaves a gap at its number; the third lighthouse does not move up.
    EXPECT_EQ(GetShortStr(lights[static_cast<size_t>(numbers[1])].Label, 80), "");
    EXPECT_EQ(GetShortStr(lights[static_cast<size_t>(numbers[2])].Label, 80), "LH3 Kap DL JO43");
    // Reopened to show that the start deleted the marked record from the file too: two of three
    // keys remain.
    ASSERT_TRUE(OpenLighthouseFile());
    EXPECT_EQ(LighthouseFile->KeyCount(1), 2);
    CloseLighthouseFile();
}

TEST_F(TMapDataTest, SmallOutlinesHoldAtMost250Points) {
    Prepare([&] {
        ASSERT_TRUE(OpenMapPiFile());
        AddOutline(MapPiFile, MapPiBuffer, 1, 600);
        CloseMapPiFile();
        ASSERT_TRUE(OpenMapPcFile());
        AddOutline(MapPcFile, MapPcBuffer, 1, 700);
        CloseMapPcFile();
    });
    TqvHauptWin window;
    const std::vector<int32_t>& small = window.MapData.SmallOutlines;
    // There are 88 entries of 505 values: the point count, four more values, then 250 pairs, as 5
    // + 2 * 250 = 505.
    ASSERT_EQ(small.size(), 88u * 505u);
    EXPECT_EQ(small[0], 250);
    // The x value of the last point kept, number 249 counted from 0: 1 * 100 + 249.
    EXPECT_EQ(small[5 + 2 * 249], 100 + 249);
    EXPECT_EQ(small[505], 0); // the next entry stays empty
    int32_t points = 0;
    std::memcpy(&points, window.MapData.Outlines.data() + 4, 4);
    // The larger outlines have their own limit: 700 points are cut to 500.
    EXPECT_EQ(points, 500);
}

} // namespace
