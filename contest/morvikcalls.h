// The call database of the stand-alone contest program: the previous version's call list "QVCBUCH"
// (333 bytes) and call background data "QVCALL" (71 bytes), whose fields sit at fixed positions. The
// stand-alone program reaches them by the main program's tag numbers: call list tag 4 the name,
// tag 6 the DOK, tag 15 the QTH, tag 16 the QSL route; call data tag 5 the name, tag 7 the DOK.
// A tag without a fixed position reads empty and is ignored on writing.
//
// The files are the catalogue pairs OldCallListFile/OldCallListBuffer and
// OldCallDataFile/OldCallDataBuffer (datafiles/catalogreference.h).
#pragma once

#include <cstdint>
#include <string>

constexpr uint16_t MorvikCallListRecordSize = 333;
constexpr uint16_t MorvikCallDataRecordSize = 71;

// ---- fields of a record in memory (record: MorvikCallListRecordSize / MorvikCallDataRecordSize bytes) ----
// The base call of either record (String[10] at 4).
std::string MorvikRecordCall(const uint8_t* record);
void SetMorvikRecordCall(uint8_t* record, const std::string& call);
std::string MorvikCallListFieldOf(const uint8_t* record, uint8_t tag);
// Copies the text, cut to the field's length and otherwise unchanged, into the tag's field; false
// for a tag without a fixed position.
bool MorvikCallListFieldPutOf(uint8_t* record, uint8_t tag, const std::string& text);
std::string MorvikCallDataFieldOf(const uint8_t* record, uint8_t tag);
// The keys of "QVCBUCH" by its fixed positions (13 keys).
void MorvikCallListKeyBuilder(const void* record, uint16_t keyNr, std::string& key);

// ---- the two files ----
// "QVCBUCH" with the keys of its fixed layout, and "QVCALL"; the close routines release one use.
bool OpenMorvikCallListFile();
void CloseMorvikCallListFile();
bool OpenMorvikCallDataFile();
void CloseMorvikCallDataFile();

// The fields of the record in the file's buffer; empty while the file is not open.
std::string MorvikCallListField(uint8_t tag);
bool MorvikCallListFieldPut(uint8_t tag, const std::string& text);
std::string MorvikCallDataField(uint8_t tag);

// The name known for a base call: "QVCBUCH" tag 4, else "QVCALL" tag 5 (stored in the DOS code page,
// given in Windows-1252). Empty when neither file knows the call. No QTH is ever taken.
std::string MorvikLookUpName(const std::string& baseCall);
// The DOK known for a base call: "QVCBUCH" tag 6, else the whole DOK field of "QVCALL".
std::string MorvikLookUpDok(const std::string& baseCall);
// After a QSO with a DOK was saved: finds or adds the base call in "QVCBUCH" and stores dok (DOK and
// DOK tail, at most 8 characters) as its DOK. Name and QTH are never written. False when the list
// stayed unchanged (file not open, call too short, add or rewrite failed).
bool MorvikStoreDok(const std::string& baseCall, const std::string& dok);

// The stand-alone program's capitalisation of names and QTHs (NameCaseMode): 1 upper and 2 lower case
// (umlauts too), 3 lower case with a capital first letter, 4 a capital first letter and a capital after
// every "-" or "."; only a to z become capitals, there is none after a blank. Any other mode leaves the
// text as it is.
std::string MorvikNameCase(const std::string& text);
