// Where the program finds its data: the current directory, then its own
// directory, then share/vek beside it; all four files from the one chosen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e_fixture.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// What one of the three directories holds.
enum class Holds {
  nothing,
  all_four,               // the fixture, its place list naming the directory
  high_group_file_only,
  high_group_directory,   // a directory named VEKHIGH.DAT
  dangling_high_group_link,  // a symbolic link named VEKHIGH.DAT to nothing
  all_but_pocketbook_list,
};

void fill(const fs::path& dir, Holds holds, const std::string& label) {
  fs::create_directories(dir);
  switch (holds) {
    case Holds::nothing:
      return;
    case Holds::high_group_directory:
      fs::create_directory(dir / "VEKHIGH.DAT");
      return;
    case Holds::dangling_high_group_link:
      fs::create_symlink("nothing-here", dir / "VEKHIGH.DAT");
      return;
    case Holds::high_group_file_only:
      write_file(dir / "VEKHIGH.DAT", high_group_file(737, fixture_high_group));
      return;
    case Holds::all_four:
    case Holds::all_but_pocketbook_list:
      write_fixture(dir.string());
      write_file(dir / "VEKWHERE.LST", "050:134:" + label + "\n");
      if (holds == Holds::all_but_pocketbook_list) fs::remove(dir / "FAKEVEKS.LST");
      return;
  }
}

// The program's copy in dir, under its own file name.
fs::path program_in(const fs::path& dir) { return dir / fs::path(vek_program()).filename(); }

// The layout of an installation under a scratch prefix: prefix/bin/vek,
// prefix/share/vek, and an unrelated current directory.
struct Layout {
  fs::path bin;
  fs::path installed;
  fs::path here;
};

Layout make_layout(const fs::path& root) {
  Layout layout{root / "prefix" / "bin", root / "prefix" / "share" / "vek", root / "here"};
  fs::create_directories(layout.bin);
  fs::create_directories(layout.here);
  fs::copy_file(vek_program(), program_in(layout.bin));
  return layout;
}

struct Case {
  const char* name;
  Holds here, beside, installed;
  std::string out;
  std::string err;  // with <bin>/ for the program's directory and a separator
  int status;
  // Wine shows a symbolic link as what it points to: a link to nothing is
  // not there at all.
  bool posix_only = false;
};

std::string with_bin(std::string text, const fs::path& bin) {
  const std::string mark = "<bin>/";
  for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
    text.replace(at, mark.size(), path_as_named(bin.string() + "/"));
  }
  return text;
}

TEST(DataDirectory, IsTheFirstThatHoldsTheHighGroupFile) {
  const std::string span = years("1998-2003");
  const Case cases[] = {
      {"all three: the current directory", Holds::all_four, Holds::all_four, Holds::all_four,
       place("here") + span, "", 0},
      {"beside the program before share/vek", Holds::nothing, Holds::all_four, Holds::all_four,
       place("beside") + span, "", 0},
      {"share/vek when only it holds one", Holds::nothing, Holds::nothing, Holds::all_four,
       place("installed") + span, "", 0},
      {"nowhere: the current directory is named", Holds::nothing, Holds::nothing, Holds::nothing,
       "", "VEK: VEKHIGH.DAT: No such file or directory\n", 2},
      {"all four come from the one directory", Holds::high_group_file_only, Holds::all_four,
       Holds::all_four, "", "VEK: FAKEVEKS.LST: No such file or directory\n", 2},
      {"a directory in the current directory's place counts", Holds::high_group_directory,
       Holds::all_four, Holds::nothing, "", "VEK: VEKHIGH.DAT: " + directory_reason() + "\n", 2},
      {"so does a link to nothing: it is reported, not passed over",
       Holds::dangling_high_group_link, Holds::all_four, Holds::nothing, "",
       "VEK: VEKHIGH.DAT: No such file or directory\n", 2, true},
      {"a file missing beside the program is named with its path", Holds::nothing,
       Holds::all_but_pocketbook_list, Holds::all_four, "",
       "VEK: <bin>/FAKEVEKS.LST: No such file or directory\n", 2},
  };
  for (const Case& c : cases) {
    if (c.posix_only && testing_windows_program()) continue;
    ScratchDir root;
    Layout layout = make_layout(root.path());
    fill(layout.here, c.here, "here");
    fill(layout.bin, c.beside, "beside");
    fill(layout.installed, c.installed, "installed");
    fs::current_path(layout.here);
    RunResult got = run_command(program_command(program_in(layout.bin).string(), {"123-45-6789"}));
    EXPECT_EQ(got.out, console_text(c.out)) << c.name;
    EXPECT_EQ(got.err, console_text(with_bin(c.err, layout.bin))) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
  }
}

// The program's own directory is where the program is, not where a link to
// it stands.
TEST(DataDirectory, ThroughASymbolicLinkIsThatOfTheProgram) {
  if (testing_windows_program()) {
    GTEST_SKIP() << "Windows names a program by the path it was started by, link or not";
  }
  ScratchDir root;
  Layout layout = make_layout(root.path());
  fill(layout.bin, Holds::all_four, "beside");
  fs::create_directory(root.path() / "links");
  fs::create_symlink(layout.bin / "vek", root.path() / "links" / "vek");
  fs::current_path(layout.here);
  RunResult got =
      run_command(program_command((root.path() / "links" / "vek").string(), {"123-45-6789"}));
  EXPECT_EQ(got.out, place("beside") + years("1998-2003"));
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
}

}  // namespace
