// The program's own setting-up of the database layer: the error handler that logs a severe database
// error into "IFD.ERR" (or "KD.ERR" while the engine starts) and tells the operator in German or
// English with a hint for the common causes, the engine start with the program's sizes, and the
// question whether to retry a locked or unreachable file. All texts go through the responder.
#pragma once

#include "engine/dberror.h"

#include <cstdint>
#include <string>

class TFileManagerErrorHandler : public TDbErrorHandler {
public:
    // Run by the exit procedure at every program end; reports only after a severe error.
    void HandleError(bool writeToOutput, bool writeToLog) override;
};

// Installs the handler, starts the engine (0, 160, 32) and the retry dialog. False only when the
// handler cannot be set up; a failing engine start is severe and ends the program.
bool StartFileManager();
void StopFileManager();
// Kinds 5 (rebuild) and 6 (create) answer true at once; the others ask the operator.
bool FileManagerRetryDialog(const std::string& logicalName, uint8_t kind);
// The message of the error box for a displayed code.
std::string FileManagerErrorText(int32_t code);
