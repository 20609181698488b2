/*
 * Puts a scratch directory's data files into the state a case asks for, runs the program on them
 * and compares both output texts and the exit status. The full fixture is written first and the
 * changes are applied over it in order, so a later change to the same name wins. File names are
 * relative, so the scratch directory must be current throughout. The expected system messages
 * depend on whether a Windows program is under test.
 */
#include "e2e_fixture.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "run_program.h"
#include "scratch_dir.h"

void apply(const FileChange& change) {
  // Clears the name first, since mkfifo, bind and create_symlink fail on one that exists; a link
  // is removed itself, not its target.
  std::filesystem::remove(change.name);
  if (change.content == kMissing) return;
  if (change.content == kDirectory) {
    std::filesystem::create_directory(change.name);
    return;
  }
  if (change.content == kLoop) {
    // The relative target resolves beside the link, so following it leads back to itself.
    std::filesystem::create_symlink(change.name, change.name);
    return;
  }
  if (change.content == kFifo) {
    if (mkfifo(change.name, 0644) != 0) ADD_FAILURE() << "cannot make a FIFO " << change.name;
    return;
  }
  if (change.content == kEndlessDevice) {
    std::filesystem::create_symlink("/dev/zero", change.name);
    return;
  }
  if (change.content == kSocket) {
    // Bound, then closed: the socket's name stays in the directory.
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", change.name);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ADD_FAILURE() << "cannot make a socket " << change.name;
    }
    if (listener >= 0) close(listener);
    return;
  }
  write_file(change.name, change.content);
}

namespace {

bool is_special(const FileChange& change) {
  return change.content == kFifo || change.content == kEndlessDevice || change.content == kSocket;
}

}  // namespace

// Windows opens no directory as a file; Wine calls a link that loops, and a
// socket, an invalid name.
std::string directory_reason() {
  return testing_windows_program() ? "Permission denied" : "Is a directory";
}

std::string loop_reason() {
  return testing_windows_program() ? "Invalid argument" : "Too many levels of symbolic links";
}

std::string socket_reason() {
  return testing_windows_program() ? "Invalid argument" : "No such device or address";
}

// place("New York") + years("1970") gives an empty line, the place line, another empty line, then
// the year line.
std::string place(const std::string& where) { return "\n" + kIn + where + "\n\n"; }
std::string years(const std::string& span) { return kIn + span + "\n"; }

void expect_runs(const RunCase& c) {
  ScratchDir dir;
  write_fixture();
  bool special = false;
  for (const FileChange& change : c.changes) {
    apply(change);
    special = special || is_special(change);
  }
  // Opening a FIFO without a writer can block and /dev/zero has no end, so one such change puts
  // the run under a time limit.
  RunResult got = special ? run_command_within(vek_command(c.args), 20) : run_vek(c.args);
  EXPECT_EQ(got.out, console_text(c.out)) << c.name;
  EXPECT_EQ(got.err, console_text(c.err)) << c.name;
  EXPECT_EQ(got.status, c.status) << c.name;
}
