/*
 * Switches CAT control on and off from the entry window and copies the rig's frequency and mode
 * into the entry. One click handler serves both buttons and goes by whether the port is open: it
 * either stops everything or reads the settings, opens the port, starts CAT and, if polling is
 * set, enables the timer. Each timer tick polls once and writes the answers into the fields; a
 * timeout shuts CAT down. Rig access goes through the TRigControl function pointers, which are
 * tested for nullptr before each call.
 */
#include "entry/rigcontrol.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "entry/logeingabe.h"

#include <algorithm>
#include <cstdio>

namespace {

// Logbook options that decide whether the rig's mode reaches the entry.
constexpr size_t ProjPresetModeText = 3308; // String: a preset mode
constexpr size_t ProjKeepMode = 3599;       // keep the previous QSO's mode

// Either option is enough to keep the polled mode out of the entry. Both are read at byte offsets
// in the project record and so depend on its layout.
bool LogbookFixesMode() {
    const uint8_t* project = reinterpret_cast<const uint8_t*>(&ProjectRecord());
    return project[ProjKeepMode] != 0 || !GetShortStr(project + ProjPresetModeText, 6).empty();
}

bool Busy() {
    return TRigControl::CatBusy != nullptr && TRigControl::CatBusy();
}

void SetBusy(bool busy) {
    if (TRigControl::SetCatBusy != nullptr) TRigControl::SetCatBusy(busy);
}

// Each digit multiplies the value by 16: "1F" gives 1 * 16 + 15 = 31. Empty text or one foreign
// character gives 0 with ok false. There is no overflow check; the caller passes at most five
// digits.
int HexValue(const std::string& text, bool& ok) {
    int value = 0;
    ok = !text.empty();
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) {
            ok = false;
            return 0;
        }
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

TEntryRigSettings ReadEntryRigSettings(const TSetup2Record& record) {
    TEntryRigSettings s;
    s.Family = record.CatRigMaker;
    s.Model = record.CatRigModel;
    // The stored index counts from 0, so index 0 means COM1.
    s.Port = record.CatComPortIndex + 1;
    s.Handshake = record.CatPowerFromPort == 0;
    if (record.CatQueryMode != 0) {
        s.Polling = true;
        // Intervals below 100 ms are raised to 100.
        s.IntervalMs = std::max<int>(record.CatQueryInterval, 100);
    }
    int code = 0;
    double baud = 0;
    const std::string baudText = GetSetupStr(record.CatBaudRate);
    if (!baudText.empty()) ValReal(baudText, baud, code);
    // Empty, unreadable or negative text ends as 0.
    s.Baud = code == 0 && baud > 0 ? static_cast<int>(baud) : 0;
    if (s.Family == 1) {
        // The stored text is read as a hexadecimal number and written back as (at least) two digits.
        bool ok = false;
        const int value = HexValue(GetSetupStr(record.CatCivAddress).substr(0, 5), ok);
        char text[16];
        // "5e" becomes "5E" and "7" becomes "07"; unreadable text becomes "00".
        std::snprintf(text, sizeof text, "%02X", ok ? value : 0);
        s.CivAddress = text;
    }
    return s;
}

bool RigPortOpen() {
    return TRigControl::CatPortOpen != nullptr && TRigControl::CatPortOpen();
}

void StopEntryRigControl(TLogEingabeZX& window) {
    // The timer goes first so that no further tick polls, then CAT stops before its port is
    // closed.
    window.TimerCAT.SetEnabled(false);
    if (TRigControl::CatStop != nullptr) TRigControl::CatStop();
    if (TRigControl::CloseRs232 != nullptr) TRigControl::CloseRs232();
}

void TLogEingabeZX::BindRigControl() {
    btnCATan.OnClick = BindEvent(this, &TLogEingabeZX::btnCATanClick);
    btnCATaus.OnClick = BindEvent(this, &TLogEingabeZX::btnCATanClick);
    TimerCAT.OnTimer = BindEvent(this, &TLogEingabeZX::TimerCATTimer);
}

void TLogEingabeZX::btnCATanClick(TObject*) {
    if (RigPortOpen()) {
        StopEntryRigControl(*this);
        return;
    }
    // Cleared ahead of the early returns, so a failed start cannot leave an earlier polling state
    // behind.
    State.CatPolling = false;
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    const bool found = DbShellStatus == 0;
    // The settings are copied out while Setup2Buffer still holds the record, before the table is
    // closed.
    const TEntryRigSettings rig = found ? ReadEntryRigSettings(*Setup2Buffer) : TEntryRigSettings{};
    CloseSetup2File();
    // A missing record leaves CAT off without a word.
    if (!found || rig.Family == 0) return;
    if (rig.Polling) {
        TimerCAT.SetInterval(rig.IntervalMs);
        State.CatPolling = true;
    }
    if (TRigControl::SetRig != nullptr)
        TRigControl::SetRig(rig.Family, rig.Model, rig.CivAddress, rig.Handshake);
    if (TRigControl::OpenRs232 == nullptr) return;
    const std::string error = TRigControl::OpenRs232(rig.Family, rig.Port, rig.Baud, rig.Handshake);
    if (!error.empty()) {
        State.CatPolling = false;
        ShowInfo(error);
        return;
    }
    if (TRigControl::CatStart != nullptr) TRigControl::CatStart();
    // The timer starts only now, with the port open and CAT running; above, just its interval was
    // set.
    if (State.CatPolling && RigPortOpen()) TimerCAT.SetEnabled(true);
}

void TLogEingabeZX::TimerCATTimer(TObject*) {
    if (State.UpdateMode || State.SpotTaken || Busy() || !RigPortOpen() || TRigControl::CatPoll == nullptr)
        return;
    btnCATaus.SetVisible(false);
    // A tick that arrives while CatPoll is still at work finds Busy true and returns.
    SetBusy(true);
    TRigControl::CatPoll();
    SetBusy(false);
    btnCATaus.SetVisible(true);
    if (TRigControl::CatTimedOut != nullptr && TRigControl::CatTimedOut()) {
        StopEntryRigControl(*this);
        return;
    }
    // Checked again because the entry may have entered update mode during the poll, and its record
    // must not take the rig's values.
    if (State.UpdateMode) return;
    if (TRigControl::CatFreqText != nullptr) {
        double mhz = 0;
        int code = 0;
        ValReal(TRigControl::CatFreqText(), mhz, code);
        // An answer without a readable frequency keeps what the field has.
        if (code == 0) efreq1.SetValue(mhz);
    }
    if (TRigControl::CatModeText != nullptr && !LogbookFixesMode())
        eMode.SetValue(TRigControl::CatModeText());
}

void TLogEingabeZX::SetRigFrequency(const std::string& modeText, double frequency) {
    const std::string mode = modeText.substr(0, 255);
    btnCATaus.SetVisible(false);
    if (TRigControl::CatSetFrequency != nullptr) TRigControl::CatSetFrequency(mode, frequency);
    btnCATaus.SetVisible(true);
}

void TLogEingabeZX::QueryRigOnce() {
    // The guards of the timer tick apply here too, so with a closed port nothing happens.
    TimerCATTimer(this);
}
