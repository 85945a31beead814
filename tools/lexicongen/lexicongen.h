// The lexicon supplied with the system. Its articles are kept in the tree as a UTF-8 text in the
// line form of the lexicon's import file (term;<topic>article;see-also) and stored into "QVLEX"
// through that import, so the program reads them exactly as it reads an imported "DORVEL.CSV".
#pragma once

#include <string>
#include <vector>

// The source lines in Windows-1252. Every line must have a term, a topic and no further ";" in its
// article, and no term may come twice; the first offending line is named in error.
bool ReadLexiconSource(const std::string& path, std::vector<std::string>& lines, std::string& error);

// Replaces "QVLEX" in DataDirectory by these lines (the database engine must be running and the
// lexicon must not be open).
bool WriteLexicon(const std::vector<std::string>& lines, std::string& error);

// The whole run: source file to a data folder; starts the database engine around it unless it runs.
bool GenerateLexicon(const std::string& source, const std::string& folder, std::string& error);
