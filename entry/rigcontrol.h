// Rig control from the entry window: the CAT switch opens the CAT port with the rig settings of
// "QVSETUP2", a timer polls frequency and mode into the entry, and the cluster tunes the rig to a
// spot through the window (TLogEingabeZX::btnCATanClick, TimerCATTimer, SetRigFrequency, in
// rigcontrol.cpp).
//
// The CAT layer lives in the cluster library, which the entry cannot link: the program installs
// its operations here. While one is nullptr its step does nothing (CAT simply stays off).
#pragma once

#include "datafiles/setuprec.h"

#include <string>

class TLogEingabeZX;

struct TRigControl {
    // The rig in use (family 0 none, 1 Icom, 2 Kenwood, 3 Yaesu; model index; CI-V address text;
    // drive the control lines), set before the port is opened.
    static inline void (*SetRig)(int family, int model, const std::string& civAddress,
                                 bool raiseLines) = nullptr;
    // Opens "COM" + port; an error text, empty on success.
    static inline std::string (*OpenRs232)(int family, int port, int baud, bool handshake) = nullptr;
    static inline void (*CloseRs232)() = nullptr;
    static inline void (*CatStart)() = nullptr;
    static inline void (*CatStop)() = nullptr;
    static inline void (*CatPoll)() = nullptr;
    static inline void (*CatSetFrequency)(const std::string& modeText, double frequency) = nullptr;
    static inline bool (*CatPortOpen)() = nullptr;
    static inline bool (*CatBusy)() = nullptr;
    static inline void (*SetCatBusy)(bool busy) = nullptr;
    // The last poll failed (no answer, or the port went away).
    static inline bool (*CatTimedOut)() = nullptr;
    static inline std::string (*CatFreqText)() = nullptr;
    static inline std::string (*CatModeText)() = nullptr;
};

// The rig settings of the second settings record as the switch uses them.
struct TEntryRigSettings {
    int Family = 0;
    int Model = 0;
    int Port = 1; // COM number
    int Baud = 0;
    bool Handshake = false; // also: the interface takes its supply from the port
    bool Polling = false;
    int IntervalMs = 100;
    std::string CivAddress; // Icom: two upper-case hexadecimal digits; empty otherwise
};
TEntryRigSettings ReadEntryRigSettings(const TSetup2Record& record);

// Whether the CAT port is open (false while no CAT layer is installed).
bool RigPortOpen();
// Stops the timer and CAT and closes the port: the window's close query and "Beenden".
void StopEntryRigControl(TLogEingabeZX& window);
