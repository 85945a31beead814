// The files of logbooks kept in the earlier product's formats, worked on in place: per format the
// logbook itself (named in the current project) and a fixed file of selected QSOs. The 2000 and
// "QUORVANTE" formats share their pairs. A logbook file must exist and have the product's bare 8.3
// name; it is never created. The 98 logbook's pair is the catalogue's (datafiles/catalogsettings.h,
// CloseZalix98QsoFile), which the import also opens under another name.
#pragma once

#include "datafiles/catalog.h"
#include "engine/dbfile.h"

#include <cstdint>
#include <string>

extern TDbFile* Zalix98SelectedQsoFile; // "LTPRQSO8"
extern uint8_t* Zalix98SelectedQsoBuffer;
extern TDbFile* Zalix99LogbookFile;
extern uint8_t* Zalix99LogbookBuffer;
extern TDbFile* Zalix99SelectedQsoFile; // "LTPRQSO9"
extern uint8_t* Zalix99SelectedQsoBuffer;
extern TDbFile* Zalix2000LogbookFile;
extern uint8_t* Zalix2000LogbookBuffer;
extern TDbFile* Zalix2000SelectedQsoFile; // "VQSO2000"
extern uint8_t* Zalix2000SelectedQsoBuffer;

// The 2000-format logbook file's catalogue entry (record length, keys, key builder). The program only
// opens such files; a tool or test that makes one takes the layout from here.
const TCatalogueFile& Zalix2000LogbookCatalogue();

// The logical name of a logbook file: its name without the extension ("ZLX23002.DAT" -> "ZLX23002").
std::string OlderLogbookLogicalName(const std::string& fileName);

// True when the file is ready; false when the current project names no usable logbook file, the
// logbook does not exist, or the file object could not be made.
bool OpenZalix98QsoFile();
bool OpenZalix98SelectedQsoFile();
void CloseZalix98SelectedQsoFile();
bool OpenZalix99QsoFile();
void CloseZalix99QsoFile();
bool OpenZalix99SelectedQsoFile();
void CloseZalix99SelectedQsoFile();
bool OpenZalix2000QsoFile();
void CloseZalix2000QsoFile();
bool OpenZalix2000SelectedQsoFile();
void CloseZalix2000SelectedQsoFile();

// Hands these routines to the logbook access layer (Zalix98QsoFiles and the others); the program's
// start calls it once.
void InstallOlderFormatQsoFiles();
