// The crash simulator's larger campaign (the test suite runs CrashSim.* with a few hundred images):
// many writer seeds, every workload, the five disk models, many cuts per run. Prints every failing
// image in one line, the first ones in full, and per model how many images show which fault.
// Exit status 1 when any image fails.
//
//   crashsim [--models abcde] [--workloads adds,updates,deletes,mixed,toggles,held,torn] [--seeds 8]
//            [--cuts 60] [--every 1] [--variants 4] [--qsos 300] [--ops 24] [--reports 3]
//            [--flush on|off] [--keep dir]
//
// --cuts 0 checks every cut of each run (--every n: every n-th). --flush off runs the writer with
// auto-flush off, as the lists change a logbook (default workloads then updates,mixed,toggles,held;
// held: rewrites held back, deletes and adds into the freed slots, now and then a durable update).
// --keep (or QV_CRASHSIM_KEEP) keeps the failing images.
#include "tests/datafiles/crashsim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class TScratchDir {
public:
    TScratchDir() {
        std::error_code ec;
        const std::string base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? "/dev/shm"
                                     : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/qvcrash.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        Dir = pattern + "/";
    }
    ~TScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;
    const std::string& Path() const { return Dir; }

private:
    std::string Dir;
};

[[noreturn]] void Usage() {
    std::fprintf(
        stderr,
        "crashsim [--models abcde] [--workloads adds,updates,deletes,mixed,toggles,held,torn] [--seeds n]\n"
        "         [--cuts n] [--every n] [--variants n] [--qsos n] [--ops n] [--reports n]\n"
        "         [--flush on|off] [--keep dir]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::string models = "abcde";
    std::string workloads;
    bool autoFlush = true;
    int seeds = 8, cuts = 60, every = 1, variants = 4, qsos = 300, ops = 24, reports = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) Usage();
        const std::string value = argv[++i];
        if (arg == "--models")
            models = value;
        else if (arg == "--workloads")
            workloads = value;
        else if (arg == "--seeds")
            seeds = std::atoi(value.c_str());
        else if (arg == "--cuts")
            cuts = std::atoi(value.c_str());
        else if (arg == "--every")
            every = std::atoi(value.c_str());
        else if (arg == "--variants")
            variants = std::atoi(value.c_str());
        else if (arg == "--qsos")
            qsos = std::atoi(value.c_str());
        else if (arg == "--ops")
            ops = std::atoi(value.c_str());
        else if (arg == "--reports")
            reports = std::atoi(value.c_str());
        else if (arg == "--flush" && (value == "on" || value == "off"))
            autoFlush = value == "on";
        else if (arg == "--keep")
            setenv("QV_CRASHSIM_KEEP", value.c_str(), 1);
        else
            Usage();
    }
    if (workloads.empty()) workloads = autoFlush ? "adds,updates,deletes,mixed" : "updates,mixed,toggles,held";
    const std::map<char, TDiskModel> modelOf = {{'a', TDiskModel::Ordered},
                                                {'b', TDiskModel::StrictPosix},
                                                {'c', TDiskModel::OneCache},
                                                {'d', TDiskModel::AppendsLast},
                                                {'e', TDiskModel::TornWrites}};
    const std::map<std::string, TCrashWorkload> workloadOf = {
        {"adds", TCrashWorkload::Adds},          {"updates", TCrashWorkload::Updates},
        {"deletes", TCrashWorkload::Deletes},    {"mixed", TCrashWorkload::Mixed},
        {"toggles", TCrashWorkload::QslToggles}, {"held", TCrashWorkload::HeldRewrites},
        {"torn", TCrashWorkload::TornAdds}};
    std::vector<TCrashWorkload> chosen;
    for (size_t pos = 0; pos <= workloads.size();) {
        const size_t comma = std::min(workloads.find(',', pos), workloads.size());
        auto it = workloadOf.find(workloads.substr(pos, comma - pos));
        if (it == workloadOf.end()) Usage();
        chosen.push_back(it->second);
        pos = comma + 1;
    }
    const auto started = std::chrono::steady_clock::now();
    bool failed = false;
    for (char m : models) {
        auto model = modelOf.find(m);
        if (model == modelOf.end()) Usage();
        TCrashTally all;
        for (int seed = 1; seed <= seeds; ++seed) {
            for (TCrashWorkload workload : chosen) {
                TScratchDir work, images;
                TCrashPlan plan;
                plan.Workload = workload;
                plan.AutoFlush = autoFlush;
                plan.Model = model->second;
                plan.Seed = 85000u + static_cast<uint32_t>(seed) * 17u + static_cast<uint32_t>(workload);
                plan.Qsos = qsos;
                plan.Ops = ops;
                plan.Cuts = cuts;
                plan.Stride = every;
                plan.Variants = variants;
                TCrashTally tally;
                RunCrashPlan(work.Path(), images.Path(), plan, tally, static_cast<size_t>(reports));
                if (!tally.WriterProblem.empty()) {
                    std::printf("%s seed %u: the writer failed: %s\n", CrashWorkloadName(workload), plan.Seed,
                                tally.WriterProblem.c_str());
                    failed = true;
                    continue;
                }
                for (const std::string& line : tally.Lines)
                    std::printf("%s\n", line.c_str());
                for (const std::string& report : tally.Reports)
                    std::printf("%s\n", report.c_str());
                all.Images += tally.Images;
                all.Failed += tally.Failed;
                all.LosingBefore += tally.LosingBefore;
                all.QsosLostBefore += tally.QsosLostBefore;
                for (const auto& [shape, count] : tally.Shapes)
                    all.Shapes[shape] += count;
                std::fflush(stdout);
            }
        }
        std::printf("== %s: %s\n", DiskModelName(model->second), CrashTallyText(all).c_str());
        failed = failed || all.Failed > 0;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%.1f s\n", seconds);
    return failed ? 1 : 0;
}
