// The small windows every contest logger and configuration form uses: the note editor of a contest
// log, the rules viewer, the viewer and editor of a generated text file, the call search of the
// correction lists, the links dialog of the stand-alone program and the progress window of long
// operations.
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"

#include <string>
#include <vector>

// A window built on a base whose controls exist before its own ones puts its own ones (or the base's,
// where its order differs), in its order, right before anchor (a control of the base): below it in the
// stacking where they share its parent, and in the Tab order before the first control of the base
// from the anchor on that takes the focus (Qt's Tab order is the order of creation). The window calls
// it once per place, in its own order.
void PlaceControlsBefore(TForm& form, const TControl& anchor, const std::vector<TControl*>& own);

// Prints a text (CR LF lines) in "Courier New" after the print dialog; the title names the job.
void PrintContestText(const std::string& title, const std::string& text);

// "Contest-Notiz": the note file of the current contest log.
class TContestNotiz : public TForm {
public:
    // path: the note file (in the data directory).
    explicit TContestNotiz(const std::string& path);

    TMemo redit{this};
    TButton btnDrucken{this};
    TButton btnBeenden{this};

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void btnDruckenClick(TObject* Sender);
    void btnBeendenClick(TObject* Sender);
    // Saves the memo to the note file; false (after a message) when it cannot be written.
    bool SaveNote();

    std::string FileName;
};

// Edits the note file of the current contest log (header in ContestHeaderFile's buffer, QSO in
// ContestLogFile's): a new first line with UTC date, time and the QSO's call, the window where it was
// left. True when it was closed with "ESC: Speichern und Beenden".
bool EditContestNote(const std::string& fileName);

// "Regeln": the rules of a contest code, as plain text.
class Twagregeln : public TForm {
public:
    explicit Twagregeln(ContestCode code);

    TMemo redit{this};
    TButton btnDrucken{this};
    TButton btnSchliessen{this};

    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void btnDruckenClick(TObject* Sender);
    // Loads the rules file; false (after the message that the rules come from the organiser) when
    // there is none.
    bool LoadRules();

    ContestCode Code;
};

// The rules file of the contest from the data directory; without one the operator is told that the
// rules come from the organiser.
void ShowContestRules(ContestCode code);

// A generated text file for review before it is kept.
class Twagdatei : public TForm {
public:
    explicit Twagdatei(const std::string& path);

    TMemo redit{this};
    TButton btnDrucken{this};
    TButton btnSpeichern{this};

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void btnDruckenClick(TObject* Sender);
    void btnSpeichernClick(TObject* Sender);

    std::string FileName;
};

// True when it was closed with "Speichern und Beenden".
bool ShowContestTextFile(const std::string& fileName);

// "Suche": a callsign to search in the owner's list.
class TSucheQE : public TForm {
public:
    // keyNr: the key of the browser's file that begins with the base call (2 for the contest QSO
    // files, 5 for the QSL-inbox list).
    TSucheQE(TkdBrow& owner, TDbFile* file, uint16_t keyNr);

    TLabel lRufzeichen{this};
    TkdEdit eSuche{this};
    TButton btnSuche{this};
    TButton btnAbbruch{this};

    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void btnSucheClick(TObject* Sender);

private:
    TkdBrow& FOwner;
    TDbFile* FFile;
    uint16_t FKeyNr;
};

// The base call of a typed search text, upper case: the key range of the call search.
std::string CallSearchKey(const std::string& typed);

// The stand-alone program's links to the maker's other programs.
class Twagprogramme : public TForm {
public:
    Twagprogramme();

    TPaintBox Image1{this};
    TLabel Label1{this};
    TButton Button1{this};
    TButton Button2{this};
    TButton Button3{this};
    TButton Button4{this};
};

// The progress window of renumbering, recalculation and the automatic backup; not modal.
class TContestFortschritt : public TForm {
public:
    TContestFortschritt();
    ~TContestFortschritt() override;

    TLabel Label1{this};
    TLabel Label2{this};
    TLabel Label3{this};
    TLabel Label4{this};
    TProgressBar ProgressBar1{this};
};

// The progress window being shown, nullptr when none.
extern TContestFortschritt* ContestFortschritt;
