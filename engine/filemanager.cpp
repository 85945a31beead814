/*
 * Links the database engine to the operator. StartFileManager installs one shared error handler,
 * starts the engine and then hooks in the retry question; from then on the engine calls back into
 * HandleError and FileManagerRetryDialog. HandleError writes the recorded entries to the log,
 * shows FileManagerErrorText for the worst one and closes the fileblocks. The disk-room functions
 * work from a single noted refusal kept in the database layer: whichever report shows it first
 * also clears it, so SettleChangesOrReport and ReportNotWritten end in one box rather than two.
 */
#include "engine/filemanager.h"

#include "core/messages.h"
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/diskroom.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"

#include <vector>

namespace {

// Lives as long as the program because StartFileManager hands its address to the database layer.
TFileManagerErrorHandler FileManagerHandler;

// Codes from 0x3000 up keep only their low twelve bits: 0x305B is shown as 0x5B, that is 91, and
// so meets the file handle hint. Smaller ones such as 10140 (0x279C) pass unchanged.
int32_t DisplayedCode(int32_t code) {
    return code >= 0x3000 ? (code & 0xFFF) : code;
}

// One hint line in both languages, as Windows-1252 bytes. A hex escape swallows every hex digit
// after it, so a literal must be split where a letter from a to f follows one.
struct THint {
    const char* German;
    const char* English;
};

} // namespace

std::string FileManagerErrorText(int32_t code) {
    std::string texts[6];
    if (code == 10140)
        texts[0] = LangStr("Datenbankzugriff verweigert!", "No data access!");
    else
        texts[0] = LangStr("Fehlercode: ", "errorcode: ") + FormatLongPicture("########", code);
    texts[1] = LangStr("Das Programm wird abgebrochen. ", "The program will be cancled. ");
    std::vector<THint> hints;
    switch (code) {
    case 91:
        hints = {
            {"M\xF6gliche Fehlerursache: zu wenig Filehandle", "Possible error cause: not enough filehandle"},
            {"M\xF6gliche Fehlerbehebung: Erh\xF6hen Sie den Wert",
             "Possible error correction:Increase FILES in "},
            {"in der Datei CONFIG.SYS auf 100.", "the file CONFIG.SYS to 100."}};
        break;
    // Both codes share these hints, but only 10140 replaces the number in the first line by the
    // refusal text; 10141 still shows its number.
    case 10140:
    case 10141:
        hints = {{"M\xF6gl.Ursachen: Programmpfad zu lang (>50) o.Schreibschutz auf Datei "
                  "o.and.Belvon-Progr.aktiv.",
                  "Possible error cause: Zalix always activ."},
                 {"M\xF6gl.Behebung: Progr.in Ordner \"Programme\" install. o.Schreibschutz auf Dateien des "
                  "Programms entfernen o.and.Belvon-Progr.beenden!",
                  "Possible error correction: Cancel Zalix"}};
        break;
    case 10075:
        // The German hint has kept a DOS-coded "ö" (0x94) since its first version.
        hints = {{"M\xF6gliche Fehlerursache: Zu wenig Plattenspeicher.",
                  "Possible error cause: Not enough disk space."},
                 {"M\xF6gliche Fehlerbehebung: Erh\x94hen Sie den freien",
                  "Possible error correction: Increase free space"},
                 {"Festplattenspeicher.", "on hard disk."}};
        break;
    case 10070:
        hints = {
            {"M\xF6gliche Fehlerursache: Indexdatei defekt.", "Possible error cause: incorrect index file."},
            {"M\xF6gliche Fehlerbehebung: Tritt dieser Fehler nach",
             "Possible error correction: Restart the program."},
            {"Neustart wieder auf: Informieren Sie die Hotline.", "If error continues: Inform the hotline."}};
        break;
    case 10465:
        hints = {{"M\xF6gliche Fehlerursache: Reorg. fehlgeschlagen.",
                  "Possible error cause: Reorganisation failure."},
                 {"M\xF6gliche Fehlerbehebung: Tritt gleicher Fehler",
                  "Possible error correction: Restart the program."},
                 {"nach Neustart wieder auf: Benennen Sie .SAV-", "If error continues: Rename .SAV-files"},
                 {"Dateien in .DAT-Dateien um.", "to .DAT-files."}};
        break;
    default:
        break;
    }
    for (size_t i = 0; i < hints.size(); ++i)
        texts[2 + i] = LangStr(hints[i].German, hints[i].English);
    // The message has six lines whatever the code: a code without hints ends in four empty ones.
    std::string message = texts[0];
    for (int i = 1; i < 6; ++i)
        message += "\r" + texts[i];
    return message;
}

void TFileManagerErrorHandler::HandleError(bool /*writeToOutput*/, bool writeToLog) {
    // Logging and the box are decided separately: this test looks at the shell status, the one
    // further down at the class of the worst entry.
    if (DbShellStatus > 2 && writeToLog) {
        std::vector<std::string> lines;
        lines.push_back("*->  " + FormatToday("dd/mm/yyyy") + "  " + FormatNowTime("hh:mm"));
        if (NamesOtherFile()) lines.push_back("     InitialFileblock  " + InitialFile->FileName());
        for (int i = 0; i < EntryCount; ++i) {
            // An entry without a valid file still gets its error line, only without the file name
            // before it.
            if (IsValidDbFile(Entries[i].File))
                lines.push_back("     Fileblock  " + Entries[i].File->FileName());
            lines.push_back("     - Err: " + std::to_string(DisplayedCode(Entries[i].Code)));
        }
        AppendDbLogLines(LogFilePath(), lines);
    }
    int worst = WorstEntry();
    // With no entry, or none above class 2, the handler ends here: no box appears and the open
    // files are left alone.
    if (worst < 0 || Entries[worst].Class <= 2) return;
    int32_t code = DisplayedCode(Entries[worst].Code);
    ShowInfo(FileManagerErrorText(code));
    // A short read means a damaged index: without it the next start rebuilds it.
    if (code == EsShortRead && IsValidDbFile(Entries[0].File))
        OsDeleteFile(Entries[0].File->FileName() + ".IX");
    CloseAllDbFileBlocks();
}

std::string NoRoomOnDiskText(const std::string& folder) {
    // The folder arrives as UTF-8 while the message texts are Windows-1252, so it is converted
    // before the two are joined.
    const std::string shown = Utf8ToCp1252(folder);
    return LangStr("Auf dem Datentr\xE4ger ist kein Platz mehr (" + shown + ").",
                   "There is no room left on the disk (" + shown + ").");
}

bool ReportNoRoomOnDisk(const std::string& what) {
    if (!DbNoRoomNoted()) return false;
    // The text must be built before the refusal is cleared, since the folder is read from it.
    // Clearing comes before the box, so the refusal is already forgotten while the box is shown.
    const std::string text = NoRoomOnDiskText(DbNoRoomFolder());
    ClearDbNoRoom();
    ShowInfo(what.empty() ? text : what + "\r" + text);
    return true;
}

void ReportNotWritten(const std::string& what) {
    // Shows exactly one box either way: ReportNoRoomOnDisk includes the given text when it answers
    // true and shows nothing when it answers false.
    if (!ReportNoRoomOnDisk(what)) ShowInfo(what);
}

std::string ChangesNotStoredText() {
    return LangStr("Die \xC4nderungen konnten nicht vollst\xE4ndig gespeichert werden.",
                   "The changes could not all be stored.");
}

bool SettleChangesOrReport() {
    bool noRoom = false;
    const bool settled = SettleAllDbFiles(&noRoom);
    DbShellStatus = 0;
    if (!settled) {
        // ReportNotWritten mentions the full disk only when a refusal is noted, so one is noted
        // here if the settling reports lack of room without it. An existing note is kept because
        // it already carries its folder.
        if (noRoom && !DbNoRoomNoted()) NoteDbNoRoomAt(std::string());
        ReportNotWritten(ChangesNotStoredText());
    }
    return settled;
}

constexpr int32_t ProgramPageBuffers = 1024;

bool StartFileManager() {
    // The handler and its log name are set before the engine starts, so that errors of the start
    // itself go to KD.ERR. The name changes to IFD.ERR only once the engine runs; after a failed
    // start it stays KD.ERR and no retry dialog is installed.
    SetDbErrorHandler(&FileManagerHandler);
    FileManagerHandler.SetLogFileName("KD.ERR");
    ClearDbNoRoom();
    // 1024 expanded page buffers (about 4 MB) and the compact pool the engine keeps beside them hold
    // the inner levels and the busy leaves of every index of a large logbook.
    StartDbEngine(0, ProgramPageBuffers, 32);
    if (!DbEngineRunning()) return false;
    FileManagerHandler.SetLogFileName("IFD.ERR");
    SetDbRetryCallback(FileManagerRetryDialog);
    return true;
}

void StopFileManager() {
    StopDbEngine();
}

// The answer true means try again. Kinds without a text of their own, 4 for instance, get the
// undefined error question.
bool FileManagerRetryDialog(const std::string& logicalName, uint8_t kind) {
    if (kind == 5 || kind == 6) return true;
    std::string text;
    switch (kind) {
    case 1:
        text = LangStr(" Record oder Datei gelockt. Noch einmal versuchen? ",
                       " Record or file locked. Retry ? ");
        break;
    case 2:
        text = LangStr(" LockRec gescheitert. Noch einmal versuchen? ", " LockRec failed. Retry ? ");
        break;
    case 3:
        text =
            LangStr(" LockFileBlock gescheitert. Noch einmal versuchen? ", " LockFileBlock failed. Retry ? ");
        break;
    case 7:
        text = LangStr(" Laufwerk nicht bereit. Noch einmal versuchen? ", " Drive not ready. Retry ? ");
        break;
    default:
        text = LangStr(" undefinierter Fehler. Noch einmal versuchen? ", " undefined Error. Retry ? ");
        break;
    }
    // At most 40 characters of the name are shown, which keeps the question readable for long
    // names.
    return AskYesNo(logicalName.substr(0, 40) + ": " + text);
}
