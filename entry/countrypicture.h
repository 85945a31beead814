// The entry window's country information of the worked station (its local time offset and country
// key, read from "QVLI") and the QSL picture button shown when a scan of the call exists.
#pragma once

#include "refdata/countryinfo.h"

class TLogEingabeZX;

// What the country information gives for the current prefix record; sets the window's local time
// offset and country key (100 and empty without a record or without a call).
TEntryCountryInfo FillCountryInfoLabels(TLogEingabeZX& window);
// Puts the country information into the labels of the small country-information panel.
void ShowCountryInfoLabels(TLogEingabeZX& window, const TEntryCountryInfo& info);
// Shows btnQSLFoto when "QV3QSL" or "FNQSL" holds a picture of the call; binds its click.
void UpdateQslPictureButton(TLogEingabeZX& window);
// Shows the call's first picture: the own file first, the atlas file when its use is on.
void btnQSLFotoClick(TLogEingabeZX& window);
// Installs the two side-panel hooks of the entry window.
void InstallEntryCountryPicture();
