// libvek against vek: for a generated set of arguments, on the shipped data
// and on the test fixtures, what vek_check answers is what vek prints.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "scratch_dir.h"
#include "vek/vek.h"

namespace {

TEST(LibraryAgreement, AnswersAreWhatVekPrints) {
  for (const DataSet& set : agreement_data_sets()) {
    ScratchDir dir;
    // The files go into the scratch folder before vek runs or the library opens them, so both read
    // the same data.
    set.write();
    std::vector<std::string> args = agreement_arguments(set);
    std::vector<std::vector<std::string>> arg_lists;
    // Each argument gets a command line of its own, which keeps printed[k] the answer to args[k].
    for (const std::string& arg : args) arg_lists.push_back({arg});
    std::vector<RunResult> printed = run_vek_many(arg_lists);

    char message[256] = "";
    vek_data* data = vek_open("", message, sizeof message);
    ASSERT_NE(data, nullptr) << set.name << ": " << message;
    int differ = 0;
    // Stops after ten differences in a data set, so a broad failure does not flood the report.
    for (std::size_t k = 0; k < args.size() && differ < 10; ++k) {
      vek_answer a;
      vek_check(data, args[k].data(), args[k].size(), &a);
      // Turns the library's answer back into the output, error text and status vek should give for
      // it, so that all three can be compared whole.
      RunResult want = vek_output(a.verdict, a.reasons & VEK_POCKETBOOK, a.place, a.first_year,
                                  a.last_year);
      bool same = want.out == printed[k].out && want.err == printed[k].err &&
                  want.status == printed[k].status;
      if (!same) ++differ;
      EXPECT_TRUE(same) << set.name << ", argument '" << args[k] << "': vek printed '"
                        << printed[k].out << "' '" << printed[k].err << "' status "
                        << printed[k].status << "; libvek answered as '" << want.out << "' '"
                        << want.err << "' status " << want.status;
    }
    vek_close(data);
  }
}

}  // namespace
