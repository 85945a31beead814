// The parts the data windows share: the caption band at the top, with its bold title and the
// line under it, and the borderless panels below it.
#pragma once

#include "platform/vcl/controls.h"

#include <string>

// A borderless panel across the window at the given top.
void SetUpPlainPanel(TPanel& panel, const std::string& name, int top, int width, int height);

// The caption area "panelCaptions" across the window's top, which the classic layout hides; it
// holds the caption band.
void SetUpCaptionArea(TPanel& captions, int width);

// The caption band "panelCaption1", 52 pixels high, with "lCaption1" and "lCaption2".
void SetUpCaptionBand(TPanel& band, TLabel& title, TLabel& subtitle, int width, const std::string& titleText,
                      int subtitleWidth, const std::string& subtitleText);
