#include "datawin/windowparts.h"

void SetUpPlainPanel(TPanel& panel, const std::string& name, int top, int width, int height) {
    panel.SetName(name);
    panel.SetBounds(0, top, width, height);
    panel.SetBevelOuter(bvNone);
}

void SetUpCaptionArea(TPanel& captions, int width) {
    SetUpPlainPanel(captions, "panelCaptions", 0, width, 52);
}

void SetUpCaptionBand(TPanel& band, TLabel& title, TLabel& subtitle, int width, const std::string& titleText,
                      int subtitleWidth, const std::string& subtitleText) {
    SetUpPlainPanel(band, "panelCaption1", 0, width, 52);
    title.SetName("lCaption1");
    title.SetBounds(12, 6, 300, 22);
    title.SetCaption(titleText);
    title.Font().SetSize(12);
    title.Font().SetStyle(fsBold);
    subtitle.SetName("lCaption2");
    subtitle.SetBounds(12, 30, subtitleWidth, 18);
    subtitle.SetCaption(subtitleText);
}
