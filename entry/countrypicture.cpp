/*
 * Fills the entry window's country labels and shows or hides its QSL picture button, both driven
 * by the call in the entry field. The window reaches the two routines through its static hooks,
 * which have to be installed first. Country results go both to the labels and into the window's
 * State, while pictures are looked up in image files.
 */
#include "entry/countrypicture.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "entry/typingaids.h"
#include "refdata/qslimages.h"
#include "refdata/qslscans.h"
#include "platform/vcl/qtext.h"

#include <QWidget>

namespace {

std::string CallOf(TLogEingabeZX& w) {
    return TrimBlanks(WithoutSlashedZeros(w.ecall.Text()));
}

} // namespace

void ShowCountryInfoLabels(TLogEingabeZX& w, const TEntryCountryInfo& info) {
    w.llandinfo1.SetCaption(info.Country);
    w.llandinfo6.SetCaption(info.Population);
    w.llandinfo7.SetCaption(info.Operators);
    w.llandinfo8.SetCaption(info.Languages);
    w.llandinfo9.SetCaption(info.Portal);
    for (TLabel* label : {&w.llandinfo1, &w.llandinfo8, &w.llandinfo9})
        label->Handle()->setToolTip(ToQt(label->Caption()));
    w.btnLELandinfo2.SetEnabled(info.HasRecord);
    w.llandinfo10.SetCaption(info.LocalCaption);
    w.llandinfo11.SetCaption("");
    // The local time itself follows the window's clock.
    if (info.LocalOffset < 100) w.UTCTimerTimer(&w.UTCTimer);
}

TEntryCountryInfo FillCountryInfoLabels(TLogEingabeZX& w) {
    TEntryCountryInfo info;
    // Reset first, so that the early return for an empty call leaves nothing of the previous
    // station in State or on the labels.
    w.State.DxLocalTimeOffset = 100;
    w.State.DxCountryKey.clear();
    ShowCountryInfoLabels(w, info);
    if (CallOf(w).empty() || PrefixBuffer == nullptr) return info;
    TCountryInfoRecord record{};
    const bool found = ReadCountryInfo(PrefixBuffer->EntityNumber, record);
    info = EntryCountryInfoFor(*PrefixBuffer, found ? &record : nullptr, OwnDxccPrefix, UtcOffsetHours);
    // State is set before the labels are shown, because ShowCountryInfoLabels runs the clock
    // handler at once when the offset is below 100.
    w.State.DxLocalTimeOffset = info.LocalOffset;
    w.State.DxCountryKey = info.CountryKey;
    ShowCountryInfoLabels(w, info);
    return info;
}

void UpdateQslPictureButton(TLogEingabeZX& w) {
    TLogEingabeZX* window = &w;
    // The handler reads the call again on each click, so it doesn't depend on the call known here.
    w.btnQSLFoto.OnClick = [window](TObject*) { btnQSLFotoClick(*window); };
    const std::string call = CallOf(w);
    w.btnQSLFoto.SetVisible(!call.empty() && QslPictureOfCallExists(call));
}

void btnQSLFotoClick(TLogEingabeZX& w) {
    const std::string call = CallOf(w);
    if (call.empty()) return;
    if (OpenQslImageFile()) {
        const bool found = FindQslPictureOfCall(QslImageFile, call);
        if (found) ShowQslPicture(QslImageFile, false, false);
        // The file is closed before the early return, whether or not a picture was found.
        CloseQslImageFile();
        if (found) return;
    }
    if (UseFennickOption && OpenFnQslImageFile()) {
        if (FindQslPictureOfCall(FnQslImageFile, call)) ShowQslPicture(FnQslImageFile, false, true);
        CloseFnQslImageFile();
    }
}

void InstallEntryCountryPicture() {
    TLogEingabeZX::CountryInfoHook = [](TLogEingabeZX& w) { FillCountryInfoLabels(w); };
    TLogEingabeZX::QslPictureButtonHook = &UpdateQslPictureButton;
}
