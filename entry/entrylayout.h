// Rules of the entry window's layout that need no control: the width of the lower right panel, the
// places in the lower list's button bar, the local-time line of the compact layout and the flag of
// a call whose entity has none.
#pragma once

#include <cstdint>
#include <string>

// Width of the lower right area for a client width: the splitter position when it leaves 100 pixels
// on both sides, otherwise half the width on wide windows and a fixed share below (the compact and
// reduced layouts keep a little more room for the list).
int LowerRightWidth(int clientWidth, int splitterPosition, uint8_t layoutVariant);

// Where the count label and the count of the lower list's bar go. Lefts are in the bar.
struct TLowerBarCount {
    bool Visible = false; // label and count fit left of the first button
    bool Stacked = false; // the count under the label
    int LabelLeft = 0, LabelTop = 0;
    int CountLeft = 0, CountTop = 0;
};
// firstButtonLeft: the left of "Neu" (or of the leftmost big button shown).
TLowerBarCount PlaceLowerBarCount(int barHeight, int lexiconRight, int labelWidth, int countWidth,
                                  int textHeight, int firstButtonLeft);

// The country line of the compact layout's local time: "Ortszeit: UTC+2 =" and the like, or
// "Ortszeit (MEZ) : " for the own country.
std::string LocalTimeCountryText(int32_t utcOffset, bool ownCountry);

// The flag picture of a call whose entity has no flag record: portable, maritime, mobile and
// aeronautical mobile have pictures of their own; 0 when the call is none of these.
int32_t SpecialFlagNumber(const std::string& call);

// Width of column `column` (1-based) of the lower list: the stored width, but never less than its
// title (without the list's padding) needs in the list's font, so that neither the title nor a value
// of the title's length is cut. header: the titles separated by ";".
int LowerListColumnWidth(const std::string& header, int column, int storedWidth, int charWidth);
