// Tagged extra fields of the call list ("QV3CBUCH") and the call background data ("QV3CALL"):
// a chain of entries behind the fixed part of a TCallListRecord (datafiles/callrec.h), each a
// length byte (text length + 2), a tag byte and the text. A tag occurs at most once, an entry holds
// at most 253 characters, the area at most 2000 bytes, and ';' is stored as ','.
//
// Reading stops at a damaged chain (a length below 2, an entry beyond the used length or beyond the
// area): the remaining tags read as empty. After a put the caller sets the record length to
// 23 + TagUsedLength and writes the record.
#pragma once

#include "datafiles/callrec.h"

#include <cstdint>
#include <string>

enum class TExtraFieldStatus {
    Done,
    TextCut,  // the text had more than 253 characters: its first 253 were stored
    AreaFull, // the area would pass 2000 bytes: the record is unchanged
    Damaged,  // the chain is damaged where the entry would go: the record is unchanged
    NoRecord, // no record buffer (the file is not open)
};

// The text of the tag in a record; empty when absent.
std::string TaggedFieldGet(const TCallListRecord& record, uint8_t tag);
// Stores, replaces or (for an empty text) removes the tag's entry.
TExtraFieldStatus TaggedFieldPut(TCallListRecord& record, uint8_t tag, const std::string& text);
// The stored length of a record: 23 + used length.
int32_t TaggedRecordLength(const TCallListRecord& record);

// On "QV3CALL" records: the given one, or the file's record buffer for nullptr.
std::string ExtraFieldGet(uint8_t tag, const TCallDataRecord* record = nullptr);
// ExtraFieldGet on the buffer; tag 7 (DOK) is given from its first blank after the first character on.
std::string ExtraField(uint8_t tag);
TExtraFieldStatus ExtraFieldPut(uint8_t tag, const std::string& text);

// On "QV3CBUCH" records.
std::string ListExtraFieldGet(uint8_t tag, const TCallListRecord* record = nullptr);
std::string ListExtraField(uint8_t tag);
TExtraFieldStatus ListExtraFieldPut(uint8_t tag, const std::string& text);
