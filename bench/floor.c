/* The compute floor of vekscan's job, to measure it against: split lines,
 * read ddd-dd-dddd or nine digits, one table look-up. Nothing else: no other
 * spelling, no dates, no encodings, rows in no order across threads.
 *
 *   vek_floor [-r | -w] [-j N] FILE
 *
 * -r writes a short row a line (the number, a tab, valid or not-valid) to
 * standard output; without it, the count of valid lines. -w writes a row as
 * long as vekscan's instead: the line's number, the line, the number as
 * ddd-dd-dddd, the verdict, and a text looked up by area in place of the
 * columns the data gives. -j N splits the file at line ends into N parts,
 * one thread each. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kChunk = 1 << 20, kOut = 1 << 16 };

static unsigned char area_ok[1000];
static int fd;
static int rows;
static int wide;
/* -w: what stands for the data's columns, a text an area. */
enum { kTail = 64 };
static char tail[1000][kTail];
static unsigned char tail_length[1000];

struct part {
  off_t from, to; /* whole lines: from is a line start, to one too */
  long first_line; /* -w: numbered from the part's own start */
  long valid;
  pthread_t thread;
};

static int digits(const unsigned char *s, int n) {
  for (int k = 0; k < n; ++k) {
    if ((unsigned)(s[k] - '0') > 9u) return 0;
  }
  return 1;
}

/* 1 when the line is a number in either spelling whose area is in the table. */
static int check(const unsigned char *s, size_t n, unsigned char number[9]) {
  if (n > 0 && s[n - 1] == '\r') --n;
  if (n == 11 && s[3] == '-' && s[6] == '-' && digits(s, 3) && digits(s + 4, 2) &&
      digits(s + 7, 4)) {
    memcpy(number, s, 3);
    memcpy(number + 3, s + 4, 2);
    memcpy(number + 5, s + 7, 4);
  } else if (n == 9 && digits(s, 9)) {
    memcpy(number, s, 9);
  } else {
    return 0;
  }
  return area_ok[(number[0] - '0') * 100 + (number[1] - '0') * 10 + (number[2] - '0')];
}

/* The decimal digits of value at at; returns the end. */
static unsigned char *put_decimal(unsigned char *at, unsigned long value) {
  unsigned char digits[20];
  int n = 0;
  do {
    digits[n++] = (unsigned char)('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) *at++ = digits[--n];
  return at;
}

/* A row as long as vekscan's: line, input, number, verdict, the area's text. */
static unsigned char *put_wide(unsigned char *at, long line, const unsigned char *s, size_t n,
                               int ok, const unsigned char number[9]) {
  if (n > 0 && s[n - 1] == '\r') --n;
  if (n > 32) n = 32;
  at = put_decimal(at, (unsigned long)line);
  *at++ = '\t';
  memcpy(at, s, n);
  at += n;
  *at++ = '\t';
  if (ok) {
    memcpy(at, number, 3);
    at[3] = '-';
    memcpy(at + 4, number + 3, 2);
    at[6] = '-';
    memcpy(at + 7, number + 5, 4);
    at += 11;
    memcpy(at, "\tvalid\t\t", 8);
    at += 8;
    memcpy(at, number, 3);
    at[3] = '\t';
    memcpy(at + 4, number + 3, 2);
    at[6] = '\t';
    memcpy(at + 7, number + 5, 4);
    at[11] = '\t';
    at += 12;
    int area = (number[0] - '0') * 100 + (number[1] - '0') * 10 + (number[2] - '0');
    memcpy(at, tail[area], kTail);
    at += tail_length[area];
  } else {
    memcpy(at, "\tnot-valid\t\t\t\t\t\t\t\timpossible\tno\t\t\n", 34);
    at += 34;
  }
  return at;
}

static void flush(unsigned char *out, size_t *used) {
  if (*used > 0 && write(1, out, *used) < 0) exit(2);
  *used = 0;
}

static void *run(void *arg) {
  struct part *part = arg;
  unsigned char *buf = malloc(kChunk);
  unsigned char out[kOut];
  size_t used = 0, carry = 0;
  off_t at = part->from;
  long valid = 0, line = part->first_line;
  while (at < part->to) {
    size_t want = kChunk - carry;
    if ((off_t)want > part->to - at) want = (size_t)(part->to - at);
    ssize_t got = pread(fd, buf + carry, want, at);
    if (got <= 0) break;
    at += got;
    size_t length = carry + (size_t)got;
    size_t pos = 0;
    for (;;) {
      unsigned char *feed = memchr(buf + pos, '\n', length - pos);
      if (feed == NULL && at < part->to) break;
      size_t end = feed != NULL ? (size_t)(feed - buf) : length;
      if (end == pos && feed == NULL) break;
      unsigned char number[9];
      int ok = check(buf + pos, end - pos, number);
      valid += ok;
      ++line;
      if (wide) {
        if (used + 160 > kOut) flush(out, &used);
        used = (size_t)(put_wide(out + used, line, buf + pos, end - pos, ok, number) - out);
      } else if (rows) {
        if (used + 32 > kOut) flush(out, &used);
        if (ok) {
          memcpy(out + used, number, 9);
          used += 9;
        } else {
          out[used++] = '-';
        }
        memcpy(out + used, ok ? "\tvalid\n" : "\tnot-valid\n", ok ? 7 : 11);
        used += ok ? 7 : 11;
      }
      if (feed == NULL) break;
      pos = end + 1;
    }
    carry = length - pos;
    if (carry == kChunk) carry = 0; /* no number is that long */
    memmove(buf, buf + pos, carry);
  }
  if (rows || wide) flush(out, &used);
  part->valid = valid;
  free(buf);
  return NULL;
}

/* The first line start at or after at. */
static off_t line_start(off_t at, off_t size) {
  unsigned char b[4096];
  if (at == 0) return 0;
  --at;
  while (at < size) {
    ssize_t got = pread(fd, b, sizeof b, at);
    if (got <= 0) return size;
    unsigned char *feed = memchr(b, '\n', (size_t)got);
    if (feed != NULL) return at + (feed - b) + 1;
    at += got;
  }
  return size;
}

int main(int argc, char **argv) {
  int jobs = 1, opt;
  while ((opt = getopt(argc, argv, "rwj:")) != -1) {
    if (opt == 'r') rows = 1;
    else if (opt == 'w') wide = 1;
    else if (opt == 'j') jobs = atoi(optarg);
    else return 2;
  }
  if (optind + 1 != argc || jobs < 1 || jobs > 1024 || (rows && wide)) {
    fprintf(stderr, "usage: vek_floor [-r | -w] [-j N] FILE\n");
    return 2;
  }
  fd = open(argv[optind], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    perror(argv[optind]);
    return 2;
  }
  for (int a = 1; a < 900; ++a) area_ok[a] = a != 666;
  for (int a = 0; a < 1000; ++a) {
    /* a place, years, today, possible and two dates */
    int n = snprintf(tail[a], kTail, "Place %03d\t1936-2003\tissued\tyes\t\t2003-11-03\n", a);
    tail_length[a] = (unsigned char)n;
  }
  struct part *parts = calloc((size_t)jobs, sizeof *parts);
  for (int k = 0; k < jobs; ++k) parts[k].from = line_start(st.st_size / jobs * k, st.st_size);
  for (int k = 0; k < jobs; ++k) parts[k].to = k + 1 < jobs ? parts[k + 1].from : st.st_size;
  for (int k = 1; k < jobs; ++k) pthread_create(&parts[k].thread, NULL, run, &parts[k]);
  run(&parts[0]);
  long valid = parts[0].valid;
  for (int k = 1; k < jobs; ++k) {
    pthread_join(parts[k].thread, NULL);
    valid += parts[k].valid;
  }
  if (!rows && !wide) printf("%ld\n", valid);
  return 0;
}
