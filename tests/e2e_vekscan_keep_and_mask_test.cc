// vekscan --keep and --mask, run as a user runs it: the record's own fields
// before vekscan's columns, and rows that show no number.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixture_data.h"
#include "no_five_digits.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

// A masked value is ***-**- and then the last four digits at most: 12345 gives 2345, x12 gives 12,
// and Doe, J gives nothing after the mask. The same form stands for malformed input, because a
// number with one digit too many would give itself away just as well.
TEST(VekscanKeepAndMask, MaskInEveryFormat) {
  const std::string input = "123-45-6789\n078 05 1120\n12345\nDoe, J\n1234567890123\n";
  const ScanCase cases[] = {
      {"TSV", {"--mask"}, input, {},
       kHeader +
           tsv({"1", "***-**-6789", "***-**-6789", "valid", "", "", "", "", "", "", "unknown", "yes",
                "", ""}) +
           tsv({"2", "***-**-1120", "***-**-1120", "not-valid", "pocketbook", "", "", "", "", "",
                "misused", "no", "", ""}) +
           malformed(3, "***-**-2345", "too-few-digits") + malformed(4, "***-**-", "blank") +
           malformed(5, "***-**-0123", "too-many-digits"),
       "", 1},
      {"CSV, with the birth date's test", {"--mask", "-f", "csv", "-c", "1", "--born", "2",
       "--no-header"}, "123-45-6789,1990\n\"123-45\n6789\"\n", {},
       "1,***-**-6789,***-**-6789,valid,,,,,,,unknown,yes,,,\r\n"
       "2,***-**-6789,***-**-6789,valid,,,,,,,unknown,yes,,,\r\n",
       "", 0},
      {"JSON lines", {"-f", "jsonl", "--mask"}, "078-05-1120\nx12\n", {},
       "{\"line\":1,\"input\":\"***-**-1120\",\"number\":\"***-**-1120\",\"verdict\":\"not-valid\","
       "\"reasons\":[\"pocketbook\"],\"area\":null,\"group\":null,\"serial\":null,\"place\":null,"
       "\"years\":null,\"today\":\"misused\",\"possible\":false,\"issued_after\":null,\"issued_by\":null}\n" +
           json_malformed(2, "***-**-12", "too-few-digits"),
       "", 1},
  };
  for (const ScanCase& c : cases) expect_scans(c);

  // The place, years and dates name the area and group back: none is
  // shown, in any format; today and before_birth are.
  {
    // The block ends this directory's life before dir is made further down, so the two scratch
    // directories and their different data do not overlap.
    ScratchDir dated;
    // The dated data is needed here: with the other fixture the dates would be empty anyway, and a
    // mask that let them through would go unseen.
    write_dated_fixture();
    write_file("people.csv", "ssn,born\n123-43-0001,2010-02-02\n");
    // The birth is one day after the group's last issue date, so before_birth is yes even though
    // the date it was judged by is hidden. The expected text is written out in full, header
    // included, so a column that shifts or disappears also fails.
    const std::pair<const char*, std::string> formats[] = {
        {"tsv", "line\tinput\tnumber\tverdict\treasons\tarea\tgroup\tserial\tplace\tyears\t"
                "today\tpossible\tissued_after\tissued_by\tbefore_birth\n"
                "2\t***-**-0001\t***-**-0001\tvalid\t\t\t\t\t\t\tissued\tyes\t\t\tyes\n"},
        {"csv", "line,input,number,verdict,reasons,area,group,serial,place,years,today,possible,"
                "issued_after,issued_by,before_birth\r\n"
                "2,***-**-0001,***-**-0001,valid,,,,,,,issued,yes,,,yes\r\n"},
        {"jsonl", "{\"line\":2,\"input\":\"***-**-0001\",\"number\":\"***-**-0001\","
                  "\"verdict\":\"valid\",\"reasons\":[],\"area\":null,\"group\":null,"
                  "\"serial\":null,\"place\":null,\"years\":null,\"today\":\"issued\",\"possible\":true,"
                  "\"issued_after\":null,\"issued_by\":null,\"before_birth\":\"yes\"}\n"}};
    for (const auto& [format, rows] : formats) {
      // The output is compared as it comes, without changing line ends, so CSV must end its lines
      // with CR LF and the other two with LF.
      RunResult got = run_command(
          vekscan_command({"--mask", "-c", "ssn", "--born", "born", "-f", format, "people.csv"}));
      EXPECT_EQ(got.out, rows) << format;
      EXPECT_EQ(got.status, 0) << format;
    }
  }

  // Whatever the spelling and format, no field shows five of a number's
  // digits in a row.
  ScratchDir dir;
  // Masking of the digits does not depend on dates, so the plain fixture is enough from here on.
  write_fixture();
  // The spellings differ in what stands between the digits and in how many there are: nine with
  // hyphens, spaces, brackets or nothing, then eleven, eight and ten. The last three are malformed
  // and reach the output by their input column, which has to be masked too.
  const std::vector<std::string> numbers = {"123-45-6789", "123456789", "987 65 4320", "(123) 45-6789",
                                 "123-45-6789 ext 12", "12345678", "123-45-67890"};
  std::string text;
  for (const std::string& n : numbers) text += n + "\n";
  write_file("numbers", text);
  for (const char* format : {"tsv", "csv", "jsonl"}) {
    RunResult got = run_command(vekscan_command({"--mask", "-f", format, "numbers"}));
    // Four digits in a row are what the mask leaves on purpose, so five is the shortest run that
    // shows more than it should. The format is passed along to tell which of the three runs
    // failed.
    expect_no_five_digits(got.out, numbers, format);
  }
}

// --keep: each row starts with the record's own fields, as many as the first
// FILE's header has, then vekscan's columns; the header names both.
TEST(VekscanKeepAndMask, KeepTheRecordsFields) {
  // Quoted fields holding the delimiter, quotes, a tab and a line feed; a
  // record with fewer fields than the header, one with more.
  const std::string people =
      "id,name,ssn\n1,\"Doe, J\",123-45-6789\n2,\"Say \"\"hi\"\"\tand\nbye\",x\n3\n4,a,123-45-6789,extra\n";
  // The line number is left out, so each case can put the record's own fields and its line before
  // this text.
  const std::string csv_valid = "123-45-6789,123-45-6789,valid,,123,45,6789,New York,1998-2003,unknown,yes,,\r\n";
  // a.csv and b.csv share a header; other.csv has it in another order, and wider.csv has one more
  // column without a name. wide.csv has records of two, three and one fields, to show what is cut
  // and what is filled up. missing.csv, named in a case below, is left out on purpose.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a.csv", "id,ssn\n1,123-45-6789\n"}, {"b.csv", "id,ssn\n2,x\n"},
      {"other.csv", "ssn,id\n123-45-6789,3\n"}, {"empty.csv", ""}, {"wider.csv", "id,ssn,\n4,x\n"},
      {"wide.csv", "1,123-45-6789\n2,x,extra\n3\n"}};
  const std::string two_files = "id\tssn\tfile\t" + kHeader + "1\t123-45-6789\ta.csv\t" +
                                valid_123(2) + "2\tx\tb.csv\t" + malformed(2, "x", "blank");
  const ScanCase cases[] = {
      {"TSV: escaped, padded, cut to the header's width", {"--keep", "-c", "ssn"}, people, {},
       "id\tname\tssn\t" + kHeader + "1\tDoe, J\t123-45-6789\t" + valid_123(2) +
           "2\tSay \"hi\"\\tand\\nbye\tx\t" + malformed(3, "x", "blank") + "3\t\t\t" +
           malformed(5, "", "blank") + "4\ta\t123-45-6789\t" + valid_123(6),
       "", 1},
      {"CSV: quoted again where needed", {"--keep", "-c", "3", "-f", "csv"}, people, {},
       "id,name,ssn," + kCsvHeader + "1,\"Doe, J\",123-45-6789,2," + csv_valid +
           "2,\"Say \"\"hi\"\"\tand\nbye\",x," + csv_malformed(3, "x", "blank") + "3,,," +
           csv_malformed(5, "", "blank") + "4,a,123-45-6789,6," + csv_valid,
       "", 1},
      {"JSON lines: an object first, keyed by the header's names", {"--keep", "-c", "ssn", "-f", "jsonl"},
       "id,ssn\n\"a\"\"b\",12\n", {},
       "{\"record\":{\"id\":\"a\\\"b\",\"ssn\":\"12\"}," + json_malformed(2, "12", "too-few-digits").substr(1),
       "", 1},
      {"--mask: the checked field too, and only when the record has it",
       {"--keep", "-c", "ssn", "--mask"}, people, {},
       "id\tname\tssn\t" + kHeader +
           tsv({"1", "Doe, J", "***-**-6789", "2", "***-**-6789", "***-**-6789", "valid", "", "",
                "", "", "", "", "unknown", "yes", "", ""}) +
           "2\tSay \"hi\"\\tand\\nbye\t***-**-\t" + malformed(3, "***-**-", "blank") + "3\t\t\t" +
           malformed(5, "***-**-", "blank") +
           tsv({"4", "a", "***-**-6789", "6", "***-**-6789", "***-**-6789", "valid", "", "", "",
                "", "", "", "unknown", "yes", "", ""}),
       "", 1},
      {"an input column named as one of vekscan's", {"--keep", "-c", "ssn"},
       "verdict,ssn\nok,123-45-6789\n", {}, "verdict\tssn\t" + kHeader + "ok\t123-45-6789\t" + valid_123(2),
       "", 0},
      {"two FILEs, with the file column", {"--keep", "-c", "ssn", "a.csv", "b.csv"}, "", files,
       two_files, "", 1},
      {"two FILEs, eight threads", {"--keep", "-c", "ssn", "-j", "8", "a.csv", "b.csv"}, "", files,
       two_files, "", 1},
      {"a FILE with another header is refused: nothing is written", {"--keep", "-c", "ssn", "a.csv",
       "other.csv", "b.csv"}, "", files, "", "vekscan: other.csv: its header is not a.csv's: --keep writes the fields under one header\n", 2},
      {"a FILE with one more column, an empty one, is refused", {"--keep", "-c", "ssn", "a.csv",
       "wider.csv", "b.csv"}, "", files, "",
       "vekscan: wider.csv: its header is not a.csv's: --keep writes the fields under one header\n", 2},
      {"-q writes no fields: headers need not be the same", {"--keep", "-c", "ssn", "-q", "a.csv",
       "other.csv"}, "", files, "", "", 0},
      {"the header from the first FILE that has one", {"--keep", "-c", "2", "missing.csv", "empty.csv",
       "b.csv"}, "", files,
       "id\tssn\tfile\t" + kHeader + "2\tx\tb.csv\t" + malformed(2, "x", "blank"),
       "vekscan: missing.csv: No such file or directory\n", 2},
      {"a missing column still fails", {"--keep", "-c", "name", "a.csv"}, "", files, "",
       "vekscan: a.csv: no column named name; the columns are: id, ssn\n", 2},
      {"--no-header: the first record's width, no header", {"--keep", "-c", "2", "--no-header", "wide.csv"},
       "", files,
       "1\t123-45-6789\t" + valid_123(1) + "2\tx\t" + malformed(2, "x", "blank") + "3\t\t" +
           malformed(3, "", "blank"),
       "", 1},
      {"--no-header: the first record's width across FILEs", {"--keep", "-c", "2", "--no-header",
       "-f", "csv", "wide.csv", "a.csv"}, "", files,
       "1,123-45-6789,wide.csv,1," + csv_valid + "2,x,wide.csv," + csv_malformed(2, "x", "blank") +
           "3,,wide.csv," + csv_malformed(3, "", "blank") + "id,ssn,a.csv," +
           csv_malformed(1, "ssn", "blank") + "1,123-45-6789,a.csv,2," + csv_valid,
       "", 1},
  };
  // Each case that names FILEs passes the whole set, so those not among its arguments must have no
  // effect on the rows.
  for (const ScanCase& c : cases) expect_scans(c);
}

// --keep with --only, -s and -o: rows for the records chosen, counts of all.
TEST(VekscanKeepAndMask, KeepWithOnlyAndStats) {
  // This run also looks into the file that -o wrote, so it is done by hand in its own directory
  // and not through the table.
  ScratchDir dir;
  write_fixture();
  // One valid and one malformed number here, and one malformed in b.csv, make the rows chosen
  // differ from the records counted.
  write_file("a.csv", "id,ssn\n1,123-45-6789\n2,12\n");
  write_file("b.csv", "id,ssn\n3,x\n");
  RunResult got = run_command(vekscan_command(
      {"--keep", "-c", "ssn", "--only", "malformed", "-s", "-o", "out", "a.csv", "b.csv"}));
  EXPECT_EQ(read_file_here("out"), "id\tssn\tfile\t" + kHeader + "2\t12\ta.csv\t" +
                                       malformed(3, "12", "too-few-digits") + "3\tx\tb.csv\t" +
                                       malformed(2, "x", "blank"));
  std::string err = rate_as_n(got.err);
  // Each FILE has its own four lines, and the totals follow without a FILE name: 2 records and 1
  // make 3, one malformed in each makes 2. The valid number is unknown today, as this data has no
  // dates for it, and unknown counts among those that can be real. The data and rate line comes
  // once, at the end.
  EXPECT_EQ(err, error_text("vekscan: a.csv: 2 records: 1 can be real numbers today, 1 cannot\n"
                            "vekscan: a.csv: today: 1 malformed, 0 impossible, 0 itin, 0 misused, "
                            "0 issued, 0 assignable, 1 unknown\n"
                            "vekscan: a.csv: verdicts: 1 valid, 0 not-valid, 1 malformed\n"
                            "vekscan: a.csv: reasons: 0 area, 0 group, 0 serial, 0 not-issued, "
                            "0 pocketbook, 0 blank, 1 too-few-digits, 0 too-many-digits, 0 unclosed-quote\n"
                            "vekscan: b.csv: 1 records: 0 can be real numbers today, 1 cannot\n"
                            "vekscan: b.csv: today: 1 malformed, 0 impossible, 0 itin, 0 misused, "
                            "0 issued, 0 assignable, 0 unknown\n"
                            "vekscan: b.csv: verdicts: 0 valid, 0 not-valid, 1 malformed\n"
                            "vekscan: b.csv: reasons: 0 area, 0 group, 0 serial, 0 not-issued, "
                            "0 pocketbook, 1 blank, 0 too-few-digits, 0 too-many-digits, 0 unclosed-quote\n"
                            "vekscan: 3 records: 1 can be real numbers today, 2 cannot\n"
                            "vekscan: today: 2 malformed, 0 impossible, 0 itin, 0 misused, "
                            "0 issued, 0 assignable, 1 unknown\n"
                            "vekscan: verdicts: 1 valid, 0 not-valid, 2 malformed\n"
                            "vekscan: reasons: 0 area, 0 group, 0 serial, 0 not-issued, "
                            "0 pocketbook, 1 blank, 1 too-few-digits, 0 too-many-digits, 0 unclosed-quote\n"
                            "vekscan: data of HEADER!!; N records a second\n"));
  // With -o the rows go to the file alone; any left on standard output would be a second copy.
  EXPECT_EQ(got.out, "");
  // The two malformed numbers give 1, and leaving the valid record's row out with --only does not
  // alter that.
  EXPECT_EQ(got.status, 1);
}

// --keep --mask: whatever the format, no field shows five of a number's
// digits in a row, the record's own fields included.
TEST(VekscanKeepAndMask, KeepMaskShowsNoFiveDigits) {
  // --keep copies the checked field a second time, ahead of vekscan's columns, so masking the
  // input and number columns is not enough by itself.
  ScratchDir dir;
  write_fixture();
  const std::vector<std::string> numbers = {"123-45-6789", "123456789", "987 65 4320",
                                            "(123) 45-6789", "12345678", "123-45-67890"};
  std::string text = "name,ssn\n";
  // The quotes keep each spelling in one field whatever it holds. The x in front is a name that no
  // mask touches, for the check below.
  for (const std::string& n : numbers) text += "x,\"" + n + "\"\n";
  write_file("numbers.csv", text);
  for (const char* format : {"tsv", "csv", "jsonl"}) {
    RunResult got = run_command(
        vekscan_command({"--keep", "--mask", "-c", "ssn", "-f", format, "numbers.csv"}));
    // Output with no rows would pass the next check for the wrong reason. None of the column names
    // has an x and the masked columns show none, so finding one proves that a kept name field was
    // written.
    EXPECT_NE(got.out.find("x"), std::string::npos) << format;
    // The numbers are given as spelt in the input, and the whole output is searched, so the kept
    // fields and vekscan's columns are held to the same rule.
    expect_no_five_digits(got.out, numbers, format);
  }
}

}  // namespace
