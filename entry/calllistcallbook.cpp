/*
 * Lets the call-list window use the callbook: the window's hooks are pointed at the callbook
 * routines, and the fill routine looks up the buffered call's home part and shows the answer on
 * the open window.
 */
#include "entry/calllistcallbook.h"

#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/callrec.h"
#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"
#include "entry/callbook.h"
#include "refdata/calllistwin.h"

void CallbookFillCallListTab(bool showMessages) {
    if (CallListBuffer == nullptr || CallbookPath.empty()) return;
    const std::string call = TrimBlanks(GetShortStr(CallListBuffer->Callsign, 14));
    // Emptied before the home part is checked, so a call without one leaves no earlier answer
    // behind.
    for (std::string& a : CallbookAnswer)
        a.clear();
    std::string base;
    GetCallsignPart(call, CallPartHome, base);
    if (TrimBlanks(base).empty()) return;
    if (CallbookGetCallInfo(LowerCaseDe(TrimBlanks(base)), CallbookAnswer, showMessages) != 0) return;
    if (TEingabeCallListe::Active != nullptr) TEingabeCallListe::Active->ShowCallbookAnswer(CallbookAnswer);
}

void InstallCallListCallbook() {
    TEingabeCallListe::CallbookFillHook = &CallbookFillCallListTab;
    TEingabeCallListe::CallbookApplyHook = &CallbookApplyToCallList;
    TEingabeCallListe::CallbookNoteHook = &CallbookSaveToCallNote;
}
