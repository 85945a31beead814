// The ADIF reader: tags <name:length[:type]>value, records closed by <EOR>, an optional header
// closed by <EOH>. It stores each QSO unconverted as one ";"-joined row of the current logbook's QSO
// file (layout 7) and describes the columns in the logbook definition; the column-name synonyms
// turn the names of other loggers and text-file headers into the program's names.
//
// Real-world files the reader takes: a whole file on one line, several records on one line, tags
// and end tags in any letter case, a header without <EOH>, type indicators (<QSO_DATE:8:D>),
// application fields, UTF-8 text (lengths counted in bytes or in characters), and malformed tags,
// which are skipped and counted in LastImportReport.
#pragma once

#include "datafiles/records.h"
#include "exchange/importdef.h"

#include <string>
#include <string_view>

// Reads the opened ADIF file into the current logbook's QSO file, which it empties first. With
// reread the columns stay as they are (no names, no widths, no field assignment). False when the
// logbook QSO file cannot be opened.
bool ReadAdifFile(bool reread, TLogbookDefinition& definition, TImportTextFile& file,
                  TImportProgress& progress);

// Renames columns with known foreign names to the program's names and sets their types, pictures
// and field positions; the first matching group decides for each column.
void ApplyColumnNameSynonyms(TLogbookDefinition& definition);

// True when a column of this name, met first in the tag text (between "<" and ">"), is taken into a
// QSO field: such columns come first when a file names more fields than there are columns.
bool AdifNameHasFieldPlace(const std::string& name, std::string_view tagText);

// True for the names of values the logbook makes itself rather than takes from a file: the QSO number
// it gives every QSO, the distance (KM) and the marks of a log or call note (LN, CN).
bool AdifNameIsDerived(const std::string& name);

// The QSO field a column of that name feeds, 0 for none. Columns of one field (other than the date,
// the times and the QSO number) hold the same value in every row: the first of them that is not empty.
int AdifNameField(const std::string& name);
