// vekscan on the dated fixture: what each number can be today, when its
// group was issued, and --born's test of a birth date against it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_data.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

// A row of the dated fixture: its answer's columns, then today and the dates.
std::string dated(std::vector<std::string> columns, std::vector<std::string> dating) {
  // The columns come by value, so they can be extended here without changing the caller's list.
  // Callers give ten columns and then five, in the order of kBornHeader; tsv is given all fifteen
  // as one row.
  columns.insert(columns.end(), dating.begin(), dating.end());
  return tsv(columns);
}

// --born adds before_birth as a fifteenth column, after the fourteen that rows have without it.
const std::string kBornHeader = "line\tinput\tnumber\tverdict\treasons\tarea\tgroup\tserial\t"
                                "place\tyears\ttoday\tpossible\tissued_after\tissued_by\tbefore_birth\n";


// The birth dates stand on both sides of the day by which group 43 was all issued, and in several
// spellings. A birth on 2010-02-02 is after 2010-02-01, so the number is older than its holder:
// yes. On 2010-02-01 itself, or on 2010-01-31, the number may have come on or after the birth, so
// the answer is empty.
TEST(VekscanDates, TodayAndBirthDates) {
  ScratchDir dir;
  write_dated_fixture();
  // 123-43's first numbers were issued after 2010-01-04, its whole group by 2010-02-01.
  write_file("people.csv",
             "ssn,born\n"
             "123-43-0001,2010-02-02\n"
             "123-43-0001,2010-02-01\n"
             "123-43-0001,2010-01-31\n"
             "123-43-0001,02/02/2010\n"
             "123-43-0001,2/2/2010\n"
             "123-43-0001,20100202\n"
             "123-43-0001, 2011 \n"
             "123-43-0001,2010\n"
             "123-43-0001,2010-02-30\n"
             "123-43-0001,yesterday\n"
             "123-43-0001,\n"
             "123-45-6789,2020-01-01\n"
             "123-47-6789,2020-01-01\n"
             "900-70-1234,2020-01-01\n"
             "123-43-0001,1/2/20001\n"
             "123-43-0001,2000-01x05\n");
  RunResult got = run_command(vekscan_command({"-c", "ssn", "--born", "born", "-s", "people.csv"}));
  // These eleven columns depend on the number alone, so they are the same in every row for
  // 123-43-0001, whatever its birth date.
  const std::vector<std::string> issued_43 = {"valid",  "",           "123",       "43",
                                              "0001",   "New York",   "1998-2003", "issued",
                                              "yes",        "2010-01-04", "2010-02-01"};
  auto row_43 = [&](int line, const std::string& before) {
    std::vector<std::string> columns = {std::to_string(line), "123-43-0001", "123-43-0001"};
    columns.insert(columns.end(), issued_43.begin(), issued_43.end());
    columns.push_back(before);
    return tsv(columns);
  };
  EXPECT_EQ(got.out,
            kBornHeader + row_43(2, "yes") + row_43(3, "") + row_43(4, "") +
                row_43(5, "yes") + row_43(6, "yes") + row_43(7, "yes") + row_43(8, "yes") +
                row_43(9, "no") + row_43(10, "") + row_43(11, "") + row_43(12, "") +
                dated({"13", "123-45-6789", "123-45-6789", "valid", "", "123", "45", "6789", "New York",
                       "1998-2003"},
                      {"issued", "yes", "2010-01-04", "", ""}) +
                dated({"14", "123-47-6789", "123-47-6789", "not-valid", "not-issued", "123", "47", "6789", "",
                       ""},
                      {"assignable", "yes", "", "", ""}) +
                dated({"15", "900-70-1234", "900-70-1234", "not-valid", "area", "900", "70", "1234", "", ""},
                      {"itin", "no", "", "", ""}) +
                row_43(16, "") + row_43(17, ""));
  // The rate changes from run to run, so it is turned into N before the text is compared.
  std::string err = rate_as_n(got.err);
  EXPECT_EQ(err, error_text("vekscan: 16 records: 15 can be real numbers today, 1 cannot\n"
                            "vekscan: today: 0 malformed, 0 impossible, 1 itin, 0 misused, "
                            "14 issued, 1 assignable, 0 unknown\n"
                            "vekscan: verdicts: 14 valid, 2 not-valid, 0 malformed\n"
                            "vekscan: reasons: 1 area, 0 group, 0 serial, 1 not-issued, "
                            "0 pocketbook, 0 blank, 0 too-few-digits, 0 too-many-digits, "
                            "0 unclosed-quote\n"
                            "vekscan: before birth: 5 yes, 1 no, 5 cannot tell; "
                            "4 birth dates unreadable\n"
                            "vekscan: data of 20100301; N records a second\n"));
  // Two numbers are not-valid, hence 1. An unreadable birth date does not raise the status by
  // itself: two.csv below has one and ends with 0.
  EXPECT_EQ(got.status, 1);

  // By number, in CSV and in JSON lines.
  got = run_command(vekscan_command({"-c", "1", "--born", "2", "-f", "csv", "--no-header",
                                     "people.csv"}));
  // The inner find gives the first CR LF and the outer one the second, starting 2 characters
  // further; adding 2 keeps that line end. So just the first two rows are compared: the header
  // line read as a record, and the first number.
  EXPECT_EQ(got.out.substr(0, got.out.find("\r\n", got.out.find("\r\n") + 2) + 2),
            "1,ssn,,malformed,blank,,,,,,malformed,no,,,\r\n"
            "2,123-43-0001,123-43-0001,valid,,123,43,0001,New York,1998-2003,issued,yes,2010-01-04,"
            "2010-02-01,yes\r\n");
  // The second record has no issued_after date and an unreadable birth date, to show how JSON
  // writes what is missing.
  write_file("two.csv", "ssn,born\n123-43-0001,2010-02-02\n728-01-0001,x\n");
  got = run_command(vekscan_command({"-c", "ssn", "--born=born", "-f", "jsonl", "two.csv"}));
  // A missing date or an undecided before_birth is null and not an empty string, possible is true
  // or false without quotes, and reasons is an array even when empty.
  EXPECT_EQ(got.out,
            "{\"line\":2,\"input\":\"123-43-0001\",\"number\":\"123-43-0001\",\"verdict\":\"valid\","
            "\"reasons\":[],"
            "\"area\":\"123\",\"group\":\"43\",\"serial\":\"0001\",\"place\":\"New York\","
            "\"years\":\"1998-2003\",\"today\":\"issued\",\"possible\":true,\"issued_after\":\"2010-01-04\","
            "\"issued_by\":\"2010-02-01\",\"before_birth\":\"yes\"}\n"
            "{\"line\":3,\"input\":\"728-01-0001\",\"number\":\"728-01-0001\",\"verdict\":\"valid\","
            "\"reasons\":[],"
            "\"area\":\"728\",\"group\":\"01\",\"serial\":\"0001\","
            "\"place\":\"the Railroad Retirement Board\",\"years\":\"1937-1963\",\"today\":\"issued\",\"possible\":true,"
            "\"issued_after\":null,\"issued_by\":\"2010-03-01\",\"before_birth\":null}\n");
  EXPECT_EQ(got.status, 0);
}

TEST(VekscanDates, BirthDateColumnErrors) {
  // The first three errors are known from the arguments alone and bring the usage text. A missing
  // column is found after the header is read, so its message lists the columns that are there
  // instead. Forty digits are no date, but the number is still checked: before_birth stays empty
  // and the status is 0.
  const ScanCase cases[] = {
      {"--born without -c", {"--born", "born"}, "", {}, "",
       "vekscan: --born reads CSV input: it needs -c\n" + kUsageText, 2},
      {"--born without its value", {"-c", "ssn", "--born"}, "", {}, "",
       "vekscan: --born lacks its value\n" + kUsageText, 2},
      {"--born 0", {"-c", "ssn", "--born", "0"}, "", {}, "",
       "vekscan: --born takes a field number from 1, or a header name\n" + kUsageText, 2},
      {"a header without the birth-date column", {"-c", "ssn", "--born", "dob"},
       "ssn,born\n123-45-6789,1990\n", {}, "",
       "vekscan: -: no column named dob; the columns are: ssn, born\n", 2},
      {"a birth date longer than any date", {"-c", "1", "--born", "2", "--no-header"},
       "123-45-6789," + std::string(40, '1') + "\n", {},
       dated({"1", "123-45-6789", "123-45-6789", "valid", "", "123", "45", "6789", "New York", "1998-2003"},
             {"unknown", "yes", "", "", ""}),
       "", 0},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

}  // namespace
