// What the call-list entry window does with the record of "QV3CBUCH", the call's note in "QVCNOTE"
// and the call's QSOs in every logbook, kept apart from the window so that it can be reached without
// one.
#pragma once

#include <array>
#include <string>
#include <vector>

// The birth field's text from the call list's date (tag 18) and year (tag 21) and the background
// date (tag 11, taken when tag 18 is no valid date): "65" shows 1965, "05" and "5" show 2005.
std::string BirthFieldText(const std::string& listDate, const std::string& listYear,
                           const std::string& backgroundDate);
// How the birth field is stored: up to 4 characters as the year (tag 21, tag 18 emptied), a longer
// text completed as a date into tag 18 (tag 21 emptied).
void SplitBirthField(const std::string& text, std::string& date, std::string& year);

// The mail word (around the first "@", not beginning with it) and the web address (from "http://",
// else from "www.") of the e-mail memo.
void ExtractMailAndWeb(const std::string& memo, std::string& mail, std::string& web);
// What clicking the labels opens: "mailto:" + mail, the web address with "http://" in front when it
// names no scheme; empty for an empty label.
std::string MailLinkTarget(const std::string& mail);
std::string WebLinkTarget(const std::string& web);

// The note of the call (key 1, the call padded to 10); found tells whether a record exists.
std::string ReadCallNoteText(const std::string& call, bool& found);
// Saves the note: a new record for a non-empty text, the text cut to 282 characters followed by
// byte 26, an empty text deletes the record. False when "QVCNOTE" cannot be opened.
bool SaveCallNoteText(const std::string& call, const std::string& text);
bool CallNoteExists(const std::string& call);

// One row of the QSO list: date, UTC, mode, band, QSL sent, QSL received, locator, name (20),
// QTH, logbook name.
using TCallQsoRow = std::array<std::string, 10>;
// The QSOs of the call's home call (portable calls included) in every logbook of "QV3PRO"; the current
// logbook stays current and its QSO file open as it was. Logbooks whose file cannot be opened are
// skipped.
std::vector<TCallQsoRow> CollectCallQsos(const std::string& call);

// The fields of the window and their tags in the call list and (0: none) in the background data.
struct TCallListFieldTag {
    const char* Control;
    int ListTag;
    int BackgroundTag;
};
const std::vector<TCallListFieldTag>& CallListFieldTags();
