// Four small windows through which the operator talks to the cluster or tests the spot handling:
// the macro list, the input line with its history ("QVCLUSTERTEXT.TXT"), the spot to send and the
// simulation of a received line. Their texts are built by the plain functions below.
//
// GUI thread only.
#pragma once

#include "cluster/clusterrecs.h"

#include <string>
#include <vector>

class TForm;

constexpr char ClusterTextFileName[] = "QVCLUSTERTEXT.TXT";
constexpr int ClusterTextHistoryLines = 20;

// ---- macros ----
// Names of the macros of the file's lines offered on a channel, sorted.
std::vector<std::string> ClusterMacroNamesFor(const std::vector<std::string>& lines, TClusterChannel channel);
// The command texts a macro sends on a channel, in order (telnet: escapes replaced, CR LF appended).
std::vector<std::string> ClusterMacroSendLines(const std::vector<std::string>& lines, const std::string& name,
                                               TClusterChannel channel);
// The lines of "QVCLUSTERMACROS.TXT" in the data directory; none when it is missing.
std::vector<std::string> LoadClusterMacroLines();
// Sends the macro's commands with ClusterSendText.
void SendClusterMacro(const std::string& name, TClusterChannel channel);

// ---- input history ----
std::vector<std::string> LoadClusterTextHistory();
// Moves or inserts the text at the top, keeps at most 20 lines, writes the file (owner only).
void RememberClusterText(const std::string& text);
// The history update alone.
void UpdateClusterTextHistory(std::vector<std::string>& history, const std::string& text);

// Whether a node's unfinished line asks for a password ("password:", "passwort:"), so that what is
// typed next stays out of the history.
bool ClusterAwaitsPassword();
bool IsPasswordPrompt(const std::string& pendingText);

// ---- spot and simulation ----
// "DX de " + own + ":  " + freq + "  " + call + "   " + remark + "  " + hh:mm + "Z".
std::string ClusterSpotSendText(const std::string& ownCall, const std::string& freq, const std::string& call,
                                const std::string& remark, const std::string& hhmm);
// The line a simulation feeds to the parser.
std::string ClusterSimulationLine(const std::string& ownCall, const std::string& freq,
                                  const std::string& call, const std::string& remark,
                                  const std::string& hhmm);
// Parses the simulated line on channel 0 and refreshes the views.
void RunClusterSimulation(const std::string& line);

// ---- windows ----
// "Cluster (Macros)" for a channel, modal.
void ShowClusterMacros(TClusterChannel channel);
// Results of the input line.
enum class TClusterInputResult { Ok, Cancel, Macro };
// The input line: caption, example text, initial text (the text typed on return), whether "F12:"
// shows. The text is remembered in the history whatever the result, unless secret is set (the node
// asked for a password).
TClusterInputResult ShowClusterInputLine(const std::string& caption, const std::string& example,
                                         std::string& text, bool showMacroButton, bool secret = false);
// "DXCluster" / "DX-Spot senden": true with the spot line to send.
bool ShowDxSpotSend(std::string& spotText);
// "Cluster-Simulation": true after a line was parsed.
bool ShowClusterSimulation();
