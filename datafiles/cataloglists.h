// Catalogue of the label, list, project and selection files: import formats and their field
// assignments, QSL-via and QSL-manager lists, the main window's pictures, the sibling atlas
// product's QSL card index, the project files, label sheets, card formats, label designs, their
// print set-up and symbols, and the QSOs selected for printing or copying. Pairs as in
// datafiles/catalogsettings.h, except the project file (ProjectFile / CurrentProject) and the label
// designs (LabelFile / CurrentLabelRecord).
#pragma once

#include "datafiles/catalog.h"
#include "datafiles/records.h"

#include <cstdint>

// The number of the current logbook (its project number); -1 while no usable logbook is known.
extern int32_t CurrentLogbookNumber;

extern TDbFile* ImportFormatFile; // "QVIH"
extern uint8_t* ImportFormatBuffer;
bool OpenImportFormatFile();
void CloseImportFormatFile();
extern TDbFile* ImportFieldMapFile; // "QVIN"
extern uint8_t* ImportFieldMapBuffer;
bool OpenImportFieldMapFile();
void CloseImportFieldMapFile();
extern TDbFile* QslViaFile; // "QVQSLVIA"
extern uint8_t* QslViaBuffer;
bool OpenQslViaFile();
void CloseQslViaFile();
extern TDbFile* QslManagerFile; // "QVQSLM"
extern uint8_t* QslManagerBuffer;
bool OpenQslManagerFile();
void CloseQslManagerFile();
extern TDbFile* QslManager2File; // "QVQSLO"
extern uint8_t* QslManager2Buffer;
bool OpenQslManager2File();
void CloseQslManager2File();
extern TDbFile* MainPhotoFile; // "QVB"
extern uint8_t* MainPhotoBuffer;
bool OpenMainPhotoFile();
void CloseMainPhotoFile();
extern TDbFile* FnQslImageFile; // "FNQSL", sibling atlas product
extern uint8_t* FnQslImageBuffer;
bool OpenFnQslImageFile();
void CloseFnQslImageFile();
extern TDbFile* ProjectFile; // "QV3PRO"
extern TProjectRecord* CurrentProject;
bool OpenProjectFile();
void CloseProjectFile();
extern TDbFile* PreviousLogbookListFile; // "QVPRO"
extern TProjectRecord* PreviousLogbookListBuffer;
bool OpenPreviousLogbookListFile();
void ClosePreviousLogbookListFile();
extern TDbFile* LabelSheetFile; // "QVL1001"
extern uint8_t* LabelSheetBuffer;
bool OpenLabelSheetFile();
void CloseLabelSheetFile();
extern TDbFile* OwnLabelSheetFile; // "QVL1EE1", label product: "LTPR1EE1"
extern uint8_t* OwnLabelSheetBuffer;
bool OpenOwnLabelSheetFile();
void CloseOwnLabelSheetFile();
extern TDbFile* CardFormatFile; // "QVL1002"
extern uint8_t* CardFormatBuffer;
bool OpenCardFormatFile();
void CloseCardFormatFile();
extern TDbFile* OwnCardFormatFile; // "QVL1EE2", label product: "LTPR1EE2"
extern uint8_t* OwnCardFormatBuffer;
bool OpenOwnCardFormatFile();
void CloseOwnCardFormatFile();
extern TDbFile* LabelTemplateFile; // "QVLABELV"
extern uint8_t* LabelTemplateBuffer;
bool OpenLabelTemplateFile();
void CloseLabelTemplateFile();
extern TDbFile* LabelBFile; // "QVLABELB", label product: "LTLABELB"
extern uint8_t* LabelBBuffer;
bool OpenLabelBFile();
void CloseLabelBFile();
extern TDbFile* LabelFile; // "QVLABELS", label product: "LTLABELS"
extern uint8_t* CurrentLabelRecord;
bool OpenLabelFile();
void CloseLabelFile();
extern TDbFile* LabelPrintSetupFile; // "QVLABELN", label product: "LTLABELN"
extern uint8_t* LabelPrintSetupBuffer;
bool OpenLabelPrintSetupFile();
void CloseLabelPrintSetupFile();
extern TDbFile* LabelTemplateSetupFile; // "QVLABENV"
extern uint8_t* LabelTemplateSetupBuffer;
bool OpenLabelTemplateSetupFile();
void CloseLabelTemplateSetupFile();
extern TDbFile* LabelSymbolFile; // "QVL1004", label product: "LTPR1004"
extern uint8_t* LabelSymbolBuffer;
bool OpenLabelSymbolFile();
void CloseLabelSymbolFile();
extern TDbFile* QsoSelectionFile; // "QVSELECT"
extern uint8_t* QsoSelectionBuffer;
bool OpenQsoSelectionFile();
void CloseQsoSelectionFile();
