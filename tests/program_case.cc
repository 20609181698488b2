/*
 * Runs one table case in the current directory; the caller passes the whole command and the
 * expected error text, so c.args and c.err are not read here.
 */
#include "program_case.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.h"
#include "scratch_dir.h"

void expect_case(const ProgramCase& c, const std::vector<std::string>& command,
                 const std::string& err) {
  write_file("standard-input", c.input);
  for (const auto& [name, content] : c.files) {
    std::filesystem::path parent = std::filesystem::path(name).parent_path();
    // A bare file name has an empty parent, so there is no folder to make.
    if (!parent.empty()) std::filesystem::create_directories(parent);
    write_file(name, content);
  }
  RunResult got = run_command(command, nullptr, "standard-input");
  EXPECT_EQ(got.out, c.out) << c.name;
  EXPECT_EQ(got.err, err) << c.name;
  EXPECT_EQ(got.status, c.status) << c.name;
}
