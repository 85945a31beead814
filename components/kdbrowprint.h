// The list print: prints the records of a list panel as a table with the panel's column titles and
// widths, one line per record built by the panel's own row builder, optionally limited to a range
// ("von"/"bis") of one field of the record. List windows open it modally from their print commands.
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/printers.h"
#include "platform/vcl/stdctrls2.h"

#include <cstdint>
#include <string>

// The range block the calling window fills.
struct TListPrintRange {
    std::string ListName; // at most 8, not used by the print
    std::string FromText; // at most 40; for kind 3 a date
    std::string ToText;
    int32_t FromNumber = 0, ToNumber = 0; // kind 2, 0 = open
    int32_t FromDay = 0, ToDay = 0;       // kind 3, 0 or less = open
    uint8_t Flag1 = 0;
    // The range field inside the file's record buffer: a length-prefixed string (kind 1) or a signed
    // 32-bit value (kinds 2 and 3); nullptr prints the whole list.
    const void* ValuePtr = nullptr;
    uint8_t PadLength = 0; // kind 1: the start key is padded or cut to it
    std::string Caption;   // the field's name, at most 60
    bool StopBeyondTo = false;
    bool SeekStart = false;
    uint8_t Kind = 1; // 1 text, 2 number, 3 date
    uint8_t Flag2 = 0;
    std::string EndPrefix;   // stop at the first key that sorts above it
    std::string StartPrefix; // keys below it are not printed; it also begins the start key
};

class TListendruck : public TForm {
public:
    // Kinds other than 1..3 leave the window without its controls set up; it prints nothing.
    TListendruck(TForm* owner, const std::string& listTitle, TkdBrow& brow, const TListPrintRange& range);

    TButton btnende{this};
    TButton btndruck{this};
    TLabel lmeldung{this};
    TGroupBox lDruckbereich{this};
    TLabel lvon{&lDruckbereich};
    TLabel lbis{&lDruckbereich};
    TLabel lalle{&lDruckbereich};
    TkdEdit eVon{&lDruckbereich};
    TkdEdit eBis{&lDruckbereich};
    TCheckBox eSenkrecht{this};
    TCheckBox eKleinschrift{this};
    TPrintDialog PrintDialog;

    void btnendeClick(TObject* Sender);
    void btndruckClick(TObject* Sender);
    void eVonExit(TObject* Sender);

    TListPrintRange Range;
    std::string ListTitle;
    bool Stopped = false;
    bool IsPrinting = false;

private:
    void PrintPageHeader(TCanvas& canvas, bool firstPage);
    void PrintCells(TCanvas& canvas, int gridRow);
    void PrintVerticalLines(TCanvas& canvas);
    void ShowProgress(const std::string& text, TColor colour);

    TkdBrow& FBrow;
    bool FBuilt = false;
    int FLeft = 0, FTop = 0, FRight = 0, FLineHeight = 0, FLine = 0;
    int FWidths[52] = {};
    std::string FRangeLine;
};
