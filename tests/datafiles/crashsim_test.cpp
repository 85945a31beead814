// Power cuts in the middle of the entry window's saves (the crash simulator of crashsim.h). CrashSim.*
// runs the writer's four workloads (adds, updates, deletes, mixed) and checks the images of random
// cuts under one disk model per test; CrashSimFlushOff.* does the same for the changes the lists make
// with auto-flush off (updates, mixed, the QSL toggle) on a logbook saved and closed before;
// CrashSimHeldRewrites.* adds into slots held rewrites and deletes let go of, with auto-flush off;
// CrashSimForced.* checks, every run, cuts that once failed; CrashSimDisk.* checks the disk models
// themselves on small journals written through the file primitives.
//
//   build/test/tests/datafiles/datafiles_tests --gtest_filter='CrashSim*'
//
// A failure names the model, the workload, the cut, what was under way and which known fault it
// looks like; every failing image is listed in one line on stdout. QV_CRASHSIM_CUTS=0 checks every
// cut instead of the random ones (minutes); QV_CRASHSIM_KEEP=<dir> keeps the failing images; the
// larger campaign is bench/crashsim.
#include "tests/datafiles/crashsim.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// ---- the disk models ----

class TJournalDir {
public:
    TJournalDir() { Journal.Start(Dir.Path()); }
    ~TJournalDir() { Journal.Stop(); }

    int32_t Create(const std::string& name) {
        int32_t h = -1;
        EXPECT_TRUE(OsCreateFile(Dir.File(name), h));
        return h;
    }
    void Write(int32_t h, int64_t pos, const std::string& bytes) {
        uint32_t done = 0;
        EXPECT_TRUE(OsWriteAt(h, pos, bytes.data(), static_cast<uint32_t>(bytes.size()), done));
    }

    // Every image of every cut under the model, in as many variants.
    std::vector<TDirImage> Images(TDiskModel model, size_t cut, int variants = 60) {
        std::vector<TDirImage> images;
        CrashImages(Journal, {cut}, model, variants, 5,
                    [&](size_t, int, const TDirImage& image) { images.push_back(image); });
        return images;
    }

    TTempDir Dir;
    TDiskJournal Journal;
};

std::string Filled(size_t n, char c) {
    return std::string(n, c);
}

TEST(CrashSimDisk, TheJournalReplaysToTheFilesOnDisk) {
    TJournalDir d;
    int32_t a = d.Create("A.DAT");
    d.Write(a, 0, "header");
    d.Write(a, 5000, "far");
    EXPECT_TRUE(OsTruncateFile(a, 5001));
    EXPECT_TRUE(OsFlushFile(a));
    EXPECT_TRUE(OsCloseFile(a));
    EXPECT_TRUE(OsCopyFile(d.Dir.File("A.DAT"), d.Dir.File("B.DAT")));
    EXPECT_TRUE(OsRenameFile(d.Dir.File("B.DAT"), d.Dir.File("C.SAV")));
    int32_t x = d.Create("X.IX");
    d.Write(x, 3, "x");
    EXPECT_TRUE(OsCloseFile(x));
    EXPECT_TRUE(OsDeleteFile(d.Dir.File("X.IX")));
    d.Journal.Stop();
    const std::vector<TDirImage> end = d.Images(TDiskModel::Ordered, d.Journal.Size(), 1);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0], ReadDirImage(d.Dir.Path()));
    EXPECT_EQ(end[0].count("X.IX"), 0u);
    EXPECT_EQ(end[0].at("C.SAV").size(), 5001u);
}

// Two writes into one page after the sync: the second never survives without the first, and every
// other combination turns up.
TEST(CrashSimDisk, LossIsPageConsistent) {
    for (TDiskModel model : {TDiskModel::StrictPosix, TDiskModel::OneCache}) {
        TJournalDir d;
        int32_t a = d.Create("A.DAT");
        d.Write(a, 0, Filled(8192, '0'));
        EXPECT_TRUE(OsFlushFile(a));
        d.Write(a, 100, "1");
        d.Write(a, 200, "2");
        d.Write(a, 4196, "3"); // the next page
        std::set<std::string> seen;
        for (const TDirImage& image : d.Images(model, d.Journal.Size())) {
            const std::string& bytes = image.at("A.DAT");
            ASSERT_EQ(bytes.size(), 8192u);
            const std::string state{bytes[100], bytes[200], bytes[4196]};
            EXPECT_FALSE(state[0] == '0' && state[1] == '2') << DiskModelName(model);
            seen.insert(state);
        }
        EXPECT_EQ(seen, (std::set<std::string>{"000", "003", "100", "103", "120", "123"}))
            << DiskModelName(model);
    }
}

// The cases where the models part: what one file's sync promises for another, and the length a write
// gave.
TEST(CrashSimDisk, WhatASyncMakesDurable) {
    struct TCase {
        const char* What;
        TDiskModel Model;
        bool BothDurable; // A's and B's bytes in every image
    };
    const TCase cases[] = {
        {"ordered", TDiskModel::Ordered, true},
        {"a sync of B promises nothing for A", TDiskModel::StrictPosix, false},
        {"a sync of B flushes the one cache", TDiskModel::OneCache, true},
    };
    for (const TCase& c : cases) {
        TJournalDir d;
        int32_t a = d.Create("A.DAT");
        int32_t b = d.Create("B.IX");
        EXPECT_TRUE(OsFlushFile(a));
        d.Write(a, 0, "aaaa");
        d.Write(b, 0, "bbbb");
        EXPECT_TRUE(OsFlushFile(b));
        bool always = true;
        for (const TDirImage& image : d.Images(c.Model, d.Journal.Size())) {
            EXPECT_EQ(image.at("B.IX"), "bbbb") << c.What;
            always = always && image.at("A.DAT") == "aaaa";
            // A write is whole or absent per page, and the length it gave may be lost.
            const std::string& bytes = image.at("A.DAT");
            EXPECT_TRUE(bytes.empty() || bytes == "aaaa" || bytes == std::string(4, '\0')) << c.What;
        }
        EXPECT_EQ(always, c.BothDurable) << c.What;
    }
}

// A file system that allocates late keeps what was written over existing bytes and loses what grew
// the file, until the file's own sync.
TEST(CrashSimDisk, AppendsLastKeepsInPlaceWritesOnly) {
    TJournalDir d;
    int32_t a = d.Create("A.DAT");
    d.Write(a, 0, Filled(5000, '0'));
    EXPECT_TRUE(OsFlushFile(a));
    d.Write(a, 100, "1");
    d.Write(a, 4990, "2222222222"); // in place, up to the end
    d.Write(a, 5000, "growing");
    d.Write(a, 6000, "3");
    int32_t b = d.Create("B.IX");
    d.Write(b, 0, "bbbb");
    EXPECT_TRUE(OsFlushFile(b));
    const std::vector<TDirImage> images = d.Images(TDiskModel::AppendsLast, d.Journal.Size());
    ASSERT_EQ(images.size(), 1u);
    const std::string& bytes = images[0].at("A.DAT");
    ASSERT_EQ(bytes.size(), 5000u);
    EXPECT_EQ(bytes[100], '1');
    // The write in place stands, the page's later growth does not.
    EXPECT_EQ(bytes.substr(4990), "2222222222");
    EXPECT_EQ(images[0].at("B.IX"), "bbbb");
}

// A write across a page boundary loses its first page and keeps the rest; a write inside one page
// stays whole, and bytes the file grew by that no kept write gave read as zero.
TEST(CrashSimDisk, TornWritesLoseTheFirstPageOfAWriteAcrossPages) {
    TJournalDir d;
    int32_t a = d.Create("A.DAT");
    d.Write(a, 0, Filled(4100, '0'));
    EXPECT_TRUE(OsFlushFile(a));
    d.Write(a, 10, "in");               // one page: kept
    d.Write(a, 4000, Filled(200, 'x')); // 4000..4199, across the boundary at 4096
    d.Write(a, 8190, Filled(10, 'y'));  // grows the file, across the boundary at 8192
    const std::vector<TDirImage> images = d.Images(TDiskModel::TornWrites, d.Journal.Size());
    ASSERT_EQ(images.size(), 1u);
    const std::string& bytes = images[0].at("A.DAT");
    ASSERT_EQ(bytes.size(), 8200u);
    EXPECT_EQ(bytes.substr(10, 2), "in");
    EXPECT_EQ(bytes.substr(4000, 96), Filled(96, '0'));
    EXPECT_EQ(bytes.substr(4096, 104), Filled(104, 'x'));
    EXPECT_EQ(bytes.substr(4200, 3992), std::string(3992, '\0'));
    EXPECT_EQ(bytes.substr(8192), Filled(8, 'y'));
}

// ---- the logbook ----

int Cuts(int fallback) {
    const char* env = std::getenv("QV_CRASHSIM_CUTS");
    return env != nullptr ? std::atoi(env) : fallback;
}

// The workloads under one model; every failing image fails the test with its report.
void RunModel(TDiskModel model, int cuts, int variants,
              const std::vector<TCrashWorkload>& workloads = {TCrashWorkload::Adds, TCrashWorkload::Updates,
                                                              TCrashWorkload::Deletes, TCrashWorkload::Mixed},
              bool autoFlush = true) {
    TCrashTally all;
    uint32_t seed = autoFlush ? 8500 : 9100;
    for (TCrashWorkload workload : workloads) {
        TSimDir work, images;
        TCrashPlan plan;
        plan.Workload = workload;
        plan.AutoFlush = autoFlush;
        plan.Model = model;
        plan.Seed = ++seed;
        plan.Qsos = 300;
        plan.Ops = 16;
        plan.Cuts = Cuts(cuts);
        plan.Variants = variants;
        TCrashTally tally;
        RunCrashPlan(work.Path(), images.Path(), plan, tally, 4);
        ASSERT_TRUE(tally.WriterProblem.empty())
            << CrashWorkloadName(workload) << ": " << tally.WriterProblem;
        all.Images += tally.Images;
        all.Failed += tally.Failed;
        all.LosingBefore += tally.LosingBefore;
        all.QsosLostBefore += tally.QsosLostBefore;
        for (const auto& [shape, count] : tally.Shapes)
            all.Shapes[shape] += count;
        for (const std::string& report : tally.Reports)
            ADD_FAILURE() << report;
        for (const std::string& line : tally.Lines)
            std::printf("  %s\n", line.c_str());
        std::printf("%s, %s%s: %zu journal steps, %s\n", DiskModelName(model), CrashWorkloadName(workload),
                    autoFlush ? "" : ", auto-flush off", tally.Steps, CrashTallyText(tally).c_str());
    }
    EXPECT_EQ(all.Failed, 0) << DiskModelName(model) << ": " << CrashTallyText(all);
}

TEST(CrashSim, OrderedDisk) {
    RunModel(TDiskModel::Ordered, 40, 1);
}

TEST(CrashSim, StrictPosixDisk) {
    RunModel(TDiskModel::StrictPosix, 20, 3);
}

TEST(CrashSim, OneCacheDisk) {
    RunModel(TDiskModel::OneCache, 20, 3);
}

TEST(CrashSim, AppendsLastDisk) {
    RunModel(TDiskModel::AppendsLast, 20, 1);
}

// The lists' changes: auto-flush off, nothing flushed before the close.
const std::vector<TCrashWorkload> FlushOffWorkloads = {TCrashWorkload::Updates, TCrashWorkload::Mixed,
                                                       TCrashWorkload::QslToggles};

TEST(CrashSimFlushOff, OrderedDisk) {
    RunModel(TDiskModel::Ordered, 15, 1, FlushOffWorkloads, false);
}

TEST(CrashSimFlushOff, StrictPosixDisk) {
    RunModel(TDiskModel::StrictPosix, 10, 2, FlushOffWorkloads, false);
}

TEST(CrashSimFlushOff, OneCacheDisk) {
    RunModel(TDiskModel::OneCache, 8, 2, FlushOffWorkloads, false);
}

TEST(CrashSimFlushOff, AppendsLastDisk) {
    RunModel(TDiskModel::AppendsLast, 20, 1, FlushOffWorkloads, false);
}

// Auto-flush off as an import or a contest copy writes, on a disk that keeps the later pages of a
// write across a page boundary and not its first: an add whose main section is torn so leaves a main
// section with its first bytes zero, which must not come back as a QSO (number 0, no entries).
TEST(CrashSimTornWrites, NoQsoIsMadeOfATornMainSection) {
    RunModel(TDiskModel::TornWrites, 30, 1, {TCrashWorkload::TornAdds}, false);
}

// Auto-flush off as an import writes: a QSO rewritten twice and deleted, a new one added into the
// slots that let go of, and now and then a durable update whose flush frees the rounds' old sections.
// Every fourth cut: the faults lie in a few cuts between an add's sections and its main section.
TEST(CrashSimHeldRewrites, NoQsoIsBuiltFromAnotherQsosSections) {
    for (TDiskModel model : {TDiskModel::StrictPosix, TDiskModel::OneCache}) {
        TSimDir work, images;
        TCrashPlan plan;
        plan.Workload = TCrashWorkload::HeldRewrites;
        plan.AutoFlush = false;
        plan.Model = model;
        plan.Seed = 9301;
        // A logbook of many pages, so that an add's sections and its main section lie on different ones.
        plan.Qsos = 300;
        plan.Ops = 28;
        plan.Cuts = 0;
        plan.Stride = 4;
        plan.Variants = 3;
        TCrashTally tally;
        RunCrashPlan(work.Path(), images.Path(), plan, tally, 4);
        ASSERT_TRUE(tally.WriterProblem.empty()) << tally.WriterProblem;
        for (const std::string& report : tally.Reports)
            ADD_FAILURE() << report;
        for (const std::string& line : tally.Lines)
            std::printf("  %s\n", line.c_str());
        std::printf("%s, held rewrites: %zu journal steps, %s\n", DiskModelName(model), tally.Steps,
                    CrashTallyText(tally).c_str());
        EXPECT_EQ(tally.Failed, 0) << DiskModelName(model) << ": " << CrashTallyText(tally);
    }
}

// Cuts that once failed and that the random choice above does not pick; each is checked every run.
struct TForcedCut {
    const char* What;
    TDiskModel Model;
    TCrashWorkload Workload;
    bool AutoFlush;
    uint32_t Seed;
    size_t Cut;
    int Variants; // the failing variant is the last one
};

const TForcedCut ForcedCuts[] = {
    {"a torn rewrite of a QSO's sections was rebuilt as a QSO", TDiskModel::StrictPosix,
     TCrashWorkload::QslToggles, false, 9103, 18, 2},
};

TEST(CrashSimForced, CutsThatOnceFailed) {
    for (const TForcedCut& f : ForcedCuts) {
        SCOPED_TRACE(f.What);
        TSimDir work, images;
        TCrashPlan plan;
        plan.Workload = f.Workload;
        plan.AutoFlush = f.AutoFlush;
        plan.Model = f.Model;
        plan.Seed = f.Seed;
        plan.Qsos = 300;
        plan.Ops = 16;
        plan.Variants = f.Variants;
        plan.Forced = {f.Cut};
        TCrashTally tally;
        RunCrashPlan(work.Path(), images.Path(), plan, tally, 4);
        ASSERT_TRUE(tally.WriterProblem.empty()) << tally.WriterProblem;
        for (const std::string& report : tally.Reports)
            ADD_FAILURE() << report;
        EXPECT_EQ(tally.Images, f.Variants);
        EXPECT_EQ(tally.Failed, 0) << CrashTallyText(tally);
    }
}

} // namespace
