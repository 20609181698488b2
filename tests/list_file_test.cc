/*
 * Checks how a list file is cut into lines: carriage returns are dropped, Ctrl-Z ends the file,
 * and a long line comes out in pieces of 127 characters. scan_list and read_list_line both leave
 * the current line in list_line, a single shared buffer, so a line has to be copied before the
 * next one is read. The tests write a small file in a scratch folder and compare what comes out; a
 * stream made to fail stands in for a bad disk.
 */
#include "refdata/list_file.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

// Every line the scan loop hands out for examination.
std::vector<std::string> examined_lines(const std::string& content) {
  ScratchDir dir;
  write_file("TEST.LST", content);
  std::vector<std::string> lines;
  DataError error;
  // Returning false asks for the next line. The text is copied on each call because list_line is
  // overwritten by the line after it.
  EXPECT_TRUE(scan_list("TEST.LST", &error, [&] {
    lines.emplace_back(list_line);
    return false;
  }));
  return lines;
}

struct ScanCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
};

TEST(ScanList, ExaminesWholeLinesAndPiecesOf127) {
  const std::string x127(127, 'x');
  const std::string y200(200, 'y');
  // A last line without a line feed is passed over unless it fills a whole piece of 127. With 127
  // characters and a line feed, the line feed becomes a line by itself. The line with a NUL shows
  // as "ab" because list_line is read as a C string.
  const ScanCase cases[] = {
      {"lf", "one\ntwo\n", {"one\n", "two\n"}},
      {"crlf like lf", "one\r\ntwo\r\n", {"one\n", "two\n"}},
      {"stray carriage returns", "o\rne\r\r\n\rtwo\n", {"one\n", "two\n"}},
      {"last line without line feed never examined", "one\ntwo", {"one\n"}},
      {"empty", "", {}},
      {"only a line feed", "\n", {"\n"}},
      {"ctrl-z at the start", "\x1aone\n", {}},
      {"ctrl-z ends the file", "one\n\x1atwo\n", {"one\n"}},
      {"ctrl-z mid-line", "one\ntw\x1ao\nthree\n", {"one\n"}},
      {"127 characters without line feed examined", "one\n" + x127, {"one\n", x127}},
      {"127 characters and a line feed", x127 + "\n", {x127, "\n"}},
      {"126 characters and a line feed", std::string(126, 'x') + "\n",
       {std::string(126, 'x') + "\n"}},
      {"200 characters as two lines", y200 + "\n",
       {std::string(127, 'y'), std::string(73, 'y') + "\n"}},
      {"carriage returns do not count toward 127", std::string(130, '\r') + x127 + "\n",
       {x127, "\n"}},
      {"cr-only line ends leave no line feed", "one\rtwo\rthree\r", {}},
      {"nul inside a line", std::string("ab\0cd\n", 6), {"ab"}},
  };
  for (const ScanCase& c : cases) {
    EXPECT_EQ(examined_lines(c.content), c.lines) << c.name;
  }
}

// The file is read a chunk at a time: a line, a carriage return or a Ctrl-Z
// at the end of one read must come out as if it were read whole.
TEST(ScanList, ReadsAcrossTheEndOfEachRead) {
  // Lines that fill all but the last 4 bytes of the first read.
  std::string before;
  std::vector<std::string> lines_before;
  while (before.size() < kDataChunkSize - 4) {
    // A line with its line feed is at most kLineMax long, so none is split, and the last is
    // shortened to the room left, so the total comes out exact.
    std::size_t room = kDataChunkSize - 4 - before.size();
    std::string line = std::string(std::min<std::size_t>(room, kLineMax) - 1, 'p') + "\n";
    before += line;
    lines_before.push_back(line);
  }
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = lines_before;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  ASSERT_EQ(before.size(), kDataChunkSize - 4);
  // Four bytes are left in the first read: "abcd" goes there and "efgh" comes with the next.
  // "abc\x1a" and "de" are separate literals because d and e are hex digits and would join the
  // escape.
  const ScanCase cases[] = {
      {"a line across the end", before + "abcdefgh\nij\n", with({"abcdefgh\n", "ij\n"})},
      {"a carriage return as the last byte", before + "abc\r\nde\r\n", with({"abc\n", "de\n"})},
      {"a carriage return as the first byte", before + "abcd\r\n", with({"abcd\n"})},
      {"a Ctrl-Z in the next read", before + "abcd" + "ef\n\x1agh\n", with({"abcdef\n"})},
      {"a Ctrl-Z as the last byte", before + "abc\x1a" + "de\n", with({})},
      {"a piece of 127 across the end", before + std::string(130, 'q') + "\n",
       with({std::string(127, 'q'), "qqq\n"})},
  };
  for (const ScanCase& c : cases) {
    EXPECT_EQ(examined_lines(c.content), c.lines) << c.name;
  }
}

TEST(ScanList, StopsWhenTheLineSaysSo) {
  ScratchDir dir;
  write_file("TEST.LST", "one\ntwo\nthree\n");
  int seen = 0;
  DataError error;
  // True from the callback stops the scan, which still counts as a success and leaves the line it
  // stopped at in list_line.
  ASSERT_TRUE(scan_list("TEST.LST", &error, [&] { return ++seen == 2; }));
  EXPECT_EQ(seen, 2);
  EXPECT_STREQ(list_line, "two\n");
}

TEST(ReadListLine, LeavesTheBufferAsItWasWhenTheEndComesFirst) {
  ScratchDir dir;
  write_file("TEST.LST", "one\n");
  DataFile list;
  DataError error;
  ASSERT_TRUE(open_list(&list, "TEST.LST", &error));
  EXPECT_EQ(read_list_line(&list), LineRead::line);
  EXPECT_EQ(read_list_line(&list), LineRead::end);
  EXPECT_STREQ(list_line, "one\n");
  close_data_file(&list);
}

TEST(ScanList, NamesTheListThatCannotBeOpened) {
  ScratchDir dir;
  DataError error;
  EXPECT_FALSE(scan_list("NOPE.LST", &error, [] { return false; }));
  EXPECT_STREQ(error.file, "NOPE.LST");
  EXPECT_STREQ(error.reason, "No such file or directory");
}

#if defined(__GLIBC__)
// A stream that gives "one\ntwo", then fails as a disk would.
ssize_t read_then_fail(void* cookie, char* buf, size_t size) {
  static const char kText[] = "one\ntwo";
  std::size_t* at = static_cast<std::size_t*>(cookie);
  // The cookie holds the offset of the next byte. At 7, all of the text without its NUL has been
  // given, and -1 with errno set reports an error, where 0 would mean end of file.
  if (*at == sizeof kText - 1) {
    errno = EIO;
    return -1;
  }
  std::size_t n = std::min(size, sizeof kText - 1 - *at);
  std::memcpy(buf, kText + *at, n);
  *at += n;
  return static_cast<ssize_t>(n);
}

TEST(ReadListLine, ReportsAReadErrorInTheMiddle) {
  std::size_t at = 0;
  cookie_io_functions_t io{read_then_fail, nullptr, nullptr, nullptr};
  FILE* stream = fopencookie(&at, "r", io);
  ASSERT_NE(stream, nullptr);
  DataFile list;
  start_data_file(&list, stream, "TEST.LST", FileMode::text);
  EXPECT_EQ(read_list_line(&list), LineRead::line);
  // "two" has no line feed, so the reader asks for more and meets the error, which must not pass
  // for an ordinary end.
  EXPECT_EQ(read_list_line(&list), LineRead::failed);
  DataError error;
  ASSERT_TRUE(data_file_failed(&list, &error));
  EXPECT_STREQ(error.file, "TEST.LST");
  EXPECT_STREQ(error.reason, std::strerror(EIO));
  close_data_file(&list);
}
#endif

}  // namespace
