/*
 * Checks a lexicon text line by line, converts it to Windows-1252 and loads it into a new QVLEX.
 * GenerateLexicon reads and checks the whole source before it enters the data folder, so a faulty
 * line leaves the existing lexicon alone. WriteLexicon then passes the lines to ImportLexiconCsv
 * through a temporary file and compares counts to see that none was dropped.
 */
#include "tools/lexicongen/lexicongen.h"

#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "platform/os/codepage.h"
#include "refdata/lexicon.h"
#include "tools/datafolder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

bool ReadLexiconSource(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    lines.clear();
    std::set<std::string> terms;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Binary mode keeps the carriage return of a CRLF line, which would otherwise end up in
        // the see-also list.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::string stored = Utf8ToCp1252(line);
        const TLexiconLine parsed = ParseLexiconCsvLine(stored);
        const std::string where = path + ":" + std::to_string(number) + ": ";
        // A character the code page lacks is turned into "?" by the conversion, so more question
        // marks after it than before give it away.
        if (std::count(stored.begin(), stored.end(), '?') != std::count(line.begin(), line.end(), '?')) {
            error = where + "a character outside Windows-1252";
            return false;
        }
        if (parsed.Term.empty() || parsed.Topic.empty() || parsed.Article.empty() ||
            std::count(stored.begin(), stored.end(), ';') != 2) {
            error = where + "not term;<topic>article;see-also";
            return false;
        }
        // Sizes are taken after the conversion, where an umlaut is one byte instead of the two it
        // has in UTF-8.
        if (parsed.Term.size() > 50 || parsed.Topic.size() > 30 || parsed.SeeAlso.size() > 255) {
            error = where + "term, topic or see-also list too long";
            return false;
        }
        // Compared in capitals, so "Antenne" and "ANTENNE" count as the same term.
        if (!terms.insert(UpperCaseDe(parsed.Term)).second) {
            error = where + "the term \"" + parsed.Term + "\" comes twice";
            return false;
        }
        lines.push_back(stored);
    }
    return true;
}

bool WriteLexicon(const std::vector<std::string>& lines, std::string& error) {
    if (LexiconFile != nullptr) {
        error = "QVLEX is open already";
        return false;
    }
    for (const char* ext : {".DAT", ".IX"})
        std::remove((DataDirectory + "QVLEX" + ext).c_str());
    // The lines go through the program's own import, from a copy beside the data files.
    const std::string copy = DataDirectory + "LEXIKON.TMP";
    {
        // The inner block closes the copy, and so flushes it, before the import opens it.
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\r\n";
        if (!out) {
            error = "cannot write " + copy;
            return false;
        }
    }
    bool ok = OpenLexiconFile();
    if (!ok) {
        error = "cannot create QVLEX";
    } else {
        const int added = ImportLexiconCsv(copy);
        ok = added == static_cast<int>(lines.size());
        if (!ok)
            error =
                "QVLEX took " + std::to_string(added) + " of " + std::to_string(lines.size()) + " articles";
        CloseLexiconFile();
    }
    std::remove(copy.c_str());
    return ok;
}

bool GenerateLexicon(const std::string& source, const std::string& folder, std::string& error) {
    std::vector<std::string> lines;
    if (!ReadLexiconSource(source, lines, error)) return false;
    return InDataFolder(folder, error, [&] { return WriteLexicon(lines, error); });
}
