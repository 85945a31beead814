/*
 * Looks up the country record of a DXCC entity in a database file and turns it, together with a
 * prefix record, into display texts. The work runs in two stages: ReadCountryInfo fetches the
 * record, then CountryInfoTextsFor builds the label texts of the modal window and
 * EntryCountryInfoFor the values of the entry. Both builders accept a null record and then give
 * what the prefix record alone supplies. The window reads the shared PrefixBuffer once, while it
 * is constructed, so that buffer must hold the wanted prefix before ShowCountryInfo is called.
 */
#include "refdata/countryinfo.h"

#include "components/globrout.h"
#include "core/responder.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

#include <cstring>

const char* const GermanQslPortal = "https://www.dxhf.darc.de/";

namespace {

// The limit passed in is one less than the size of the record's array, for example 62 for
// Capital[63].
std::string Str(const uint8_t* field, int max) {
    return GetShortStr(field, max);
}

std::string Cut(const std::string& text, size_t max) {
    return text.substr(0, std::min(text.size(), max));
}

std::string Signed(int32_t value) {
    return std::to_string(value);
}

} // namespace

bool ReadCountryInfo(int32_t entityNumber, TCountryInfoRecord& out) {
    if (entityNumber == 0) return false;
    // Remembers whether this call opens the file, so that a file somebody else already had open
    // stays open afterwards.
    const bool opened = CountryInfoFile == nullptr;
    if (opened && !OpenCountryInfoFile()) return false;
    CountryInfoFile->ReadFind(1, LongToKey5(entityNumber));
    // The status is saved and the buffer copied before the file is closed. When nothing is found,
    // out keeps its former content.
    const bool found = DbShellStatus == 0;
    if (found) std::memcpy(&out, CountryInfoBuffer, sizeof(out));
    if (opened) CloseCountryInfoFile();
    return found;
}

std::string CountryUtcText(int32_t offset) {
    if (offset > 0) return "Ortszeit=UTC+" + Signed(offset);
    // No sign is added here because the number brings its own minus: -5 gives "UTC-5". The
    // positive case has to add the plus itself.
    if (offset < 0) return "Ortszeit=UTC" + Signed(offset);
    return "Ortszeit=UTC";
}

std::string EntryLocalTimeCaption(int32_t offset, bool ownCountry) {
    if (ownCountry) return "Ortszeit (MEZ) : ";
    if (offset > 0) return "Ortszeit: UTC+" + Signed(offset) + " =";
    if (offset < 0) return "Ortszeit: UTC" + Signed(offset) + " =";
    return "Ortszeit: UTC =";
}

std::string CountWithThousandsDot(const std::string& count) {
    std::string text = TrimWhite(count);
    // Counts of up to three digits stay as they are. "4500" has four characters, so the dot goes
    // in at index 1 and gives "4.500".
    if (text.size() > 3) text.insert(text.size() - 3, ".");
    return text;
}

TCountryInfoTexts CountryInfoTextsFor(const TPrefixRecord& prefix, const TCountryInfoRecord* info) {
    TCountryInfoTexts t;
    const std::string dxcc = Str(prefix.DxccPrefix, 6);
    const std::string country = OemToAnsiUmlauts(Str(prefix.CountryName, 30));
    t.WAZ = "CQ: " + Str(prefix.CqZone, 2);
    t.ITU = "ITU: " + Str(prefix.ItuZone, 2);
    t.Continent = "Kont.: " + Str(prefix.Continent, 2);
    t.Land = country + "   ( " + dxcc + " )";
    t.Hauptstadt = "Hauptstadt: ";
    t.Einwohner = "Einwohner: ";
    t.Sprachen = "Sprache: ";
    t.Klubstn = "Klubstn: ";
    t.Einzelstn = "Einzelstn: ";
    t.OPs = "OPs: ";
    t.Klub = "Klub: ";
    // Without a record the texts end here: the zones and the country are filled, while lines such
    // as the capital show their bare label.
    if (info == nullptr) return t;
    const std::string addition = Str(info->Addition, 30);
    if (!addition.empty()) t.Land = country + " (" + dxcc + ") [" + addition + "]";
    t.Hauptstadt += Cut(Str(info->Capital, 62), 50);
    t.Einwohner += Cut(Str(info->Population, 12), 12);
    t.Sprachen += Cut(Str(info->Languages, 61), 50);
    const std::string replacement = Cut(Str(info->ReplacementName, 68), 50);
    // Runs after the addition was handled, so a replacement name wins and the bracketed addition
    // is dropped from the line.
    if (!replacement.empty()) t.Land = replacement + "   ( " + dxcc + " )";
    t.Web = Str(info->Web, 150);
    t.UTC = CountryUtcText(info->UtcOffset);
    t.Klubstn += Str(info->ClubStations, 10);
    const std::string single = Str(info->SingleStations, 10), ops = Str(info->Operators, 10),
                      date = Str(info->FiguresDate, 10);
    // An empty figure removes the whole text including its label. The club and club station lines
    // differ: they keep their label.
    t.Einzelstn = single.empty() ? "" : "Einzelstn: " + single;
    t.OPs = ops.empty() ? "" : "OPs: " + ops;
    t.Jahr = date.empty() ? "" : "(Stand: " + date + ")";
    t.Klub += Str(info->Club, 150);
    t.KlubWeb = Str(info->ClubWeb, 150);
    const std::string note = Str(info->Note, 255);
    if (dxcc != "CE9" && !note.empty()) t.Zusatz = "Infos: " + note;
    return t;
}

TEntryCountryInfo EntryCountryInfoFor(const TPrefixRecord& prefix, const TCountryInfoRecord* info,
                                      const std::string& ownDxccPrefix, int32_t utcOffsetHours) {
    TEntryCountryInfo e;
    e.Country = OemToAnsiUmlauts(Str(prefix.CountryName, 30));
    // The early return leaves HasRecord false and LocalOffset at its default of 100.
    if (prefix.EntityNumber == 0 || info == nullptr) return e;
    e.HasRecord = true;
    const std::string own = Str(info->ReplacementName, 68);
    if (!own.empty()) e.Country = own;
    e.Population = Str(info->Population, 12);
    e.Operators = CountWithThousandsDot(Str(info->Operators, 10));
    e.Languages = Str(info->Languages, 61);
    const std::string dxcc = Str(prefix.DxccPrefix, 6);
    if (dxcc == "DL")
        e.Portal = GermanQslPortal;
    else {
        // The club's address comes first; the country's general address is the fallback when there
        // is none.
        e.Portal = Str(info->ClubWeb, 150);
        if (e.Portal.empty()) e.Portal = Str(info->Web, 150);
    }
    e.LocalOffset = info->UtcOffset;
    e.CountryKey = dxcc;
    // The test for an empty prefix keeps two empty strings from counting as the own country.
    const bool ownCountry = !dxcc.empty() && dxcc == ownDxccPrefix;
    // The parameter has the opposite sign of the record's offset: -1 passed in becomes +1 here.
    if (ownCountry) e.LocalOffset = -utcOffsetHours;
    // An offset of 100 stands for unknown and leaves the caption empty; real offsets lie well
    // below it.
    if (e.LocalOffset < 100) e.LocalCaption = EntryLocalTimeCaption(e.LocalOffset, ownCountry);
    return e;
}

Tlaenderinfo::Tlaenderinfo() {
    SetName("laenderinfo");
    SetCaption("Landinfo");
    SetPosition(poScreenCenter);
    SetClientSize(520, 374);
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    liLand.SetBounds(12, 10, 496, 22);
    liLand.Font().SetSize(12);
    liLand.Font().SetStyle(fsBold);
    // y runs down the window, so a changed step moves everything below it. It goes from 42 over
    // 68, 156, 186, 208, 230 and 252 to 280, which puts the button at 310 to 335 within the height
    // of 374.
    int y = 42;
    liWAZ.SetBounds(12, y, 120, 18);
    liITU.SetBounds(140, y, 120, 18);
    liContinent.SetBounds(268, y, 120, 18);
    y += 26;
    for (TLabel* l : {&liHauptstadt, &liEinwohner, &liSprachen, &liUTC}) {
        l->SetBounds(12, y, 496, 18);
        y += 22;
    }
    liweb.SetBounds(12, y, 496, 18);
    y += 30;
    liKlubstn.SetBounds(12, y, 160, 18);
    liEinzelstn.SetBounds(180, y, 160, 18);
    liOPs.SetBounds(348, y, 160, 18);
    y += 22;
    liJahr.SetBounds(12, y, 496, 18);
    y += 22;
    liKlub.SetBounds(12, y, 496, 18);
    y += 22;
    liKlubWeb.SetBounds(12, y, 496, 18);
    y += 28;
    liZusatz.SetBounds(12, y, 496, 22);
    liZusatz.SetEnabled(true);
    // The literal is split because a hex escape takes in all hex digits that follow, and the "e"
    // of "en" is one.
    btnClose.SetCaption("Schlie\xDF"
                        "en");
    btnClose.SetBounds(418, y + 30, 90, 25);
    btnClose.SetModalResult(mrCancel);
    for (TLabel* link : {&liweb, &liKlubWeb}) {
        link->Font().SetColor(clBlue);
        link->OnMouseEnter = [this, link](TObject*) { Underline(*link, true); };
        link->OnMouseLeave = [this, link](TObject*) { Underline(*link, false); };
    }
    liweb.OnClick = [this](TObject* s) { liwebClick(s); };
    liKlubWeb.OnClick = [this](TObject* s) { liKlubWebClick(s); };
    Fill();
}

void Tlaenderinfo::Underline(TLabel& label, bool on) {
    const TFontStyles style = label.Font().Style();
    label.Font().SetStyle(on ? style | fsUnderline : style & ~TFontStyles(fsUnderline));
}

void Tlaenderinfo::Fill() {
    TPrefixRecord prefix{};
    // Without a prefix buffer the zeroed record remains. Its entity number 0 makes ReadCountryInfo
    // return false, so the window still opens with bare labels.
    if (PrefixBuffer != nullptr) prefix = *PrefixBuffer;
    TCountryInfoRecord info{};
    const bool found = ReadCountryInfo(prefix.EntityNumber, info);
    const TCountryInfoTexts t = CountryInfoTextsFor(prefix, found ? &info : nullptr);
    liLand.SetCaption(t.Land);
    liWAZ.SetCaption(t.WAZ);
    liITU.SetCaption(t.ITU);
    liContinent.SetCaption(t.Continent);
    liHauptstadt.SetCaption(t.Hauptstadt);
    liEinwohner.SetCaption(t.Einwohner);
    liSprachen.SetCaption(t.Sprachen);
    liUTC.SetCaption(t.UTC);
    liKlubstn.SetCaption(t.Klubstn);
    liEinzelstn.SetCaption(t.Einzelstn);
    liOPs.SetCaption(t.OPs);
    liJahr.SetCaption(t.Jahr);
    liKlub.SetCaption(t.Klub);
    liweb.SetCaption(t.Web);
    liKlubWeb.SetCaption(t.KlubWeb);
    liZusatz.SetText(t.Zusatz);
}

void Tlaenderinfo::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // The modal result ends ShowModal, and the key is set to 0 to mark it as handled.
        SetModalResult(mrCancel);
        Key = 0;
    }
}

void Tlaenderinfo::liwebClick(TObject*) {
    // ShellOpen opens only web and mail addresses or existing files.
    if (!TrimBlanks(liweb.Caption()).empty()) ShellOpen(TrimBlanks(liweb.Caption()));
}

void Tlaenderinfo::liKlubWebClick(TObject*) {
    if (!TrimBlanks(liKlubWeb.Caption()).empty()) ShellOpen(TrimBlanks(liKlubWeb.Caption()));
}

void ShowCountryInfo() {
    Tlaenderinfo window;
    window.ShowModal();
}
