// The print conditions of a drawing object as the options window lists them: one line a condition,
// read back by position.
//
// A line is the field heading with its index, "Call ( 2)", padded or cut to 20 characters, then the
// operator text (15 characters for the comparing operators) and the value. Headings longer than 15
// characters are cut so that the index always stays inside the first 20 characters and reads back.
#pragma once

#include "labels/labelstream.h"

#include <cstdint>
#include <string>

// Operator 0..7 ("=", "<>", "<", ">", "leer", "nicht leer", "enthält", "enthält nicht"); empty
// outside.
std::string OperatorText(int op);
std::string ConditionLine(const std::string& heading, int fieldIndex, int op, const std::string& value);
// The condition of a line: field index from the two characters before the closing parenthesis of the
// first part (-1 when there is no number), operator by characters 21-35 (-1 when none matches),
// value from character 36 on.
TFilterCondition ConditionOfLine(const std::string& line);
// The first part of a line trimmed ("Call ( 2)").
std::string ConditionLineHeading(const std::string& line);
