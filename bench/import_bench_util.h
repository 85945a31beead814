// What the import benchmarks share: the operator's answers, a clean data directory and the end of a run.
#pragma once

#include "core/responder.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "engine/filemanager.h"
#include "exchange/importtransfer.h"
#include "exchange/logbuchfrage.h"

#include <dirent.h>

#include <cstdio>
#include <string>
#include <utility>

// Answers as the operator: the file is known, it is this one, into a new logbook, duplicates are
// added.
class TBenchResponder final : public TResponder {
public:
    explicit TBenchResponder(std::string file) : File(std::move(file)) {}
    int Message(const TMessageRequest& request) override {
        for (size_t i = 0; i < request.Buttons.size(); ++i)
            if (request.Buttons[i] == "&Ja") return static_cast<int>(i);
        return 0;
    }
    int Modal(const TModalRequest& request) override {
        if (request.FormName == "TOeffneImport") return iwFileKnown;
        if (request.FormName == "TEinfuegefrage") return daAddAll;
        return mrOk;
    }
    bool FileDialog(const TFileDialogRequest&, std::string& fileName) override {
        fileName = File;
        return true;
    }

private:
    std::string File;
};

inline void RemoveDataFiles(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && (name.ends_with(".DAT") || name.ends_with(".IX")))
            std::remove((dir + "/" + name).c_str());
    }
    ::closedir(d);
}

// Ends a run that went through the import window: its statistics and project files closed, the file
// manager stopped and the operator's answers taken back.
inline void EndImportRun() {
    while (StatisticsFile != nullptr)
        CloseStatisticsFile();
    while (ProjectFile != nullptr)
        CloseProjectFile();
    StopFileManager();
    InstallResponder(nullptr);
}
