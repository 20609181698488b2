// vek in SQLite: libvek's answers as SQL functions and the table-valued
// vek_answers, in a loadable extension (vek.so). The JSON of vek_check is
// vekscan's own JSON line, written by its row writer; vek_answers' columns
// are that line's values, read back from it.

#include <sqlite3ext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "json_object.h"
#include "records/row_tables.h"
#include "records/rows.h"
#include "vek/vek.h"

SQLITE_EXTENSION_INIT1

namespace {

// Room for a data folder's name, and for vek_open's message about it.
constexpr std::size_t kDirSize = 4096;
constexpr std::size_t kMessageSize = kDirSize + 512;

// Each connection's own: the data its answers come from, opened by vek_open
// or, at the first answer, found as libvek finds it; then kept until the
// connection closes, so that one connection never answers from two.
struct Connection {
  vek_data* data;
  bool named;           // by vek_open, with dir
  char dir[kDirSize];
  int users;            // the functions and the table that hold it
};

void let_go(void* pointer) {
  auto* connection = static_cast<Connection*>(pointer);
  if (--connection->users > 0) return;
  vek_close(connection->data);
  sqlite3_free(connection);
}

// The error of refused data: vek's message about it.
constexpr std::size_t kRefusalSize = kMessageSize + 64;
void refusal(const char* message, char (&text)[kRefusalSize]) {
  std::snprintf(text, sizeof text, "vek cannot use its data: %s", message);
}

// The connection's data, found as libvek finds it when none is open yet;
// nullptr, with why in error, when it is refused (tried again next time).
const vek_data* connection_data(Connection* connection, char (&error)[kRefusalSize]) {
  if (connection->data != nullptr) return connection->data;
  char message[kMessageSize];
  connection->data = vek_open(nullptr, message, sizeof message);
  if (connection->data == nullptr) refusal(message, error);
  return connection->data;
}

const vek_data* data_of(sqlite3_context* context) {
  char error[kRefusalSize];
  auto* connection = static_cast<Connection*>(sqlite3_user_data(context));
  const vek_data* data = connection_data(connection, error);
  if (data == nullptr) sqlite3_result_error(context, error, -1);
  return data;
}

// The bytes of a value as a text to check. An integer is the nine digits it
// stands for, with the zeros in front that an integer drops (78051120 is
// 078-05-1120); a negative one, or one of ten digits or more, its decimal
// text. A blob is its bytes; a real, SQLite's text of it.
struct Checked {
  const char* text;
  std::size_t length;
  char digits[32];
};

bool checked_text(sqlite3_value* value, Checked* checked) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return false;
    case SQLITE_INTEGER: {
      sqlite3_int64 number = sqlite3_value_int64(value);
      int length = number >= 0 && number <= 999999999
                       ? std::snprintf(checked->digits, sizeof checked->digits, "%09lld",
                                       static_cast<long long>(number))
                       : std::snprintf(checked->digits, sizeof checked->digits, "%lld",
                                       static_cast<long long>(number));
      checked->text = checked->digits;
      checked->length = static_cast<std::size_t>(length);
      return true;
    }
    case SQLITE_BLOB:
      checked->text = static_cast<const char*>(sqlite3_value_blob(value));
      checked->length = static_cast<std::size_t>(sqlite3_value_bytes(value));
      return true;
    default:
      checked->text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      checked->length = static_cast<std::size_t>(sqlite3_value_bytes(value));
      return true;
  }
}

// The record vekscan would read for the text: at most its first
// kTextBytesChecked bytes, shown cut when it goes on.
Record record_of(const Checked& checked) {
  Record record{};
  record.line = 1;
  record.cut = checked.length > kTextBytesChecked;
  record.length = static_cast<std::uint16_t>(record.cut ? kTextBytesChecked : checked.length);
  return record;
}

// vek_check and vek_date_answer of the text, as vekscan judges a record.
void judge_text(const vek_data* data, const Checked& checked, RecordAnswer* judged) {
  *judged = RecordAnswer{};
  vek_check(data, checked.text != nullptr ? checked.text : "", record_of(checked).length,
            &judged->answer);
  vek_date_answer(data, &judged->answer, &judged->dating);
}

// The answer for a function's argument; false when it is NULL (the result
// is then NULL) or the data is refused (the result is the error).
bool judge(sqlite3_context* context, sqlite3_value* value, Checked* checked,
           RecordAnswer* judged) {
  if (!checked_text(value, checked)) {
    sqlite3_result_null(context);
    return false;
  }
  const vek_data* data = data_of(context);
  if (data == nullptr) return false;
  judge_text(data, *checked, judged);
  return true;
}

void valid_function(sqlite3_context* context, int, sqlite3_value** values) {
  Checked checked;
  RecordAnswer judged;
  if (judge(context, values[0], &checked, &judged)) {
    sqlite3_result_int(context, judged.answer.verdict == VEK_VALID);
  }
}

void possible_function(sqlite3_context* context, int, sqlite3_value** values) {
  Checked checked;
  RecordAnswer judged;
  if (judge(context, values[0], &checked, &judged)) {
    sqlite3_result_int(context, vek_possible(&judged.answer, &judged.dating));
  }
}

void today_function(sqlite3_context* context, int, sqlite3_value** values) {
  Checked checked;
  RecordAnswer judged;
  if (judge(context, values[0], &checked, &judged)) {
    sqlite3_result_text(context, vek_today_name(judged.dating.today), -1, SQLITE_STATIC);
  }
}

void data_date_function(sqlite3_context* context, int, sqlite3_value**) {
  const vek_data* data = data_of(context);
  if (data != nullptr) sqlite3_result_text(context, vek_data_date(data), -1, SQLITE_TRANSIENT);
}

// vekscan's JSON line for the text, without its "line" (a text in SQL has
// none) and its line feed, into rows; false when memory runs out.
bool json_answer(const Checked& checked, const RecordAnswer& judged, RowBuffer* rows,
                 const char** json, std::size_t* length) {
  Record record = record_of(checked);
  const char* bytes = checked.text != nullptr ? checked.text : "";
  const auto* text = reinterpret_cast<const unsigned char*>(bytes);
  RowColumns columns = row_columns(false, false, false);
  if (!append_row(rows, Format::jsonl, columns, "", record, text, judged)) {
    return false;
  }
  // {"line":1,"input":...}\n: the brace, the line's key and value, then the
  // comma that becomes the brace.
  static_assert(kColumns[1].column == Column::line, "the line comes first without a file");
  std::size_t line_length = 1 + kJsonKeys.length[1] + 1;
  *json = rows->data + line_length;
  rows->data[line_length] = '{';
  *length = rows->size - line_length - 1;
  return true;
}

// SQLite's subtype of JSON text: json_object() and the others take the
// result as JSON, not as a string to quote.
constexpr unsigned kJsonSubtype = 'J';

void check_function(sqlite3_context* context, int, sqlite3_value** values) {
  Checked checked;
  RecordAnswer judged;
  if (!judge(context, values[0], &checked, &judged)) return;
  RowBuffer rows{nullptr, 0, 0};
  const char* json;
  std::size_t length;
  if (!json_answer(checked, judged, &rows, &json, &length)) {
    free_rows(&rows);
    sqlite3_result_error_nomem(context);
    return;
  }
  sqlite3_result_text(context, json, static_cast<int>(length), SQLITE_TRANSIENT);
  sqlite3_result_subtype(context, kJsonSubtype);
  free_rows(&rows);
}

void open_function(sqlite3_context* context, int, sqlite3_value** values) {
  auto* connection = static_cast<Connection*>(sqlite3_user_data(context));
  if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const char* dir = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  if (dir == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  std::size_t length = static_cast<std::size_t>(sqlite3_value_bytes(values[0]));
  if (length >= kDirSize || std::strlen(dir) != length) {
    sqlite3_result_error(context, "vek_open: not a folder's name", -1);
    return;
  }
  if (connection->data != nullptr) {
    if (connection->named && std::strcmp(connection->dir, dir) == 0) {
      sqlite3_result_text(context, vek_data_date(connection->data), -1, SQLITE_TRANSIENT);
      return;
    }
    char text[kDirSize + 256];
    std::snprintf(text, sizeof text,
                  "vek_open: this connection already answers from %s%s; its data is opened "
                  "once: open another connection for other data",
                  connection->named ? "the data in " : "the data libvek found",
                  connection->named ? connection->dir : "");
    sqlite3_result_error(context, text, -1);
    return;
  }
  char message[kMessageSize];
  vek_data* data = vek_open(dir, message, sizeof message);
  if (data == nullptr) {
    char error[kRefusalSize];
    refusal(message, error);
    sqlite3_result_error(context, error, -1);
    return;
  }
  connection->data = data;
  connection->named = true;
  std::snprintf(connection->dir, sizeof connection->dir, "%s", dir);
  sqlite3_result_text(context, vek_data_date(data), -1, SQLITE_TRANSIENT);
}

// vek_answers(TEXT): one row, vekscan's columns after line; the checked
// value is the hidden column "text". NULL gives no row.
constexpr std::size_t kFirstColumn = 2;  // after file and line
constexpr std::size_t kAnswerColumns = kColumnCount - kFirstColumn - 1;  // not before_birth
constexpr int kTextColumn = static_cast<int>(kAnswerColumns);
static_assert(kColumns[kFirstColumn].column == Column::input &&
                  kColumns[kColumnCount - 1].column == Column::before_birth,
              "a text alone has every column but file, line and before_birth");

struct AnswersTable {
  sqlite3_vtab base;
  Connection* connection;
};

// The row: the JSON line, and its values read back into texts, in buffers
// kept from row to row.
struct AnswersCursor {
  sqlite3_vtab_cursor base;
  bool row;
  sqlite3_value* text;
  RowBuffer line;
  char* texts;
  std::size_t texts_size;
  JsonMember columns[kAnswerColumns];
};

int answers_connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** table,
                    char** error) {
  char schema[512] = "CREATE TABLE x(";
  for (std::size_t k = kFirstColumn; k < kFirstColumn + kAnswerColumns; ++k) {
    std::size_t used = std::strlen(schema);
    std::snprintf(schema + used, sizeof schema - used, "\"%s\",", kColumns[k].name);
  }
  std::size_t used = std::strlen(schema);
  std::snprintf(schema + used, sizeof schema - used, "text HIDDEN)");
  int status = sqlite3_declare_vtab(db, schema);
  if (status != SQLITE_OK) return status;
  sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
  auto* answers = static_cast<AnswersTable*>(sqlite3_malloc(sizeof(AnswersTable)));
  if (answers == nullptr) return SQLITE_NOMEM;
  std::memset(answers, 0, sizeof *answers);
  answers->connection = static_cast<Connection*>(aux);
  *table = &answers->base;
  (void)error;
  return SQLITE_OK;
}

int answers_disconnect(sqlite3_vtab* table) {
  sqlite3_free(table);
  return SQLITE_OK;
}

// The one plan: the hidden column given, as vek_answers(TEXT) gives it.
int answers_best_index(sqlite3_vtab* table, sqlite3_index_info* info) {
  bool named = false;
  for (int k = 0; k < info->nConstraint; ++k) {
    const auto& constraint = info->aConstraint[k];
    if (constraint.iColumn != kTextColumn || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    named = true;
    if (!constraint.usable) continue;
    info->aConstraintUsage[k].argvIndex = 1;
    info->aConstraintUsage[k].omit = 1;
    info->idxNum = 1;
    info->estimatedCost = 1;
    info->estimatedRows = 1;
    info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    return SQLITE_OK;
  }
  if (named) return SQLITE_CONSTRAINT;
  sqlite3_free(table->zErrMsg);
  table->zErrMsg = sqlite3_mprintf("vek_answers needs the text to check: vek_answers(TEXT)");
  return SQLITE_ERROR;
}

int answers_open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
  auto* answers = static_cast<AnswersCursor*>(sqlite3_malloc(sizeof(AnswersCursor)));
  if (answers == nullptr) return SQLITE_NOMEM;
  std::memset(answers, 0, sizeof *answers);
  *cursor = &answers->base;
  return SQLITE_OK;
}

void clear_row(AnswersCursor* cursor) {
  sqlite3_value_free(cursor->text);
  cursor->text = nullptr;
  cursor->row = false;
}

int answers_close(sqlite3_vtab_cursor* base) {
  auto* cursor = reinterpret_cast<AnswersCursor*>(base);
  clear_row(cursor);
  free_rows(&cursor->line);
  sqlite3_free(cursor->texts);
  sqlite3_free(cursor);
  return SQLITE_OK;
}

int table_error(AnswersTable* table, const char* message) {
  sqlite3_free(table->base.zErrMsg);
  table->base.zErrMsg = sqlite3_mprintf("%s", message);
  return SQLITE_ERROR;
}

// The row of one text: its JSON line, read back, so that each column is
// that line's value for its key.
int answers_filter(sqlite3_vtab_cursor* base, int, const char*, int argc, sqlite3_value** argv) {
  auto* cursor = reinterpret_cast<AnswersCursor*>(base);
  auto* table = reinterpret_cast<AnswersTable*>(base->pVtab);
  clear_row(cursor);
  Checked checked;
  if (argc < 1 || !checked_text(argv[0], &checked)) return SQLITE_OK;
  char error[kRefusalSize];
  const vek_data* data = connection_data(table->connection, error);
  if (data == nullptr) return table_error(table, error);
  RecordAnswer judged;
  judge_text(data, checked, &judged);
  cursor->line.size = 0;
  const char* json;
  std::size_t length;
  if (!json_answer(checked, judged, &cursor->line, &json, &length)) return SQLITE_NOMEM;
  if (cursor->texts_size < length) {
    sqlite3_free(cursor->texts);
    cursor->texts_size = 0;
    cursor->texts = static_cast<char*>(sqlite3_malloc64(length));
    if (cursor->texts == nullptr) return SQLITE_NOMEM;
    cursor->texts_size = length;
  }
  long count = read_json_object(json, length, cursor->columns, kAnswerColumns, cursor->texts);
  // Each key the column's name, in the table's order.
  bool same = count == static_cast<long>(kAnswerColumns);
  for (std::size_t k = 0; same && k < kAnswerColumns; ++k) {
    const char* name = kColumns[kFirstColumn + k].name;
    same = cursor->columns[k].key_length == std::strlen(name) &&
           std::memcmp(cursor->texts + cursor->columns[k].key, name, std::strlen(name)) == 0;
  }
  if (!same) return table_error(table, "vek_answers: a JSON line without the table's columns");
  cursor->text = sqlite3_value_dup(argv[0]);
  if (cursor->text == nullptr) return SQLITE_NOMEM;
  cursor->row = true;
  return SQLITE_OK;
}

int answers_next(sqlite3_vtab_cursor* base) {
  reinterpret_cast<AnswersCursor*>(base)->row = false;
  return SQLITE_OK;
}

int answers_eof(sqlite3_vtab_cursor* base) {
  return !reinterpret_cast<AnswersCursor*>(base)->row;
}

int answers_column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
  auto* cursor = reinterpret_cast<AnswersCursor*>(base);
  if (column == kTextColumn) {
    sqlite3_result_value(context, cursor->text);
    return SQLITE_OK;
  }
  if (column < 0 || column > kTextColumn) {
    sqlite3_result_null(context);
    return SQLITE_OK;
  }
  // JSON's null is NULL, true and false 1 and 0, a text (or the reasons'
  // array) its text.
  const JsonMember& member = cursor->columns[column];
  switch (member.kind) {
    case JsonKind::null: sqlite3_result_null(context); break;
    case JsonKind::truth: sqlite3_result_int(context, 1); break;
    case JsonKind::falsity: sqlite3_result_int(context, 0); break;
    case JsonKind::text:
      sqlite3_result_text(context, cursor->texts + member.value, static_cast<int>(member.length),
                          SQLITE_TRANSIENT);
      break;
  }
  return SQLITE_OK;
}

int answers_rowid(sqlite3_vtab_cursor*, sqlite3_int64* rowid) {
  *rowid = 1;
  return SQLITE_OK;
}

sqlite3_module answers_module() {
  sqlite3_module module{};
  module.iVersion = 0;
  module.xConnect = answers_connect;
  module.xBestIndex = answers_best_index;
  module.xDisconnect = answers_disconnect;
  module.xOpen = answers_open;
  module.xClose = answers_close;
  module.xFilter = answers_filter;
  module.xNext = answers_next;
  module.xEof = answers_eof;
  module.xColumn = answers_column;
  module.xRowid = answers_rowid;
  return module;
}
const sqlite3_module kAnswersModule = answers_module();

struct Function {
  const char* name;
  int arguments;
  void (*call)(sqlite3_context*, int, sqlite3_value**);
  int flags;
};

// The same text on the same connection always gives the same answer, and
// nothing else is touched: indexes, CHECK constraints and views may use
// them. vek_open reads files the caller names: never from a schema.
constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
// A later SQLite sets a result's subtype only for a function that says it may.
#ifdef SQLITE_RESULT_SUBTYPE
constexpr int kJsonResult = SQLITE_RESULT_SUBTYPE;
#else
constexpr int kJsonResult = 0;
#endif
constexpr Function kFunctions[] = {
    {"vek_valid", 1, valid_function, kPure},
    {"vek_possible", 1, possible_function, kPure},
    {"vek_today", 1, today_function, kPure},
    {"vek_check", 1, check_function, kPure | kJsonResult},
    {"vek_data_date", 0, data_date_function, kPure},
    {"vek_open", 1, open_function, SQLITE_UTF8 | SQLITE_DIRECTONLY},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_vek_init(
    sqlite3* db, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  auto* connection = static_cast<Connection*>(sqlite3_malloc(sizeof(Connection)));
  if (connection == nullptr) return SQLITE_NOMEM;
  std::memset(connection, 0, sizeof *connection);
  // Held by each function and the table; let go of by each when it goes
  // (at once when its registration fails), freed with the last.
  connection->users = 1;
  int status = SQLITE_OK;
  for (const Function& function : kFunctions) {
    ++connection->users;
    status = sqlite3_create_function_v2(db, function.name, function.arguments, function.flags,
                                        connection, function.call, nullptr, nullptr, let_go);
    if (status != SQLITE_OK) break;
  }
  if (status == SQLITE_OK) {
    ++connection->users;
    status = sqlite3_create_module_v2(db, "vek_answers", &kAnswersModule, connection, let_go);
  }
  if (status != SQLITE_OK && error != nullptr) {
    *error = sqlite3_mprintf("vek: %s", sqlite3_errmsg(db));
  }
  let_go(connection);
  return status;
}

// The entry point SQLite looks for when none is named, whatever the file is called.
extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(
    sqlite3* db, char** error, const sqlite3_api_routines* api) {
  return sqlite3_vek_init(db, error, api);
}
