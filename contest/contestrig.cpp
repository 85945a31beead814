// The rig link of the general contest logging window: the rig buttons open and close the CAT port with
// the rig settings of "QVSETUP2", and a poll (by the timer, or once after the call field) takes the
// rig's frequency and mode into the QSO under entry. The CAT layer is reached through TRigControl,
// which the program installs; while an operation is missing its step does nothing.
#include "contest/contestedition.h"
#include "contest/contestlogops.h"
#include "contest/contestlogwin.h"
#include "core/messages.h"
#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "entry/rigcontrol.h"

namespace {

bool RigBusy() {
    return TRigControl::CatBusy != nullptr && TRigControl::CatBusy();
}

void SetRigBusy(bool busy) {
    if (TRigControl::SetCatBusy != nullptr) TRigControl::SetCatBusy(busy);
}

} // namespace

bool ContestRigPortOpen() {
    return TRigControl::CatPortOpen != nullptr && TRigControl::CatPortOpen();
}

void TContestLogStd::StopRigLink() {
    TimerCAT.SetEnabled(false);
    if (!ContestRigPortOpen()) return;
    if (TRigControl::CatStop != nullptr) TRigControl::CatStop();
    if (TRigControl::CloseRs232 != nullptr) TRigControl::CloseRs232();
}

void TContestLogStd::btnCATanClick(TObject*) {
    // The stand-alone program has no rig control.
    if (IsStandAloneContestProgram()) return;
    if (ContestRigPortOpen()) {
        // Off: the query mode stays as it was; with the port closed a poll does nothing.
        StopRigLink();
        return;
    }
    CatTimerPolling = false;
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    const bool found = DbShellStatus == 0;
    const TContestRigSettings rig = found ? ReadContestRigSettings(*Setup2Buffer) : TContestRigSettings{};
    CloseSetup2File();
    // No settings or no rig: the link stays closed without a word.
    if (!found || rig.Maker == 0) return;
    if (rig.Polling) {
        TimerCAT.SetInterval(rig.IntervalMs);
        CatTimerPolling = true;
    }
    if (TRigControl::SetRig != nullptr) TRigControl::SetRig(rig.Maker, rig.Model, rig.CivAddress, rig.SupplyFromPort);
    if (TRigControl::OpenRs232 == nullptr) return;
    const std::string error = TRigControl::OpenRs232(rig.Maker, rig.Port, rig.Baud, rig.SupplyFromPort);
    if (!error.empty()) {
        ShowInfo(error);
        return;
    }
    if (TRigControl::CatStart != nullptr) TRigControl::CatStart();
    TimerCAT.SetEnabled(CatTimerPolling);
    if (Logger) Logger->CatOn = !CatTimerPolling;
}

void TContestLogStd::TimerCATTimer(TObject*) {
    if (IsStandAloneContestProgram()) return;
    if (RigBusy() || !ContestRigPortOpen() || TRigControl::CatPoll == nullptr || !Opened) return;
    btnCATaus.SetVisible(false);
    SetRigBusy(true);
    TRigControl::CatPoll();
    SetRigBusy(false);
    btnCATaus.SetVisible(true);
    if (TRigControl::CatTimedOut != nullptr && TRigControl::CatTimedOut()) {
        // A rig that does not answer closes the link silently; the rig button opens it again.
        StopRigLink();
        return;
    }
    const std::string frequency = TRigControl::CatFreqText != nullptr ? TRigControl::CatFreqText() : std::string();
    const std::string mode = TRigControl::CatModeText != nullptr ? TRigControl::CatModeText() : std::string();
    TakeControls();
    const char bandBefore = Logger->CurrentBand;
    ApplyContestRigAnswer(*Logger, frequency, mode);
    if (Logger->CurrentBand != bandBefore) ListToLastRow();
    ShowEntry();
}
