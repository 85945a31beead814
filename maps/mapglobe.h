// The small globe of the main window's start page: map view slot 11 on its panel, centred on the own
// locator, physical, with the night side shaded.
#pragma once

class TForm;
class TWinControl;

// Creates the slot on first use, fits it into the panel and draws it.
void MapDrawStartGlobe(TForm& host, TWinControl& panel, bool shadeNight);
void MapFreeStartGlobe();
