/*
 * Computes widths, positions and captions for the entry window from plain numbers and texts,
 * without touching a control. The functions share no state and don't call each other, so each can
 * be used alone and in any order.
 */
#include "entry/entrylayout.h"

#include <algorithm>

int LowerRightWidth(int clientWidth, int splitterPosition, uint8_t layoutVariant) {
    const int half = clientWidth / 2;
    // A splitter at 300 in a client width of 1000 gives 700; one within 100 pixels of either edge
    // is ignored and the width rules below decide.
    if (splitterPosition > 100 && splitterPosition < clientWidth - 100) return clientWidth - splitterPosition;
    int keep = 0;
    if (layoutVariant == 1 && half <= 424) keep = 20;
    if (layoutVariant == 2 && half < 425) keep = 30;
    // Without a usable splitter, 1200 gives 600, 1000 gives 1000 - 566 = 434, and 800 gives 375,
    // or 355 in layout variant 1. The kept pixels only matter in the last case, since they are set
    // only when half the width is below 425.
    if (half > 565) return half;
    if (half >= 425) return clientWidth - keep - 566;
    return clientWidth - keep - 425;
}

TLowerBarCount PlaceLowerBarCount(int barHeight, int lexiconRight, int labelWidth, int countWidth,
                                  int textHeight, int firstButtonLeft) {
    TLowerBarCount p;
    p.LabelLeft = lexiconRight + 20;
    const int inlineCount = p.LabelLeft + labelWidth + 2;
    if (inlineCount + countWidth + 10 < firstButtonLeft - 20) {
        p.LabelTop = (barHeight - textHeight) / 2;
        p.CountLeft = inlineCount;
        p.CountTop = p.LabelTop;
    } else {
        p.Stacked = true;
        p.LabelTop = std::max(0, (barHeight - 2 * textHeight) / 2);
        p.CountTop = p.LabelTop + textHeight;
        // Centres the count under the label; a count wider than the label starts at the label's
        // left edge.
        p.CountLeft = p.LabelLeft + std::max(0, (labelWidth - countWidth) / 2);
    }
    // The label counts too: a label reaching under the buttons shows as a stray colon between them.
    p.Visible = p.CountLeft + countWidth < firstButtonLeft && p.LabelLeft + labelWidth < firstButtonLeft;
    return p;
}

std::string LocalTimeCountryText(int32_t utcOffset, bool ownCountry) {
    if (ownCountry) return "Ortszeit (MEZ) : ";
    if (utcOffset > 0) return "Ortszeit: UTC+" + std::to_string(utcOffset) + " =";
    // No sign is added here, because the number brings its own minus: -5 gives "UTC-5".
    if (utcOffset < 0) return "Ortszeit: UTC" + std::to_string(utcOffset) + " =";
    return "Ortszeit: UTC =";
}

int32_t SpecialFlagNumber(const std::string& call) {
    // In this order: "/MM" also holds "/M".
    if (call.find("/P") != std::string::npos) return 10000;
    if (call.find("/MM") != std::string::npos) return 10002;
    if (call.find("/M") != std::string::npos) return 10000;
    if (call.find("/AM") != std::string::npos) return 10001;
    return 0;
}

int LowerListColumnWidth(const std::string& header, int column, int storedWidth, int charWidth) {
    if (storedWidth == 0) return 0; // the list sizes such a column by its title itself
    size_t start = 0;
    // Skips column - 1 separators; a header with too few titles ends with npos, and the stored
    // width is then returned as it is.
    for (int k = 1; k < column && start != std::string::npos; ++k) {
        start = header.find(';', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start >= header.size()) return storedWidth;
    size_t end = header.find(';', start);
    if (end == std::string::npos) end = header.size();
    // The title's own characters: the blanks the list pads titles with are the stored width's business.
    while (end > start && header[end - 1] == ' ')
        --end;
    const int length = static_cast<int>(end - start);
    // One character of room is added: a title of 4 characters at 7 pixels each needs 35, so a
    // stored 30 becomes 35 and a stored 60 stays.
    return std::max(storedWidth, (length + 1) * charWidth);
}
