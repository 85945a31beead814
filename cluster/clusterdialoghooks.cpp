/*
 * Plugs the dialogs into the hooks of the cluster window and of the send routines, so that those
 * callers need not know the dialogs. ClusterAskSendText asks for nothing and sends nothing until
 * its input hook is set here, so the installation has to come before the first use. The entity
 * statistics are also looked up here, because they need the statistics file opened and positioned
 * first.
 */
#include "cluster/clusterdialoghooks.h"

#include "cluster/clusterarchiv.h"
#include "cluster/clusterbrowser.h"
#include "cluster/clustermakro.h"
#include "cluster/clustersetupdlg.h"
#include "cluster/clusterarchivwin.h"
#include "cluster/clusterwin.h"
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "stats/dxccawardbrow.h"
#include "stats/statistikeine.h"

void ShowClusterEntityStatistics(const std::string& dxccPrefix) {
    if (!OpenStatisticsFile()) return;
    // The key is "X" and the prefix padded to 8 places, so "DL" is looked up as "X", "DL" and six
    // blanks and cannot match a longer prefix.
    const std::string key = "X" + PadStr(dxccPrefix, 8);
    StatisticsFile->ReadFirst(1);
    if (DbShellStatus == 0) StatisticsFile->ReadSearch(1, key);
    bool found = DbShellStatus == 0;
    if (found) {
        std::string current;
        // The search may stop on a neighbouring key, so the key of the record reached is rebuilt
        // and compared.
        StatisticsFile->BuildKey(1, current);
        found = current.compare(0, key.size(), key) == 0;
    }
    // A prefix without statistics is a normal result, so its status must not stay behind for the
    // next file access.
    DbShellStatus = 0;
    if (found) ShowEntityStatistics(0, 1, false, true);
    CloseStatisticsFile();
}

void InstallClusterDialogHooks() {
    ClusterEntityStatisticsHook = ShowClusterEntityStatistics;
    ClusterDxccAwardHook = [](TForm& owner) { ShowDxccAwardBrowser(&owner); };
    TClusterBrow::SearchDialogHook = [](TClusterBrow& window) {
        return ShowClusterSearch(&window, window.Brow);
    };
    TClusterBrow::DxArchiveHook = [](TClusterBrow& window) { ShowDxClusterArchive(&window); };
    TClusterBrow::WwvArchiveHook = [](TClusterBrow& window) { ShowWwvClusterArchive(&window); };
    TClusterBrow::SpotDialogHook = [](TClusterBrow&, std::string& spotText) {
        return ShowDxSpotSend(spotText);
    };
    TClusterBrow::SimulationHook = [](TClusterBrow&) { ShowClusterSimulation(); };
    TClusterBrow::StatSettingsHook = [](TClusterBrow& window) {
        return ShowSetupStatTabCluster(&window, true);
    };
    TClusterBrow::LoadTextHistoryHook = [] { return LoadClusterTextHistory(); };
    TClusterBrow::RememberTextHook = [](const std::string& text) {
        // What is typed for a node's password prompt is never kept.
        if (!ClusterAwaitsPassword()) RememberClusterText(text);
    };
    ClusterAskTextHook = [](TClusterTextAsk& ask) {
        const TClusterInputResult result =
            ShowClusterInputLine(ask.Caption, ask.Hint, ask.Text, ask.MacroButton, ClusterAwaitsPassword());
        // The dialog's own result is turned into the numbers the asking routine knows: 6 for the
        // macro button, 1 for OK and 2 for anything else.
        if (result == TClusterInputResult::Macro) return ClusterAskMacro;
        return result == TClusterInputResult::Ok ? ClusterAskOk : 2;
    };
    ShowClusterMacrosHook = [](TClusterChannel channel) { ShowClusterMacros(channel); };
    ShowClusterSetupHook = [](int& page) {
        int32_t p = page;
        ShowClusterSetup(p);
        page = p;
    };
}
