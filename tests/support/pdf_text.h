// The text of a printed PDF as pdftotext lays it out, for tests that print to a file.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

inline std::string PdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    const std::string command = "pdftotext -layout '" + pdf + "' '" + txt + "'";
    if (std::system(command.c_str()) != 0) return "<pdftotext failed>";
    std::ifstream in(txt);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
