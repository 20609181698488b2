// vekscan -o FILE: rows in FILE after a run that succeeded, FILE as it was
// after one that did not, FILE where it must not be replaced, names as long
// as the system allows, standard descriptors that are closed, and what a
// run killed outright leaves; and standard output that fails.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

constexpr uid_t kNobody = 65534;

struct Ran {
  std::string out;
  std::string err;
  int status;
};

// Runs command with standard input empty, its outputs into scratch streams
// but the descriptors in closed closed, as user (unless -1). Status 97:
// that user may not run it.
Ran run_with(const std::vector<std::string>& command, std::vector<int> closed = {},
             int user = -1) {
  std::vector<char*> argv = argv_of(command);
  std::FILE* out = scratch_stream();
  std::FILE* err = scratch_stream();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(fileno(out), 1) < 0 || dup2(fileno(err), 2) < 0) {
      _exit(96);
    }
    if (user >= 0 && (setgid(static_cast<gid_t>(user)) != 0 || setuid(static_cast<uid_t>(user)) != 0)) {
      _exit(99);
    }
    for (int fd : closed) close(fd);
    execvp(argv[0], argv.data());
    _exit(errno == EACCES ? 97 : 98);
  }
  Ran ran;
  ran.status = wait_vek(pid);
  ran.out = stream_contents(out);
  ran.err = stream_contents(err);
  return ran;
}

enum class Kind { fifo, device, link_to_device };

struct RefusedCase {
  const char* name;
  Kind kind;
};

// -o refuses a FILE that is not a regular file: status 2, a message, and
// nothing made or changed. A FIFO's reader would wait forever for rows
// that went to a regular file in its place.
TEST(VekscanOutput, RefusesAFileThatIsNotARegularFile) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "FIFOs and device nodes are POSIX's";
  const RefusedCase cases[] = {
      {"a FIFO", Kind::fifo},
      {"a device node (made as root)", Kind::device},
      {"a link to /dev/null", Kind::link_to_device},
  };
  for (const RefusedCase& c : cases) {
    ScratchDir dir;
    write_fixture();
    write_file("a", "123-45-6789\n");
    bool made = c.kind == Kind::fifo             ? mkfifo("FILE", 0644) == 0
                : c.kind == Kind::link_to_device ? symlink("/dev/null", "FILE") == 0
                                                 : mknod("FILE", S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!made && c.kind == Kind::device) continue;  // not root
    ASSERT_TRUE(made) << c.name;
    struct stat was;
    ASSERT_EQ(lstat("FILE", &was), 0);
    const std::vector<std::string> before = names_here();
    Ran got = run_with(vekscan_command({"-o", "FILE", "a"}));
    EXPECT_EQ(got.status, 2) << c.name;
    EXPECT_EQ(got.err, "vekscan: FILE: not a regular file\n") << c.name;
    struct stat now;
    ASSERT_EQ(lstat("FILE", &now), 0) << c.name;
    EXPECT_EQ(now.st_mode, was.st_mode) << c.name;
    EXPECT_EQ(now.st_ino, was.st_ino) << c.name;
    EXPECT_EQ(names_here(), before) << c.name;
  }
}

struct UnwritableCase {
  const char* name;
  const char* file;
  mode_t mode;
  bool roots;  // owned by root while nobody runs: only when the test runs as root
};

// -o refuses a FILE the user could not open for writing, as `>` refuses
// it: one of mode 0444, someone else's in a folder anyone may write (whose
// sticky bit keeps others' files from being renamed over by `>` users too).
// Run as nobody when the test runs as root, who may write any file.
TEST(VekscanOutput, RefusesAFileTheUserMayNotWrite) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "Wine runs only as the owner of its prefix";
  const bool root = geteuid() == 0;
  const UnwritableCase cases[] = {
      {"the user's own, mode 0444", "shared/mine.tsv", 0444, false},
      {"root's, mode 0644, in a sticky folder anyone may write", "shared/roots.tsv", 0644, true},
  };
  for (const UnwritableCase& c : cases) {
    if (c.roots && !root) continue;
    ScratchDir dir;
    write_fixture();
    write_file("a", "123-45-6789\n");
    chmod(dir.path().c_str(), 0755);
    std::filesystem::create_directory("shared");
    chmod("shared", 01777);
    write_file(c.file, "old rows\n");
    if (root && !c.roots && chown(c.file, kNobody, kNobody) != 0) FAIL() << "chown";
    chmod(c.file, c.mode);
    // Root's own copy of the program: nobody must reach it.
    std::filesystem::path program = dir.path() / "bin" / "vekscan";
    std::filesystem::create_directory(program.parent_path());
    std::filesystem::copy_file(vekscan_under_test(), program);
    chmod(program.parent_path().c_str(), 0755);
    const std::vector<std::string> before = names_here();
    Ran got = run_with(program_command(program.string(), {"-o", c.file, "a"}), {},
                       root ? static_cast<int>(kNobody) : -1);
    if (got.status == 97) GTEST_SKIP() << "nobody may not run " << program;
    EXPECT_EQ(got.status, 2) << c.name << ": " << got.err;
    EXPECT_EQ(got.err, std::string("vekscan: ") + c.file + ": Permission denied\n") << c.name;
    EXPECT_EQ(read_file_here(c.file), "old rows\n") << c.name;
    EXPECT_EQ(names_here(), before) << c.name;
    std::vector<std::string> shared;
    for (const auto& entry : std::filesystem::directory_iterator("shared")) {
      shared.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(shared, std::vector<std::string>{std::filesystem::path(c.file).filename().string()})
        << c.name;
  }
}

// A FILE's name as long as the system allows works with -o as with `>`:
// the new file's name is short whatever FILE's.
TEST(VekscanOutput, TakesANameAsLongAsTheSystemAllows) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "Windows' calls stop at 260 bytes of a whole path";
  ScratchDir dir;
  write_fixture();
  write_file("a", "123-45-6789\n");
  long most = pathconf(".", _PC_NAME_MAX);
  if (most <= 0 || most > 4096) most = 255;
  for (long length : {most - 1, most}) {
    std::string name(static_cast<std::size_t>(length), 'r');
    for (bool there : {false, true}) {
      std::vector<std::string> names = names_here();
      if (there) {
        write_file(name, "old rows\n");
      } else {
        names.push_back(name);
        std::sort(names.begin(), names.end());
      }
      Ran got = run_with(vekscan_command({"-o", name, "a"}));
      EXPECT_EQ(got.status, 0) << length << ": " << got.err;
      EXPECT_EQ(read_file_here(name), vekscan_header() + valid_row(1)) << length;
      EXPECT_EQ(names_here(), names) << length;
    }
    std::filesystem::remove(name);
  }
}

struct ClosedCase {
  const char* name;
  bool vek;  // else vekscan
  std::vector<std::string> args;
  std::vector<int> closed;
  std::string file;     // a file to look at afterwards
  std::string written;  // what it must hold
  std::string out;
  std::string err;
  int status;
};

// With a standard descriptor closed, no file the program opens takes its
// number, and a use of it fails as before: a message never goes into -o's
// FILE, and vek answers as it always has.
TEST(VekscanOutput, ClosedStandardDescriptors) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "descriptors closed by a POSIX parent";
  const std::string bad = "standard output: Bad file descriptor\n";
  const std::string rows = vekscan_header() +
                           "2\t001\\n\t\tmalformed\tunclosed-quote\t\t\t\t\t\tmalformed\tno\t\t\n";
  const ClosedCase cases[] = {
      {"vekscan, standard error closed: the message is lost, not put in FILE",
       false, {"-c", "1", "-o", "out", "q.csv"}, {2}, "out",
       rows,
       "", "", 1},
      {"vekscan, all three closed", false, {"-c", "1", "-o", "out", "q.csv"},
       {0, 1, 2}, "out",
       rows,
       "", "", 1},
      {"vekscan, standard output closed: its rows cannot be written", false, {"a"}, {1}, "a",
       "123-45-6789\n", "", "vekscan: " + bad, 2},
      {"vek, standard output closed", true, {"123-45-6789"}, {1}, "a", "123-45-6789\n", "",
       "VEK: " + bad, 2},
      {"vek, standard error closed", true, {"123-45-6789"}, {2}, "a", "123-45-6789\n",
       place("New York") + years("1998-2003"), "", 0},
      {"vek, standard input closed", true, {"123-45-6789"}, {0}, "a", "123-45-6789\n",
       place("New York") + years("1998-2003"), "", 0},
  };
  for (const ClosedCase& c : cases) {
    ScratchDir dir;
    write_fixture();
    write_file("a", "123-45-6789\n");
    write_file("q.csv", "ssn\n\"001\n");
    const std::vector<std::string> before = names_here();
    Ran got = run_with(c.vek ? vek_command(c.args) : vekscan_command(c.args), c.closed);
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(got.err, c.err) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(read_file_here(c.file), c.written) << c.name;
    std::vector<std::string> names = names_here();
    names.erase(std::remove(names.begin(), names.end(), "out"), names.end());
    EXPECT_EQ(names, before) << c.name;
  }
}

// A run killed outright (SIGKILL) leaves its new file, named for vekscan and
// the run's process id, beside FILE; FILE is as it was.
TEST(VekscanOutput, AKilledRunLeavesANamedFile) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  write_file("out", "old rows\n");
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  Started run = start_vekscan({"-o", "out"}, null, 0, nullptr, in[0]);
  close(null);
  close(in[0]);
  ASSERT_GE(run.pid, 0);
  const std::string left = ".vekscan-" + std::to_string(run.pid) + "-0";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!std::filesystem::exists(left) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(run.pid, SIGKILL);
  EXPECT_EQ(wait_within(run.pid, 60), 128 + SIGKILL);
  close(in[1]);
  std::vector<std::string> names = names_here();
  EXPECT_TRUE(std::find(names.begin(), names.end(), left) != names.end()) << left;
  EXPECT_EQ(read_file_here("out"), "old rows\n");
}

// Rows held back to the last write, which fails: status 2 and a message,
// whatever the format.
TEST(VekscanOutput, StandardOutputThatFailsAtTheLastWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  write_fixture();
  write_file("numbers", "123-45-6789\n");
  const std::vector<std::string> arg_lists[] = {
      {"--no-header"}, {"--no-header", "-j", "4"}, {"-f", "jsonl"}, {"-f", "csv", "--no-header"}};
  for (const std::vector<std::string>& listed : arg_lists) {
    std::vector<std::string> args = listed;
    args.push_back("numbers");
    RunResult got = run_command(vekscan_command(args), "/dev/full");
    const std::string told = "vekscan: standard output: No space left on device\n";
    EXPECT_EQ(got.err, testing_windows_vekscan() ? with_cr_lf(told) : told) << listed[0];
    EXPECT_EQ(got.status, 2) << listed[0];
  }
}

// The top of a path: "dir" of "dir/x".
std::string top_name(const std::string& path) { return path.substr(0, path.find('/')); }

struct OutputCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;
  std::string out;      // standard output
  std::string file;     // a file to look at afterwards: FILE, mostly
  std::string written;  // what it holds then
  std::string err;
  int status;
};

// -o FILE: rows in FILE after a run that succeeded, FILE untouched after one
// that did not, and no other file left behind either way.
TEST(VekscanOutput, OutputFile) {
  const std::string old = "old rows\n";
  const std::string valid = "123-45-6789\n";
  const std::string directory = "Is a directory";
  const std::string no_data = std::string("vekscan: ") + (testing_windows_vekscan()
      ? "nowhere\\VEKHIGH.DAT" : "nowhere/VEKHIGH.DAT") + ": No such file or directory\n";
  const OutputCase cases[] = {
      {"every record valid", {"-o", "out", "a"}, {{"a", valid}}, "", "out",
       kHeader + valid_123(1), "", 0},
      {"some not valid: a success too, over an old FILE", {"a", "-o", "out", "b"},
       {{"a", valid}, {"b", "12345\n"}, {"out", old}}, "", "out",
       "file\t" + kHeader + "a\t" + valid_123(1) + "b\t" + malformed(1, "12345", "too-few-digits"), "", 1},
      {"--only, --no-header, -f csv into FILE", {"-oout", "--only=malformed", "-f", "csv", "b",
       "--no-header"}, {{"b", "12345\n" + valid}}, "", "out", csv_malformed(1, "12345", "too-few-digits"), "", 1},
      {"FILE is also the input", {"-o", "a", "a"}, {{"a", valid}}, "", "a",
       kHeader + valid_123(1), "", 0},
      {"-o - is standard output", {"-o", "-", "a"}, {{"a", valid}}, kHeader + valid_123(1), "a",
       valid, "", 0},
      {"a FILE that cannot be read", {"-o", "out", "missing", "a"}, {{"a", valid}, {"out", old}},
       "", "out", old, "vekscan: missing: No such file or directory\n", 2},
      {"a header without the column", {"-c", "ssn", "-o", "out", "b.csv"},
       {{"b.csv", "name\nx\n"}, {"out", old}}, "", "out", old,
       "vekscan: b.csv: no column named ssn; the columns are: name\n", 2},
      {"FILE's directory missing", {"-o", "nowhere/out", "a"}, {{"a", valid}}, "", "nowhere/out",
       "<missing>", "vekscan: nowhere/out: No such file or directory\n", 2},
      {"FILE a directory", {"-o", "dir", "a"}, {{"a", valid}, {"dir/x", old}}, "", "dir/x", old,
       "vekscan: dir: " + directory + "\n", 2},
      {"data that libvek refuses", {"-d", "nowhere", "-o", "out", "a"}, {{"a", valid}}, "", "out",
       "<missing>", no_data, 2},
  };
  for (const OutputCase& c : cases) {
    ScratchDir dir;
    write_fixture();
    for (const auto& [name, content] : c.files) {
      std::filesystem::path parent = std::filesystem::path(name).parent_path();
      if (!parent.empty()) std::filesystem::create_directories(parent);
      write_file(name, content);
    }
    std::vector<std::string> names = names_here();
    if (c.written != "<missing>") names.push_back(top_name(c.file));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    RunResult got = run_command(vekscan_command(c.args));
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(got.err, error_text(c.err)) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(read_file_here(c.file), c.written) << c.name;
    EXPECT_EQ(names_here(), names) << c.name;
  }
}

// -o FILE over a file that is there keeps its mode, however the umask is.
TEST(VekscanOutput, OutputFileKeepsItsMode) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "modes are POSIX's";
  ScratchDir dir;
  write_fixture();
  write_file("a", "123-45-6789\n");
  for (std::filesystem::perms mode : {std::filesystem::perms(0600), std::filesystem::perms(0664)}) {
    write_file("out", "old rows\n");
    std::filesystem::permissions("out", mode);
    RunResult got = run_command(vekscan_command({"-o", "out", "a"}));
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(read_file_here("out"), kHeader + valid_123(1));
    EXPECT_EQ(std::filesystem::status("out").permissions(), mode);
  }
}

// A write to FILE that fails (here past a limit of the file's size) ends
// the run, leaves FILE as it was and no other file behind.
TEST(VekscanOutput, OutputFileThatCannotBeWritten) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no limit of file sizes for a Windows program";
  ScratchDir dir;
  write_fixture();
  std::string numbers;
  for (int k = 0; k < 30000; ++k) numbers += "123-45-6789\n";
  write_file("numbers", numbers);
  write_file("out", "old rows\n");
  const std::vector<std::string> before = names_here();
  for (const char* jobs : {"1", "4"}) {
    std::vector<std::string> command = vekscan_command({"-j", jobs, "numbers", "-o", "out"});
    std::vector<char*> argv = argv_of(command);
    std::FILE* err = scratch_stream();
    pid_t pid = fork();
    if (pid == 0) {
      dup2(fileno(err), 2);
      // Rows of 2 MB and more; a write past 1 MiB fails instead of stopping the program.
      rlimit size{1 << 20, 1 << 20};
      std::signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(96);
      execvp(argv[0], argv.data());
      _exit(98);
    }
    EXPECT_EQ(wait_vek(pid), 2) << jobs;
    EXPECT_EQ(stream_contents(err), "vekscan: out: File too large\n") << jobs;
    EXPECT_EQ(read_file_here("out"), "old rows\n") << jobs;
    EXPECT_EQ(names_here(), before) << jobs;
  }
}

TEST(VekscanOutput, StandardOutputThatCannotBeWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  write_fixture();
  write_file("numbers", "123-45-6789\n");
  for (const char* jobs : {"1", "4"}) {
    RunResult got = run_command(vekscan_command({"-j", jobs, "numbers"}), "/dev/full");
    EXPECT_EQ(got.err, error_text("vekscan: standard output: No space left on device\n")) << jobs;
    EXPECT_EQ(got.status, 2) << jobs;
  }
}

// A write that fails ends the run, however endless its input, and is told
// once however many blocks were on their way.
TEST(VekscanOutput, StandardOutputThatFailsEndsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  write_fixture();
  const std::string told = error_text("vekscan: standard output: No space left on device\n");
  auto before = std::signal(SIGPIPE, SIG_IGN);
  int full = open("/dev/full", O_WRONLY);
  const std::vector<std::string> arg_lists[] = {
      {"-j", "1"}, {"-j", "8"}, {"-j", "8", "--no-header"}, {"-f", "jsonl", "--no-header"}};
  for (const std::vector<std::string>& args : arg_lists) {
    Running run = start_on_pipes(args, full);
    ASSERT_GE(run.pid, 0);
    std::thread feeder(write_endlessly, run.in, "123-45-6789\n");
    EXPECT_EQ(wait_within(run.pid, 60), 2) << args.back();
    feeder.join();
    close(run.in);
    EXPECT_EQ(stream_contents(run.err), told) << args.back();
  }
  // One endless line: the header is all there is to write.
  Running run = start_on_pipes({}, full, "/dev/zero");
  ASSERT_GE(run.pid, 0);
  EXPECT_EQ(wait_within(run.pid, 60), 2);
  EXPECT_EQ(stream_contents(run.err), told);
  close(full);
  std::signal(SIGPIPE, before);
}

}  // namespace
