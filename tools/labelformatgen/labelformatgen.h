// The standard label sheets (QVL1001) and QSL card formats (QVL1002) supplied with the system.
//
// The sheets are common self-adhesive label sheets by their published product numbers and
// measures, grouped by brand; the cards are the usual QSL card and postcard sizes. Measures are kept
// here in millimetres as the makers publish them and stored in centimetres, as the records hold them.
#pragma once

#include "labels/labelrec.h"

#include <string>
#include <vector>

// One supplied label sheet. Columns and rows as a person counts them (the record calls the column
// count AnzZeile and the row count AnzSpalte).
struct TStandardSheet {
    const char* Brand;
    const char* Name;
    double WidthMm, HeightMm;
    int Columns, Rows;
    double LeftMm, TopMm;
    double HorizPitchMm, VertPitchMm; // edge to edge of neighbouring labels
    int Paper;                        // FormatBlatt: 0 US Letter, 2 A4
};

struct TStandardCard {
    const char* Brand;
    const char* Name;
    double WidthMm, HeightMm;
};

const std::vector<TStandardSheet>& StandardSheets();
const std::vector<TStandardCard>& StandardCards();

// The stored records (zeroed, measures in centimetres; a single column or row gets the label size as
// its pitch, as the sheet editor keeps it).
TLabelSheetRec SheetRecord(const TStandardSheet& sheet);
TCardFormatRec CardRecord(const TStandardCard& card);

// Replaces QVL1001 and QVL1002 in DataDirectory through the catalogue (the database engine must be
// running and the files must not be open). Brands longer than 10 characters or beginning "Eigene",
// names longer than their editor's field (sheets 15, cards 20 characters) and duplicate keys are
// refused, so that no entry is cut or lost unseen.
bool WriteStandardFormats(const std::vector<TStandardSheet>& sheets, const std::vector<TStandardCard>& cards,
                          std::string& error);

// The whole run in a data folder; starts the database engine around it unless it runs already.
bool GenerateLabelFormats(const std::string& folder, std::string& error);
