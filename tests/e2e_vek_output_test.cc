// vek's standard output when one write of it fails and those after it
// succeed: the answer is incomplete, and vek says so.

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kArch = 0;
#endif

// From here on, every write of exactly size bytes to standard output fails
// with EIO: one write, when the program writes that size once. False when
// the system allows no such filter.
bool fail_writes_of_size(std::uint32_t size) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, size, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

struct FailedWriteCase {
  const char* name;
  const char* number;
  std::string failing;  // the write that fails
  std::string out;      // what reaches standard output
  std::string reason;   // the message's: the error of a write long past is not known
};

TEST(Vek, ReportsOneFailedWriteAmongOthers) {
  if (testing_windows_program()) GTEST_SKIP() << "a seccomp filter fails the write: Linux's";
  if (kArch == 0) GTEST_SKIP() << "no seccomp filter written for this machine";
  const FailedWriteCase cases[] = {
      // Flushed before the tone; the not-valid line comes after it.
      {"the pocketbook alert", "078-05-1120", kAlert, kNotValid, "write error"},
      {"the whole answer", "123-45-6789", place("New York") + years("1998-2003"), "",
       "Input/output error"},
  };
  for (const FailedWriteCase& c : cases) {
    ScratchDir dir;
    write_fixture();
    std::vector<std::string> command = vek_command({c.number});
    std::vector<char*> argv = argv_of(command);
    std::FILE* out = scratch_stream();
    std::FILE* err = scratch_stream();
    pid_t pid = fork();
    if (pid == 0) {
      if (dup2(fileno(out), 1) < 0 || dup2(fileno(err), 2) < 0) _exit(96);
      if (!fail_writes_of_size(static_cast<std::uint32_t>(c.failing.size()))) _exit(95);
      execvp(argv[0], argv.data());
      _exit(98);
    }
    int status = wait_vek(pid);
    if (status == 95) GTEST_SKIP() << "no seccomp filter allowed here";
    EXPECT_EQ(stream_contents(out), c.out) << c.name;
    EXPECT_EQ(stream_contents(err), "VEK: standard output: " + c.reason + "\n") << c.name;
    EXPECT_EQ(status, 2) << c.name;
  }
}

}  // namespace
