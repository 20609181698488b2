// vekscan against vek: for a generated set of texts, one a line, on the
// shipped data and on the test fixtures, each row's verdict, reasons, place
// and years are what vek prints for that text.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "agreement.h"
#include "scratch_dir.h"
#include "vek/vek.h"

namespace {

std::vector<std::string> split_tabs(const std::string& row) {
  std::vector<std::string> columns;
  std::istringstream in(row);
  for (std::string column; std::getline(in, column, '\t');) columns.push_back(column);
  if (!row.empty() && row.back() == '\t') columns.push_back("");
  return columns;
}

std::string unescaped(const std::string& text) {
  std::string plain;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\\' || k + 1 == text.size()) {
      plain += text[k];
      continue;
    }
    char c = text[++k];
    // \xHH: a control byte.
    if (c == 'x' && k + 2 < text.size()) {
      plain += static_cast<char>(std::stoi(text.substr(k + 1, 2), nullptr, 16));
      k += 2;
      continue;
    }
    plain += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return plain;
}

// What vek prints for the text a row answers.
RunResult vek_output_of_row(const std::string& row) {
  std::vector<std::string> c = split_tabs(row);
  // line, input, number, verdict, reasons, area, group, serial, place, years;
  // vek prints nothing of the number and the last four: today, possible,
  // issued_after, issued_by.
  if (c.size() != 14) return {"row '" + row + "' has not 14 columns", "", -1};
  const std::string& verdict = c[3];
  int v = verdict == "valid" ? VEK_VALID : verdict == "not-valid" ? VEK_NOT_VALID : VEK_MALFORMED;
  bool pocketbook = c[4].find("pocketbook") != std::string::npos;
  std::string place = unescaped(c[8]);
  int first = 0;
  int last = 0;
  if (!c[9].empty()) {
    first = std::stoi(c[9].substr(0, 4));
    last = c[9].size() > 4 ? std::stoi(c[9].substr(5)) : first;
  }
  return vek_output(v, pocketbook, c[8].empty() ? nullptr : place.c_str(), first, last);
}

TEST(VekscanAgreement, RowsAreWhatVekPrints) {
  for (const DataSet& set : agreement_data_sets()) {
    ScratchDir dir;
    set.write();
    std::vector<std::string> args;
    std::string lines;
    for (const std::string& arg : agreement_arguments(set)) {
      if (arg.find('\n') != std::string::npos) continue;
      args.push_back(arg);
      lines += arg + "\n";
    }
    write_file("numbers", lines);
    std::vector<std::vector<std::string>> arg_lists;
    for (const std::string& arg : args) arg_lists.push_back({arg});
    std::vector<RunResult> printed = run_vek_many(arg_lists);

    RunResult scanned = run_command(vekscan_command({"--no-header", "numbers"}));
    std::istringstream rows(scanned.out);
    std::size_t k = 0;
    int differ = 0;
    for (std::string row; std::getline(rows, row) && differ < 10; ++k) {
      ASSERT_LT(k, args.size()) << set.name;
      RunResult want = vek_output_of_row(row);
      bool same = want.out == printed[k].out && want.err == printed[k].err &&
                  want.status == printed[k].status;
      if (!same) ++differ;
      EXPECT_TRUE(same) << set.name << ", text '" << args[k] << "': vek printed '"
                        << printed[k].out << "' status " << printed[k].status
                        << "; vekscan's row " << row;
    }
    EXPECT_EQ(k, args.size()) << set.name;
  }
}

}  // namespace
