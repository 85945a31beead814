// The label and QSL card templates (QVLABELV) supplied with the system, so that a new design has
// something to start from: the back of a QSL card with a table of up to three QSOs, a label for one
// QSO and a label for three. Each is made of the designer's own drawing objects (frames, texts and
// placeholders of the template field numbering) and stored as the designer stores a design.
#pragma once

#include "labels/kdshape.h"

#include <string>
#include <vector>

struct TStandardTemplate {
    const char* Category;
    const char* Name;
    double WidthMm, HeightMm;
    int QsoRows; // rows of the QSO table
};

const std::vector<TStandardTemplate>& StandardTemplates();

// Creates the template's objects on the container (which converts millimetres for them).
void BuildTemplateObjects(const TStandardTemplate& t, TLabelContainer& container);

// Replaces QVLABELV in DataDirectory with the templates (the database engine must be running and the
// file must not be open). A category over 10 or a name over 20 characters, or objects that do not
// fit one record, are refused.
bool WriteStandardTemplates(const std::vector<TStandardTemplate>& templates, std::string& error);

// The whole run in a data folder; starts the database engine around it unless it runs already.
bool GenerateLabelTemplates(const std::string& folder, std::string& error);
