// vekdata builds into one folder at once, links planted where a build
// writes, and a VEKWHEN.DAT of other lists beside the shipped files: a
// folder holds one build's files, whole, or the checks say it does not.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory_lock.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kLists = VEK_SOURCE_DIR "/../shared/ssa-high-groups";
const fs::path kShipped = VEK_SOURCE_DIR "/data";
const char* const kBuilt[] = {"VEKHIGH.DAT", "VEKWHEN.DAT", "VEKDATES.DAT"};

bool lists_here() { return fs::is_directory(kLists) && fs::exists(kShipped / "VEKHIGH.DAT"); }

// SSA's lists in name order (their dates), those from first to first + count.
void copy_lists(const fs::path& to, std::size_t first, std::size_t count) {
  std::vector<fs::path> lists;
  for (const auto& entry : fs::directory_iterator(kLists)) {
    if (entry.path().extension() == ".txt") lists.push_back(entry.path());
  }
  std::sort(lists.begin(), lists.end());
  ASSERT_EQ(lists.size(), 92u);
  fs::create_directories(to);
  for (std::size_t k = first; k < first + count; ++k) fs::copy_file(lists[k], to / lists[k].filename());
}

RunResult run_vekdata(const std::vector<std::string>& args) {
  return run_command_within(program_command(VEKDATA_PROGRAM, args), 60);
}

// The shipped lists beside the built files, so that check sees whole data.
void add_lists(const fs::path& dir) {
  for (const char* name : {"FAKEVEKS.LST", "VEKWHERE.LST"}) {
    fs::copy_file(kShipped / name, dir / name, fs::copy_options::overwrite_existing);
  }
}

// Two sets of lists (all 92, and the 60 oldest), builds of each alone, and
// three builds at once into one folder, some rounds over: each build ends
// well, and the folder then holds one set's three files, which check passes.
TEST(VekdataBuilds, ThreeAtOnceLeaveOneSetsFiles) {
  if (!lists_here()) GTEST_SKIP() << "no lists at " << kLists;
  ScratchDir dir;
  copy_lists("all", 0, 92);
  copy_lists("older", 0, 60);
  for (const char* set : {"all", "older"}) {
    fs::create_directory(std::string("alone-") + set);
    RunResult alone = run_vekdata({"build", set, std::string("alone-") + set});
    ASSERT_EQ(alone.status, 0) << alone.err;
  }
  fs::create_directory("out");
  add_lists("out");
  for (int round = 0; round < 8; ++round) {
    std::vector<int> pids;
    std::vector<std::FILE*> errs;
    for (int k = 0; k < 3; ++k) {
      std::FILE* err = scratch_stream();
      std::FILE* out = scratch_stream();
      errs.push_back(err);
      pids.push_back(spawn_command(
          program_command(VEKDATA_PROGRAM, {"build", (round + k) % 2 == 0 ? "all" : "older", "out"}),
          fileno(out), fileno(err)));
      std::fclose(out);
    }
    for (int k = 0; k < 3; ++k) {
      int status = wait_vek(pids[k]);
      std::string err = stream_contents(errs[k]);
      EXPECT_EQ(status, 0) << "round " << round << ": " << err;
      // A build that finds another at work says so, and waits.
      if (!err.empty()) {
        EXPECT_EQ(err, "vekdata: out: waiting for another build to finish\n");
      }
    }
    RunResult check = run_vekdata({"check", "out"});
    EXPECT_EQ(check.out, "") << "round " << round;
    EXPECT_EQ(check.status, 0) << "round " << round;
    int from_all = 0, from_older = 0;
    for (const char* name : kBuilt) {
      std::string now = read_file_here((fs::path("out") / name).string());
      from_all += now == read_file_here((fs::path("alone-all") / name).string());
      from_older += now == read_file_here((fs::path("alone-older") / name).string());
    }
    EXPECT_TRUE(from_all == 3 || from_older == 3)
        << "round " << round << ": " << from_all << " of all, " << from_older << " of older";
    for (const char* name : kBuilt) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path("out") / (std::string(name) + ".new"))));
    }
  }
}

// A build that finds the folder's lock held waits for it, writing nothing
// meanwhile, and then builds.
TEST(VekdataBuilds, ASecondBuildWaitsForTheFirst) {
  ScratchDir dir;
  fs::create_directory("lists");
  write_file("lists/a.txt", "AS OF 11/03/03\n001 01\n");
  fs::create_directory("out");
  FileLock lock;
  ASSERT_EQ(lock_file("out/.vekdata.lock", false, &lock), Locking::held);
  std::FILE* out = scratch_stream();
  std::FILE* err = scratch_stream();
  int pid = spawn_command(program_command(VEKDATA_PROGRAM, {"build", "lists", "out"}),
                          fileno(out), fileno(err));
  const std::string waiting = "vekdata: out: waiting for another build to finish\n";
  std::string said;
  for (int k = 0; k < 200 && said != waiting; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    struct stat written;
    if (fstat(fileno(err), &written) != 0) break;
    said.assign(static_cast<std::size_t>(written.st_size), '\0');
    if (pread(fileno(err), said.data(), said.size(), 0) < 0) said.clear();
  }
  EXPECT_EQ(said, waiting);
  for (const char* name : kBuilt) EXPECT_FALSE(fs::exists(fs::path("out") / name)) << name;
  unlock_file(&lock);
  EXPECT_EQ(wait_vek(pid), 0);
  EXPECT_EQ(stream_contents(err), waiting);
  std::fclose(out);
  for (const char* name : kBuilt) EXPECT_TRUE(fs::is_regular_file(fs::path("out") / name)) << name;
}

// Links at the names a build writes, old temporaries and the lock, pointing
// at a file elsewhere or at nothing: the file they point at is never
// written, nor made.
TEST(VekdataBuilds, NeverWritesThroughALink) {
  ScratchDir dir;
  fs::create_directory("lists");
  write_file("lists/a.txt", "AS OF 11/03/03\n001 01\n");
  fs::create_directory("out");
  write_file("victim", "not vekdata's");
  struct Planted {
    std::string name;    // in out
    std::string target;  // what the link names
    std::string err;     // the build's
    int status;
  };
  const Planted cases[] = {
      {"VEKHIGH.DAT.new", "../victim", "", 0},
      {"VEKWHEN.DAT.new", "../victim", "", 0},
      {"VEKDATES.DAT.new", "../victim", "", 0},
      {"VEKWHEN.DAT.new", "../made", "", 0},
      // The final name: the link is replaced, its target left.
      {"VEKWHEN.DAT", "../victim", "", 0},
      {".vekdata.lock", "../made", "vekdata: out/.vekdata.lock: Too many levels of symbolic links\n",
       1},
      {".vekdata.lock", "../victim",
       "vekdata: out/.vekdata.lock: Too many levels of symbolic links\n", 1},
  };
  for (const Planted& c : cases) {
    fs::remove_all("out");
    fs::create_directory("out");
    fs::create_symlink(c.target, "out/" + c.name);
    RunResult built = run_vekdata({"build", "lists", "out"});
    EXPECT_EQ(built.err, c.err) << c.name << " -> " << c.target;
    EXPECT_EQ(built.status, c.status) << c.name << " -> " << c.target;
    EXPECT_EQ(read_file_here("victim"), "not vekdata's") << c.name << " -> " << c.target;
    EXPECT_FALSE(fs::exists(fs::symlink_status("made"))) << c.name << " -> " << c.target;
    if (c.status != 0) continue;
    for (const char* name : kBuilt) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path("out") / name))) << name;
      EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path("out") / (std::string(name) + ".new"))));
    }
  }
}

// VEKWHEN.DAT of the 60 newest lists beside the shipped files of all 92:
// its years contradict VEKDATES.DAT's dates, and check says so.
TEST(VekdataBuilds, CheckRefusesYearsOfOtherLists) {
  if (!lists_here()) GTEST_SKIP() << "no lists at " << kLists;
  ScratchDir dir;
  copy_lists("newer", 32, 60);
  fs::create_directory("built");
  ASSERT_EQ(run_vekdata({"build", "newer", "built"}).status, 0);
  fs::create_directory("mixed");
  for (const char* name : {"VEKHIGH.DAT", "FAKEVEKS.LST", "VEKWHERE.LST", "VEKDATES.DAT"}) {
    fs::copy_file(kShipped / name, fs::path("mixed") / name);
  }
  fs::copy_file("built/VEKWHEN.DAT", "mixed/VEKWHEN.DAT");
  RunResult check = run_vekdata({"check", "mixed"});
  EXPECT_EQ(check.out,
            "mixed/VEKWHEN.DAT: years contradict VEKDATES.DAT for 42304 groups, the first: area "
            "001 group 01 issued 1936-2006, but VEKDATES.DAT shows a later group by 2003-11-03\n");
  EXPECT_EQ(check.status, 1);
  fs::copy_file(kShipped / "VEKWHEN.DAT", "mixed/VEKWHEN.DAT", fs::copy_options::overwrite_existing);
  check = run_vekdata({"check", "mixed"});
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.status, 0);
}

}  // namespace
