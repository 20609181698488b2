// The installed layout: cmake --install into a scratch prefix (a test
// fixture does that first), then the installed program run from an
// unrelated empty folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_program.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPrefix = VEK_INSTALL_PREFIX;

TEST(Installed, LayoutHoldsProgramsDataManualsAndReadme) {
  for (const char* file : {"bin/vek", "bin/vekdata", "share/vek/VEKHIGH.DAT",
                           "share/vek/FAKEVEKS.LST", "share/vek/VEKWHERE.LST",
                           "share/vek/VEKWHEN.DAT", "share/vek/README.TXT",
                           "share/man/man1/vek.1", "share/man/man1/vekdata.1",
                           "share/doc/vek/README.md"}) {
    EXPECT_TRUE(fs::is_regular_file(kPrefix / file)) << file;
  }
}

TEST(Installed, ProgramFindsShareVekFromAnyFolder) {
  ScratchDir elsewhere;
  RunResult got = run_command(program_command((kPrefix / "bin/vek").string(), {"001-08-1234"}));
  EXPECT_EQ(got.out,
            "\nThis Social Security Number was issued in New Hampshire\n\n"
            "This Social Security Number was issued in 2008-2010\n");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
}

TEST(Installed, DataPassesVekdataCheck) {
  RunResult got = run_command(
      {(kPrefix / "bin/vekdata").string(), "check", (kPrefix / "share/vek").string()});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 0);
}

}  // namespace
