// Small services on top of the QSO fields: the capitalisation of typed names and QTHs, the
// normalisation of a typed frequency, and the test of a QSO against a list of filter conditions.
#pragma once

#include "engine/opdate.h"

#include <cstdint>
#include <string>
#include <vector>

// The text in the case NameCaseOption chooses: 1 upper, 2 lower, 3 lower with a capital first
// letter, 4 capitals at word starts and after '-' and '.' (the particles von, van, der, die, am, an
// inside the text stay small); any other option leaves the text as it is.
std::string ApplyNameCase(const std::string& text);

// A typed frequency as the frequency field shows it: a band in metres or a value in kHz becomes MHz
// with five decimals ("7050" -> "7.05000"); a text that is no number comes back unchanged.
std::string FormatFrequencyInput(const std::string& typed, bool thirtyMetres);

// The QSL route of a QSO: the QSL-via list's entry for callsign, date and start time; when there is
// none and callList is set, the route field of the home call's call-list record. Empty when neither
// has one or the files cannot be opened.
std::string QslViaOfQso(const std::string& callsign, TDayNumber date, TTimeOfDay startTime, bool callList);
// The tagged extra field of the call-list record of the callsign's home call; empty when the call has
// no record or the call list cannot be opened.
std::string CallListFieldOfCall(const std::string& callsign, uint8_t tag);
// The tagged extra field of the call-list record in the call list's buffer; the tagged-field helpers
// above this layer install it (the program and the tests do). While it is missing the call list
// gives no route.
extern std::string (*CallListExtraFieldHook)(uint8_t tag);
// Stores a tagged extra field in the call-list record in the buffer; true when stored.
extern bool (*CallListExtraFieldPutHook)(uint8_t tag, const std::string& text);
// Stores the field in the call-list record of the callsign's home call and writes the record; false
// when the call has no record or the field could not be stored.
bool PutCallListFieldOfCall(const std::string& callsign, uint8_t tag, const std::string& text);

#pragma pack(push, 1)
// One condition of a QSO filter as the selection windows store it.
struct TQsoFilterCondition {
    uint8_t Operator;   // 0 =, 1 <>, 2 <, 3 >, 4 empty, 5 not empty, 6 contains, 7 does not contain
    uint8_t Value[256]; // length byte and at most 255 characters
    uint8_t Column;     // 0-based; column + 1 is the field meant
};
#pragma pack(pop)
static_assert(sizeof(TQsoFilterCondition) == 258);

TQsoFilterCondition MakeQsoFilterCondition(uint8_t op, const std::string& value, uint8_t column);

// The current QSO of the slot as one line of all list columns of the list kinds (bits), each value
// followed by the separator (';' with semicolon set, else a blank), also the last. The LogCheck
// column shows only while logCheckText is not empty.
std::string QsoListRowText(uint8_t slot, uint16_t bits, bool semicolon, const std::string& logCheckText);
// The start time of the slot's current QSO as the lists show it, "hh:mm". The own format stores it
// as text, so a QSO logged at 00:00 shows 00:00 (field 28 reads it as empty); only a QSO without a
// time shows none.
std::string QsoListStartTime(uint8_t slot, uint16_t bits);
// The current QSO of the slot against the conditions (see QsoConditionsMatch); bits are passed on
// to the field reads.
bool QsoMatchesFilter(uint8_t slot, const std::vector<TQsoFilterCondition>& conditions, uint16_t bits,
                      bool byHeading);

// What the filter test reads of the current QSO; the logbook access layer answers it.
class TQsoFilterSource {
public:
    virtual ~TQsoFilterSource() = default;
    // The logbook is of the own format (layout type 9).
    virtual bool OwnFormat() = 0;
    // The heading of a field (no dots, capitalised); empty for a field without one.
    virtual std::string FieldHeading(int32_t field) = 0;
    // The field read at a position, with the date it delivered (dateFlag set) when it is a date.
    virtual std::string ReadFieldText(int32_t position, bool& dateFlag, TDayNumber& dayNumber) = 0;
    // The value of a field by its number.
    virtual std::string FieldValue(int32_t field) = 0;
};

// True when the list is not empty and every condition holds, tested in order until one fails. Text
// fields compare trimmed and upper-cased against the upper-cased value; date fields compare the
// QSO's day number with the value read as "dd.mm.yyyy" (containment always holds there). byHeading
// counts the column among the fields that have a heading (own format only). A condition whose operator
// lies outside 0 to 7 (a criteria row left empty) holds.
bool QsoConditionsMatch(const std::vector<TQsoFilterCondition>& conditions, bool byHeading,
                        TQsoFilterSource& source);
