// The platform's POSIX calls on their own: the console speaker's divisor,
// the standard descriptors opened on /dev/null, and the mode -o's new file
// is made with.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/replace_file.h"
#include "platform/standard_descriptors.h"
#include "scratch_dir.h"
#if defined(__linux__)
#include "platform/console_speaker.h"
#endif

// Every fchmod of this program notes the mode its file had until then: the
// mode a new file was made with, which another user could open it by
// before the fchmod.
namespace {
mode_t mode_before_fchmod = 0;
}  // namespace

extern "C" int fchmod(int fd, mode_t mode) {
  struct stat status;
  mode_before_fchmod = fstat(fd, &status) == 0 ? status.st_mode & 07777 : 0;
  return static_cast<int>(syscall(SYS_fchmod, fd, mode));
}

namespace {

#if defined(__linux__)
struct DivisorCase {
  int hz;
  long divisor;  // of the timer's 1,193,180 Hz
};

TEST(ConsoleSpeaker, DividesTheTimersClockByThePitch) {
  const DivisorCase cases[] = {{750, 1590}, {500, 2386}, {1, 1193180}, {1193180, 1}};
  for (const DivisorCase& c : cases) EXPECT_EQ(console_speaker_divisor(c.hz), c.divisor) << c.hz;
}
#endif

struct ClosedCase {
  const char* name;
  std::vector<int> closed;
};

// In a child with some of 0, 1, 2 closed: after the call each is open on
// /dev/null, the wrong way round (a read of standard input, a write of the
// outputs fails with EBADF, as on a closed one), and the next open takes
// none of their numbers.
// The child's status says what failed first.
int closed_descriptors_child(const std::vector<int>& closed) {
  for (int fd : closed) close(fd);
  open_standard_descriptors();
  for (int fd : closed) {
    struct stat status;
    struct stat null;
    if (fstat(fd, &status) != 0 || stat("/dev/null", &null) != 0) return 10 + fd;
    if (status.st_rdev != null.st_rdev || !S_ISCHR(status.st_mode)) return 20 + fd;
    char byte = 'x';
    errno = 0;
    ssize_t used = fd == 0 ? read(fd, &byte, 1) : write(fd, &byte, 1);
    if (used != -1 || errno != EBADF) return 30 + fd;
  }
  int next = open("/dev/null", O_RDONLY);
  return next > 2 ? 0 : 40;
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
  const ClosedCase cases[] = {
      {"standard error", {2}},
      {"standard output", {1}},
      {"standard input", {0}},
      {"all three", {0, 1, 2}},
      {"input and error", {0, 2}},
      {"none", {}},
  };
  for (const ClosedCase& c : cases) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(closed_descriptors_child(c.closed));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
  }
}

// The new file beside a FILE that is there is made 0600, whatever the
// umask, and given FILE's mode only then: no other user can open it
// before, and keep it open.
struct ModeCase {
  const char* name;
  mode_t mode;  // FILE's
};

TEST(ReplaceFile, TheNewFileIsPrivateUntilItsModeIsSet) {
  const ModeCase cases[] = {{"over a 0600 FILE", 0600}, {"over a 0640 FILE", 0640},
                            {"over a 0664 FILE", 0664}, {"over a 0444 FILE", 0444}};
  mode_t umask_before = umask(0);
  for (const ModeCase& c : cases) {
    ScratchDir dir;
    write_file("out", "old rows\n");
    chmod("out", c.mode);
    mode_before_fchmod = 07777;
    std::FILE* file = nullptr;
    char temporary[4096 + 64];
    ASSERT_EQ(create_beside("out", "vekscan", &file, temporary, sizeof temporary),
              Creation::created) << c.name;
    EXPECT_EQ(mode_before_fchmod, 0600u) << c.name;
    struct stat status;
    ASSERT_EQ(fstat(fileno(file), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(std::string(temporary), ".vekscan-" + std::to_string(getpid()) + "-0") << c.name;
    std::fclose(file);
    std::remove(temporary);
  }
  umask(umask_before);
}

}  // namespace
