/*
 * Records the file changes made in one directory and rebuilds from that record what a disk may
 * hold if power fails after a given step. Start reads the directory's files and installs a
 * process-wide hook, through which Take appends one step per change until Stop. CrashImages then
 * feeds those steps in order to a TReplay, which keeps for each file its current bytes, its
 * durable bytes and the pieces written in between. At each requested cut the replay mixes these by
 * the chosen model into a directory image and hands it to the caller's check. WriteDirImage can
 * put such an image on a real disk.
 */
#include "tests/support/crash_disk.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace {

// The unit of loss: pieces are grouped by Offset / PageBytes, and losing one also loses the later
// ones of that page.
constexpr int64_t PageBytes = 4096;

// The hook is a plain function with no context argument, so it finds the running journal here.
// Null while none runs.
TDiskJournal* Active = nullptr;

void JournalHook(const TOsJournalEntry& entry) {
    if (Active != nullptr) Active->Take(entry);
}

struct TPiece {
    int64_t Offset = 0;
    std::string Bytes; // never across a page boundary
    bool InPlace = false; // inside the bytes the file had at its durable point and every cut since
    bool TornHead = false; // the part in the first page of a write that spans several
};

// While Changed is false, Pending and Sizes are empty and, except under Ordered, Durable equals
// Now. Under Ordered only Now is kept up and Durable stays empty, since Image returns Now
// directly.
struct TFile {
    std::string Now;     // after every step so far
    std::string Durable; // at the durable point
    // In journal order; the survivor methods lay them over Durable front to back, so later bytes
    // win.
    std::vector<TPiece> Pending;
    // The lengths the file had at and since the durable point.
    std::vector<int64_t> Sizes;
    // The least length the file had since the durable point: bytes below it were written in place.
    int64_t Floor = 0;
    bool Changed = false; // since the durable point
};

// The model is fixed at construction because it decides what gets recorded, not just how Image
// reads it. Apply moves the state forward one step and cannot go back; Image leaves it untouched,
// so several variants can be drawn at one cut.
class TReplay {
public:
    TReplay(const TDirImage& start, TDiskModel model) : Model(model) {
        for (const auto& [name, bytes] : start) {
            TFile f;
            f.Now = bytes;
            if (Model != TDiskModel::Ordered) f.Durable = bytes;
            f.Floor = static_cast<int64_t>(bytes.size());
            // Taken before the push_back, so it is the index the new file will get.
            Names[name] = Files.size();
            Files.push_back(std::move(f));
        }
    }

    void Apply(const TJournalStep& step) {
        switch (step.Change) {
        case TOsChange::Create: {
            auto it = Names.find(step.Name);
            if (it != Names.end()) {
                // Creating over an existing name empties the same TFile instead of starting a new
                // one. Its durable bytes remain, so a cut before the next sync can bring the old
                // content back.
                Resize(Files[it->second], 0);
            } else {
                Names[step.Name] = NewFile();
            }
            break;
        }
        case TOsChange::Write: {
            TFile& f = FileOf(step.Name);
            const int64_t end = step.Offset + static_cast<int64_t>(step.Bytes.size());
            // A write past the end leaves a gap of zeros: 5 bytes at 20 in a 10-byte file make it
            // 25 long. The gap gets no piece of its own.
            if (static_cast<int64_t>(f.Now.size()) < end) f.Now.resize(static_cast<size_t>(end), '\0');
            f.Now.replace(static_cast<size_t>(step.Offset), step.Bytes.size(), step.Bytes);
            AddPieces(f, step.Offset, step.Bytes);
            NoteSize(f);
            break;
        }
        case TOsChange::Truncate:
            Resize(FileOf(step.Name), step.Offset);
            break;
        case TOsChange::Flush:
            if (Model == TDiskModel::StrictPosix || Model == TDiskModel::AppendsLast) {
                MakeDurable(FileOf(step.Name));
            } else if (Model == TDiskModel::OneCache || Model == TDiskModel::TornWrites) {
                // Files without a name any more are synced too, which does no harm: Image walks
                // Names only.
                for (TFile& f : Files)
                    MakeDurable(f);
            }
            break;
        case TOsChange::Close:
            break;
        case TOsChange::Delete:
            // The entry in Files stays, because erasing it would shift the indices held in Names.
            Names.erase(step.Name);
            break;
        case TOsChange::Rename: {
            auto it = Names.find(step.Name);
            if (it == Names.end()) throw std::runtime_error("journal renames unknown file " + step.Name);
            const size_t id = it->second;
            Names.erase(it);
            // The file keeps its durable point and pending pieces under the new name, so renaming
            // does not save unsynced bytes. A file that had the target name loses its name.
            Names[step.Target] = id;
            break;
        }
        case TOsChange::Copy: {
            // A copy, not a reference: NewFile may reallocate Files. The target starts with
            // nothing durable, so all its bytes are pending.
            const std::string bytes = FileOf(step.Name).Now;
            const size_t id = NewFile();
            Names[step.Target] = id;
            TFile& f = Files[id];
            f.Now = bytes;
            AddPieces(f, 0, bytes);
            NoteSize(f);
            break;
        }
        }
    }

    // keepRate < 0: every write that may be lost is lost, and the durable length stays.
    TDirImage Image(std::mt19937& rng, double keepRate) const {
        TDirImage image;
        for (const auto& [name, id] : Names) {
            const TFile& f = Files[id];
            // For an unchanged file Now is also the durable content, and it takes no random draws.
            if (Model == TDiskModel::Ordered || !f.Changed)
                image[name] = f.Now;
            else if (Model == TDiskModel::AppendsLast)
                image[name] = InPlaceSurvivor(f);
            else if (Model == TDiskModel::TornWrites)
                image[name] = TornSurvivor(f);
            else
                image[name] = Survivor(f, rng, keepRate);
        }
        return image;
    }

private:
    // Every write in place since the durable point, none that grew the file. Per page in journal order,
    // so that a page never keeps a later piece without the earlier ones.
    static std::string InPlaceSurvivor(const TFile& f) {
        std::string out = f.Durable;
        std::map<int64_t, bool> stopped; // page -> an appended piece came first
        for (const TPiece& p : f.Pending) {
            bool& stop = stopped[p.Offset / PageBytes];
            // With 5000 durable bytes, a write of 200 at 4900 ends at 5100 and is not in place. A
            // later write at 4200 shares page 1 and is lost with it, while one at 100 in page 0 is
            // kept.
            stop = stop || !p.InPlace;
            if (stop) continue;
            // Stays inside out: an in-place piece ends at or below Floor, which never exceeds the
            // durable length.
            out.replace(static_cast<size_t>(p.Offset), p.Bytes.size(), p.Bytes);
        }
        // Truncations count, growth does not: 6000 durable bytes cut to 5000 and grown to 7000 end
        // up 5000 long.
        out.resize(static_cast<size_t>(f.Floor), '\0');
        return out;
    }

    // Every write since the durable point but the first-page parts of those that span several pages;
    // per page in journal order, so that a page never keeps a later piece without the earlier ones.
    static std::string TornSurvivor(const TFile& f) {
        std::string out = f.Durable;
        std::map<int64_t, bool> stopped; // page -> a torn head came first
        for (const TPiece& p : f.Pending) {
            bool& stop = stopped[p.Offset / PageBytes];
            // A write of 5000 bytes at 4000 loses its 96 bytes in page 0 and keeps those in pages
            // 1 and 2. A later write at 100 is lost as well, as page 0 has stopped.
            stop = stop || p.TornHead;
            if (stop) continue;
            const size_t end = static_cast<size_t>(p.Offset) + p.Bytes.size();
            if (out.size() < end) out.resize(end, '\0');
            out.replace(static_cast<size_t>(p.Offset), p.Bytes.size(), p.Bytes);
        }
        // Needed even when the last pieces were kept, since a later truncation may have shortened
        // the file.
        out.resize(
            static_cast<size_t>(f.Sizes.empty() ? static_cast<int64_t>(f.Durable.size()) : f.Sizes.back()),
            '\0');
        return out;
    }

    std::string Survivor(const TFile& f, std::mt19937& rng, double keepRate) const {
        std::string out = f.Durable;
        // Leaves before any random draw, so this result depends on the durable point alone.
        if (keepRate < 0) return out;
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        // The pieces of each page in journal order; a page keeps a prefix of them.
        std::map<int64_t, std::vector<size_t>> pages;
        for (size_t i = 0; i < f.Pending.size(); ++i)
            pages[f.Pending[i].Offset / PageBytes].push_back(i);
        std::vector<bool> kept(f.Pending.size(), false);
        for (const auto& [page, pieces] : pages) {
            size_t keep = pieces.size();
            // keepRate is the chance that a page keeps all its pieces; otherwise at least the last
            // is lost. With three pieces and 0.9, all survive nine times in ten, else 0, 1 or 2
            // do, equally likely. A page in the map has at least one piece, so size() - 1 cannot
            // wrap.
            if (chance(rng) >= keepRate)
                keep = std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng);
            for (size_t i = 0; i < keep; ++i)
                kept[pieces[i]] = true;
        }
        for (size_t i = 0; i < f.Pending.size(); ++i) {
            if (!kept[i]) continue;
            const TPiece& p = f.Pending[i];
            const size_t end = static_cast<size_t>(p.Offset) + p.Bytes.size();
            if (out.size() < end) out.resize(end, '\0');
            out.replace(static_cast<size_t>(p.Offset), p.Bytes.size(), p.Bytes);
        }
        int64_t length = static_cast<int64_t>(f.Durable.size());
        if (!f.Sizes.empty()) {
            // The length is drawn apart from the pieces, so a kept write can still be cut off. The
            // second branch may also pick the latest: for sizes 100, 300, 200 the 200 comes up two
            // times in three.
            length = chance(rng) < 0.5
                         ? f.Sizes.back()
                         : f.Sizes[std::uniform_int_distribution<size_t>(0, f.Sizes.size() - 1)(rng)];
        }
        out.resize(static_cast<size_t>(length), '\0');
        return out;
    }

    size_t NewFile() {
        TFile f;
        // Marked changed with length 0 on record, so a cut right after the creation can show an
        // empty file under the new name.
        f.Changed = true;
        f.Sizes.push_back(0);
        Files.push_back(std::move(f));
        return Files.size() - 1;
    }

    // The reference holds only until the next NewFile, which may move the vector's elements.
    TFile& FileOf(const std::string& name) {
        auto it = Names.find(name);
        if (it == Names.end()) throw std::runtime_error("journal changes unknown file " + name);
        return Files[it->second];
    }

    // Makes the current content the new base: later writes are in place if they lie within today's
    // length.
    void MakeDurable(TFile& f) {
        if (!f.Changed) return;
        f.Durable = f.Now;
        f.Pending.clear();
        f.Sizes.clear();
        f.Floor = static_cast<int64_t>(f.Now.size());
        f.Changed = false;
    }

    // Call it after Now has changed. The first call since the durable point also records the
    // durable length, as the cut may restore it. Only repeats in a row are dropped: 100, 300, 100
    // keeps three entries.
    void NoteSize(TFile& f) {
        f.Changed = true;
        if (Model == TDiskModel::Ordered) return;
        if (f.Sizes.empty()) f.Sizes.push_back(static_cast<int64_t>(f.Durable.size()));
        const auto size = static_cast<int64_t>(f.Now.size());
        if (f.Sizes.back() != size) f.Sizes.push_back(size);
    }

    void AddPieces(TFile& f, int64_t offset, const std::string& bytes) {
        if (Model == TDiskModel::Ordered) return;
        // Compares the pages of the first and last byte, hence the - 1: 4096 bytes at 0 stay in
        // one page, the same at 1 span two.
        const bool spans =
            offset / PageBytes != (offset + static_cast<int64_t>(bytes.size()) - 1) / PageBytes;
        size_t done = 0;
        while (done < bytes.size()) {
            const int64_t at = offset + static_cast<int64_t>(done);
            const size_t room = static_cast<size_t>(PageBytes - at % PageBytes);
            const size_t n = std::min(room, bytes.size() - done);
            // A write of 5000 bytes at 4000 becomes pieces of 96, 4096 and 808 bytes, the first
            // alone marked as torn head. InPlace is judged by Floor as it is now and not revised
            // later.
            f.Pending.push_back(
                {at, bytes.substr(done, n), at + static_cast<int64_t>(n) <= f.Floor, spans && done == 0});
            done += n;
        }
    }

    // A new length: the bytes it cuts off or adds read as zero once the change has reached the disk.
    void Resize(TFile& f, int64_t length) {
        const auto old = static_cast<int64_t>(f.Now.size());
        f.Now.resize(static_cast<size_t>(length), '\0');
        const int64_t from = std::min(old, length);
        const int64_t to = std::max(old, length);
        // Must come before Floor is lowered. Cutting 6000 durable bytes to 5000 gives a zero piece
        // ending at 6000, in place by the old Floor. By the new one it would count as appended and
        // make InPlaceSurvivor drop every later write to that page.
        if (to > from) AddPieces(f, from, std::string(static_cast<size_t>(to - from), '\0'));
        f.Floor = std::min(f.Floor, length);
        NoteSize(f);
    }

    TDiskModel Model;
    std::vector<TFile> Files;
    std::map<std::string, size_t> Names;
};

const char* ChangeName(TOsChange change) {
    switch (change) {
    case TOsChange::Create:
        return "create";
    case TOsChange::Write:
        return "write";
    case TOsChange::Truncate:
        return "truncate";
    case TOsChange::Flush:
        return "fdatasync";
    case TOsChange::Close:
        return "close";
    case TOsChange::Delete:
        return "delete";
    case TOsChange::Rename:
        return "rename";
    case TOsChange::Copy:
        return "copy";
    }
    return "?";
}

} // namespace

const char* DiskModelName(TDiskModel model) {
    switch (model) {
    case TDiskModel::Ordered:
        return "(a) ordered";
    case TDiskModel::StrictPosix:
        return "(b) strict POSIX";
    case TDiskModel::OneCache:
        return "(c) one disk cache";
    case TDiskModel::AppendsLast:
        return "(d) appends last";
    case TDiskModel::TornWrites:
        return "(e) torn writes";
    }
    return "?";
}

TDiskJournal::~TDiskJournal() {
    // Otherwise the hook would go on calling a destroyed journal.
    Stop();
}

void TDiskJournal::Start(const std::string& dir) {
    // The same journal may be started again; it then drops its steps and reads the directory
    // afresh.
    if (Active != nullptr && Active != this) throw std::runtime_error("another journal is running");
    Dir = dir;
    Initial = ReadDirImage(dir);
    Steps.clear();
    Active = this;
    OsSetJournalHook(JournalHook);
}

void TDiskJournal::Stop() {
    // Destroying an idle journal must not unhook another that is running. The steps and start
    // state stay available after a stop.
    if (Active != this) return;
    OsSetJournalHook(nullptr);
    Active = nullptr;
}

void TDiskJournal::Take(const TOsJournalEntry& entry) {
    auto inside = [this](std::string_view path, std::string& name) {
        // A plain text comparison, so paths must be spelled with the same prefix as Dir. With
        // "/tmp/a/", "/tmp/a/x" gives "x", while "/tmp/a/b/x" leaves a '/' in the name and is
        // refused.
        if (path.size() <= Dir.size() || path.compare(0, Dir.size(), Dir) != 0) return false;
        name = std::string(path.substr(Dir.size()));
        return name.find('/') == std::string::npos;
    };
    TJournalStep step;
    step.Change = entry.Change;
    if (!inside(entry.Path, step.Name)) {
        // A copy into the directory from elsewhere is a new file with unsynced bytes.
        if (entry.Change != TOsChange::Copy || !inside(entry.Target, step.Target)) return;
        // The replay takes a copy's bytes from the source's own TFile, and a file outside has
        // none.
        throw std::runtime_error("a file is copied into the journaled directory from outside");
    }
    if (entry.Change == TOsChange::Rename || entry.Change == TOsChange::Copy) {
        if (!inside(entry.Target, step.Target))
            throw std::runtime_error("a journaled file is moved out of its directory: " +
                                     std::string(entry.Target));
    }
    step.Offset = entry.Offset;
    // Copied here because the replay reads them long after this call.
    if (entry.Change == TOsChange::Write)
        step.Bytes.assign(static_cast<const char*>(entry.Bytes), entry.Count);
    Steps.push_back(std::move(step));
}

// Covers steps from up to but not including to, clipped at the end of the journal. Each line
// begins with a line break, so the text can be appended to a message.
std::string TDiskJournal::Describe(size_t from, size_t to) const {
    std::string text;
    for (size_t i = from; i < to && i < Steps.size(); ++i) {
        const TJournalStep& s = Steps[i];
        text += "\n      " + std::to_string(i) + " " + ChangeName(s.Change) + " " + s.Name;
        if (s.Change == TOsChange::Write)
            text += " @" + std::to_string(s.Offset) + " +" + std::to_string(s.Bytes.size());
        if (s.Change == TOsChange::Truncate) text += " to " + std::to_string(s.Offset);
        if (!s.Target.empty()) text += " -> " + s.Target;
    }
    return text;
}

TDirImage ReadDirImage(const std::string& dir) {
    TDirImage image;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        image[entry.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return image;
}

// Subdirectories are removed too. dir needs its trailing '/', as names are appended to it
// directly.
void WriteDirImage(const std::string& dir, const TDirImage& image) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        std::filesystem::remove_all(entry.path());
    for (const auto& [name, bytes] : image) {
        std::ofstream out(dir + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + dir + name);
    }
}

void CrashImages(const TDiskJournal& journal, std::vector<size_t> cuts, TDiskModel model, int variants,
                 uint32_t seed, const std::function<void(size_t cut, int variant, const TDirImage&)>& check) {
    // Ascending order lets a single replay serve all cuts, going forward only; a cut given twice
    // is checked once.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    TReplay replay(journal.StartState(), model);
    const std::vector<TJournalStep>& steps = journal.AllSteps();
    size_t done = 0;
    for (size_t cut : cuts) {
        if (cut > steps.size()) break;
        // A cut counts applied steps: 3 means steps 0, 1 and 2, and 0 is the start state.
        while (done < cut)
            replay.Apply(steps[done++]);
        // The other models draw nothing at random, so more variants would repeat the same image. A
        // count below 1 still gives one.
        const int count =
            model == TDiskModel::OneCache || model == TDiskModel::StrictPosix ? std::max(variants, 1) : 1;
        for (int variant = 0; variant < count; ++variant) {
            // A fresh generator for each image, seeded by cut and variant, keeps an image
            // independent of how many were drawn before it.
            std::mt19937 rng(seed ^ static_cast<uint32_t>(cut * 2654435761u) ^
                             static_cast<uint32_t>(variant * 40503u));
            static const double rates[] = {0.9, 0.5, 0.2, 0.7};
            // Variants 1, 2, 3 and 4 get 0.5, 0.2, 0.7 and 0.9, then the cycle repeats.
            const double keepRate = variant == 0 ? -1.0 : rates[static_cast<size_t>(variant) % 4];
            check(cut, variant, replay.Image(rng, keepRate));
        }
    }
}
