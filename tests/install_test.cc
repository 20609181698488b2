// The installed layout: cmake --install into a scratch prefix (a test
// fixture does that first), then the installed program run from an
// unrelated empty folder, and programs built against the installed library.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPrefix = VEK_INSTALL_PREFIX;

TEST(Installed, LayoutHoldsProgramsDataManualsAndDocuments) {
  for (const char* file :
       {"bin/vek", "bin/vekdata", "bin/vekscan", "share/vek/VEKHIGH.DAT", "share/vek/FAKEVEKS.LST",
        "share/vek/VEKWHERE.LST", "share/vek/VEKWHEN.DAT", "share/vek/VEKDATES.DAT",
        "share/vek/README.TXT",
        "share/man/man1/vek.1.gz", "share/man/man1/vekdata.1.gz", "share/man/man1/vekscan.1.gz",
        "share/doc/vek/README.md", "share/doc/vek/copyright", "share/doc/vek/changelog.gz",
        "include/vek/vek.h", "lib/libvek.so.1", "lib/libvek.a", "lib/pkgconfig/vek.pc",
        "lib/cmake/vek/vekConfig.cmake"}) {
    EXPECT_TRUE(fs::is_regular_file(kPrefix / file)) << file;
  }
}

TEST(Installed, ProgramFindsShareVekFromAnyFolder) {
  ScratchDir elsewhere;
  const std::string alert =
      "\nALERT:  This VEK is a \"pocketbook\" number, and is not valid.\n"
      "See README.TXT for details.\n\n*** THIS SOCIAL SECURITY NUMBER IS NOT VALID ***\n";
  struct ShippedCase {
    const char* number;
    std::string out;
  };
  const ShippedCase cases[] = {
      {"001-08-1234",
       "\nThis Social Security Number was issued in New Hampshire\n\n"
       "This Social Security Number was issued in 2008-2010\n"},
      {"078-05-1120", alert},
      // Printed in advertisements by its own holder.
      {"457-55-5462", alert},
  };
  for (const ShippedCase& c : cases) {
    RunResult got = run_command(program_command((kPrefix / "bin/vek").string(), {c.number}));
    EXPECT_EQ(got.out, c.out) << c.number;
    EXPECT_EQ(got.err, "") << c.number;
    EXPECT_EQ(got.status, 0) << c.number;
  }
}

TEST(Installed, DataPassesVekdataCheck) {
  RunResult got = run_command(
      {(kPrefix / "bin/vekdata").string(), "check", (kPrefix / "share/vek").string()});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 0);
}

const std::string kExampleOutput =
    "001-08-1234: valid, issued in New Hampshire, 2008-2010\n"
    "123-45-6789: not valid\n"
    "078-05-1120: not valid (a pocketbook number)\n"
    "12345: not nine digits\n"
    "data of 20110624, libvek 1.2\n";
const std::vector<std::string> kExampleArgs = {"001-08-1234", "123-45-6789", "078-05-1120",
                                               "12345"};

// Runs a built example from an empty folder: the shared library finds the
// data in share/vek beside its own folder.
RunResult run_example(const std::string& program) {
  ScratchDir elsewhere;
  std::vector<std::string> command = {program};
  command.insert(command.end(), kExampleArgs.begin(), kExampleArgs.end());
  return run_command(command);
}

// A program with the static library in it looks where vek looks: here, in
// the data's own folder.
RunResult run_example_in_data_folder(const std::string& program) {
  fs::path previous = fs::current_path();
  fs::current_path(kPrefix / "share/vek");
  std::vector<std::string> command = {program};
  command.insert(command.end(), kExampleArgs.begin(), kExampleArgs.end());
  RunResult got = run_command(command);
  fs::current_path(previous);
  return got;
}

RunResult shell(const std::string& script) { return run_command({"/bin/sh", "-c", script}); }

// A C program built through pkg-config: against the shared library, with
// an rpath, run from an empty folder; and with libvek.a, linked by what
// pkg-config --static lists (the C++ runtime libvek.a needs comes with it),
// built without an rpath, so that it runs only if nothing of libvek is left
// to load.
TEST(Installed, CProgramsBuiltThroughPkgConfig) {
  const std::string pc = "PKG_CONFIG_PATH=" + (kPrefix / "lib/pkgconfig").string() + " pkg-config";
  struct PkgConfigCase {
    const char* name;
    std::string libraries;  // what follows the example's source on the command line
    RunResult (*run)(const std::string& program);
  };
  const PkgConfigCase cases[] = {
      {"the shared library",
       "$(" + pc + " --cflags --libs vek) -Wl,-rpath,$(" + pc + " --variable=libdir vek)",
       run_example},
      {"the static library",
       "$(" + pc + " --cflags vek) -Wl,-Bstatic $(" + pc + " --static --libs vek) -Wl,-Bdynamic",
       run_example_in_data_folder},
  };
  for (const PkgConfigCase& c : cases) {
    ScratchDir build;
    RunResult built = shell("set -e; " + std::string(VEK_C_COMPILER) + " " VEK_CONSUMER_FLAGS
                            " -std=c99 -Wall -Werror -o example " VEK_CONSUMER_DIR "/example.c " +
                            c.libraries);
    EXPECT_EQ(built.status, 0) << c.name << ": " << built.out << built.err;
    if (built.status != 0) continue;
    RunResult got = c.run((build.path() / "example").string());
    EXPECT_EQ(got.out, kExampleOutput) << c.name;
    EXPECT_EQ(got.err, "") << c.name;
    EXPECT_EQ(got.status, 0) << c.name;
  }
}

// ld.so names the library by the folder it found it in, which may be a link
// to the one it is installed in, as /lib is to /usr/lib in Debian: the data
// is found beside the folder linked to.
TEST(Installed, SharedLibraryReachedThroughALinkedFolderFindsTheData) {
  ScratchDir linked;
  fs::create_directory_symlink(kPrefix / "lib", linked.path() / "lib");
  const std::string lib = (linked.path() / "lib").string();
  ScratchDir build;
  RunResult built = shell("set -e; " + std::string(VEK_C_COMPILER) + " " VEK_CONSUMER_FLAGS
                          " -std=c99 -Wall -Werror -o example " VEK_CONSUMER_DIR "/example.c -I" +
                          (kPrefix / "include").string() + " -L" + lib + " -lvek -Wl,-rpath," + lib);
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  RunResult got = run_example((build.path() / "example").string());
  EXPECT_EQ(got.out, kExampleOutput);
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
}

TEST(Installed, CAndCxxProgramsBuiltThroughFindPackage) {
  ScratchDir build;
  RunResult built = shell("set -e; " VEK_CMAKE " -S " VEK_CONSUMER_DIR " -B . -G Ninja"
                          " -DCMAKE_PREFIX_PATH=" + kPrefix.string() +
                          " -DCMAKE_C_COMPILER=" VEK_C_COMPILER " -DCMAKE_CXX_COMPILER=" VEK_CXX_COMPILER
                          " '-DCMAKE_C_FLAGS=" VEK_CONSUMER_FLAGS "' '-DCMAKE_CXX_FLAGS=" VEK_CONSUMER_FLAGS "'"
                          " >/dev/null && " VEK_CMAKE " --build . >/dev/null");
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  for (RunResult got : {run_example((build.path() / "example_c").string()),
                        run_example_in_data_folder((build.path() / "example_static").string())}) {
    EXPECT_EQ(got.out, kExampleOutput);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 0);
  }
  RunResult got = run_example((build.path() / "example_cxx").string());
  EXPECT_EQ(got.out,
            "001-08-1234: valid, reasons 0\n"
            "123-45-6789: not valid, reasons 8\n"
            "078-05-1120: not valid, reasons 16\n"
            "12345: malformed, reasons 64\n");
  EXPECT_EQ(got.status, 0);
}

}  // namespace
