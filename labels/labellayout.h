// Moving a label design between its records and a container of drawing objects.
//
// A design is its main record (sequence 0) in QVLABELS, followed in key order by continuation records
// (sequence 1, 2 ...) of the same category and name when its objects need more than one 60000-byte
// chunk. Every object lies wholly within one chunk; a chunk ends after its last object, and a zero or
// unknown byte where a tag is expected ends it too. Templates (QVLABELV) are stored the same way.
//
// The callers open the label file (or the template file) and position its buffer on the main record
// of the design before calling; afterwards the buffer holds that main record again.
#pragma once

#include "labels/kdshape.h"

#include <cstdint>
#include <memory>
#include <string>

class TDbFile;

// Creates the object of a stream tag on the container for loading (the constructor arguments of the
// class's table entry). The object classes register themselves; a tag without a class ends the
// chunk like any byte that is no tag.
using TLabelObjectFactory = std::unique_ptr<TLabelObject> (*)(TLabelContainer* owner);
void RegisterLabelObjectClass(char tag, TLabelObjectFactory factory);
TLabelObjectFactory LabelObjectClass(char tag);

// The designer window's changed indicator is cleared (saving, and loading into the drawing sheet);
// installed by the designer, nullptr while it does not exist.
extern void (*ClearDesignerChangedHook)();
// Whether the container is a page of the print preview window (only there texts are asked for at
// print time); installed by the print preview.
extern bool (*IsPrintPreviewPageHook)(TLabelContainer* container);

// Writes the enabled objects of the container that are stored by themselves into the design in
// CurrentLabelRecord, replacing its stream and continuation records. Everything is measured first:
// an object larger than one chunk refuses the save with a message and nothing stored changes; a
// continuation record that cannot be written stops the save with a message and puts the old records
// back. The main record must exist. True when the design was stored; a full disk met on the way is
// still told then.
bool SaveLabelLayout(TLabelContainer& container);
// Creates the design's objects in the container (a drawing sheet or a label panel loses its objects
// first). Loading stops at the first object that cannot be read, keeping the objects created so far.
void LoadLabelLayout(TLabelContainer& container);
// Adds the objects of the template in CurrentLabelTemplateRecord to the container; with sample set
// placeholders show sample values.
void LoadTemplateLayout(TLabelContainer& container, bool sample);

// The next record of the same design (template) in key order; false when there is none, when the
// kept name is empty or when the record now in the buffer has no stream.
bool NextLayoutChunk(const std::string& category, const std::string& name);
bool NextTemplateChunk(const std::string& category, const std::string& name);

// What the template loader prepares in a placeholder ('H') after reading it.
struct TTemplatePlaceholder {
    std::string Text;
    int32_t FieldIndex = 0;
    std::string FieldFormat;
    int32_t QsoRow = 0;
    bool SampleMode = false;
};
// Own-station keys take the station's value, an empty text becomes " ", "RSTr" in field 7 becomes
// "RSTs" in field 6; with sample set the sample tables fill the text by field and by QSO row.
void PrepareTemplatePlaceholder(TTemplatePlaceholder& placeholder, bool sample);
