// The callbook page of the call-list entry window: the lookup of the call-list record's call and the
// answer shown on the window that is open.
#pragma once

// Looks up the base call of the call-list buffer's call and shows the answer on the open call-list
// window; nothing without a callbook path or a call.
void CallbookFillCallListTab(bool showMessages);
// Installs the callbook commands of the call-list window.
void InstallCallListCallbook();
