/*
 * Rebuilds the two import format files from nothing: the old files are deleted, opening them anew
 * makes both and puts in a first set of names, and the loop adds those built-in names that are
 * still lacking. GenerateImportFormats wraps that step in InDataFolder.
 */
#include "tools/importformatgen/importformatgen.h"

#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "datafiles/keyparts.h"
#include "engine/globrout.h"
#include "exchange/foreignformats.h"
#include "tools/datafolder.h"

#include <cstdio>

bool WriteImportFormatCatalogue(std::string& error) {
    if (ImportFormatFile != nullptr || ImportFieldMapFile != nullptr) {
        error = "QVIH or QVIN is open already";
        return false;
    }
    for (const char* name : {"QVIH", "QVIN"})
        for (const char* ext : {".DAT", ".IX"})
            std::remove((DataDirectory + name + ext).c_str());
    // Opening makes both files and adds the formats every catalogue has; the rest follow in the
    // order the detection tries them.
    if (!OpenImportFormatFiles()) {
        error = "cannot create QVIH and QVIN";
        return false;
    }
    bool ok = true;
    for (const char* name : BuiltInLogFormatNames) {
        // Find by name first: a name stored by the open itself is found with status 0 and skipped,
        // so it does not come twice. The key is padded to 30 characters, the width the name is
        // stored with below.
        ImportFormatFile->ReadFind(2, PadStr(name, 30));
        if (DbShellStatus == 0) continue;
        ImportFormatFile->ClearRecord();
        PutRecordText(ImportFormatBuffer, sizeof(TImportFormatRec), 8, 30, name);
        ImportFormatFile->AddRecord();
        if (DbShellStatus != 0) {
            error = std::string("cannot add \"") + name + "\" to QVIH (status " +
                    std::to_string(DbShellStatus) + ")";
            ok = false;
            break;
        }
    }
    ImportFieldMapFile->ReadFirst(1); // the empty QVIN is made on first use
    CloseImportFormatFiles();
    return ok;
}

bool GenerateImportFormats(const std::string& folder, std::string& error) {
    return InDataFolder(folder, error, [&] { return WriteImportFormatCatalogue(error); });
}
