/* vek in PostgreSQL: libvek's answers as SQL functions. Plain C over
 * libvek's C interface, so that no C++ frame ever sits between ereport's
 * longjmp and its catcher. */
#include "postgres.h"

#include <sys/stat.h>

#include "access/htup_details.h"
#include "access/parallel.h"
#include "access/xact.h"
#include "catalog/pg_type.h"
#include "executor/executor.h"
#include "fmgr.h"
#include "funcapi.h"
#include "mb/pg_wchar.h"
#include "storage/proc.h"
#include "utils/array.h"
#include "utils/builtins.h"
#include "utils/date.h"
#include "utils/datetime.h"
#include "utils/guc.h"

#include "vek/vek.h"

PG_MODULE_MAGIC;

/* Where the installed data is, set at build time: a libvek linked into
 * this module would otherwise look beside PostgreSQL's own programs. */
#ifndef VEK_DATA_DIRECTORY
#define VEK_DATA_DIRECTORY "/usr/local/share/vek"
#endif


static char *data_directory_setting;

/* The identity of the data the session's leader answers from, set by the
 * module for the query's parallel workers (which get the leader's settings)
 * to compare with the files they open: never set by hand. */
static char *data_identity_setting;

/* The data this backend opened, from which directory, with the identity of
 * its files, and the setting's change count it was last known to match: a
 * check costs one comparison until the setting changes. Kept with malloc,
 * for the backend's life. */
static vek_data *opened_data;
static char *opened_directory;
static char *opened_identity;
static unsigned setting_changes;
static unsigned opened_at_change = (unsigned) -1;
/* The transaction whose queries were last given the files' identity. */
static LocalTransactionId checked_transaction = InvalidLocalTransactionId;

static ExecutorStart_hook_type next_executor_start;

void _PG_init(void);

/* A relative path would be read from the cluster's own directory. */
static bool
check_data_directory(char **newval, void **extra, GucSource source)
{
	if (*newval == NULL || !is_absolute_path(*newval))
	{
		GUC_check_errdetail("vek.data_directory must be an absolute path.");
		return false;
	}
	return true;
}

static void
assign_data_directory(const char *newval, void *extra)
{
	setting_changes++;
}

/* The files libvek reads from a data directory (VEKDATES.DAT when there). */
static const char *const data_files[] = {"VEKHIGH.DAT", "FAKEVEKS.LST", "VEKWHERE.LST",
										 "VEKWHEN.DAT", "VEKDATES.DAT"};
#define DATA_FILE_COUNT 5

/* Which files directory holds now: the directory, then for each file its
 * device, inode, size and change times, or "-" when missing. Files renamed
 * in, or written over, give another identity. Into identity (of size
 * bytes); false when it does not fit. */
static bool
identity_of(const char *directory, char *identity, size_t size)
{
	size_t		used;
	int			k;

	used = snprintf(identity, size, "%s", directory);
	for (k = 0; k < DATA_FILE_COUNT && used < size; k++)
	{
		char		path[MAXPGPATH];
		struct stat status;

		snprintf(path, sizeof path, "%s/%s", directory, data_files[k]);
		if (stat(path, &status) != 0)
			used += snprintf(identity + used, size - used, "|-");
		else
			used += snprintf(identity + used, size - used, "|%llu:%llu:%lld:%lld.%09ld:%lld.%09ld",
							 (unsigned long long) status.st_dev,
							 (unsigned long long) status.st_ino,
							 (long long) status.st_size,
							 (long long) status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
							 (long long) status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
	}
	return used < size;
}

#define IDENTITY_SIZE (MAXPGPATH + DATA_FILE_COUNT * 128)

/* Opens the data in directory, with the identity of the files it read (the
 * same before and after, else read again). NULL, with vek's message, when
 * libvek refuses it. */
static vek_data *
open_directory(const char *directory, char *identity, char *message, size_t message_size)
{
	char		after[IDENTITY_SIZE];
	int			round;

	for (round = 0; round < 3; round++)
	{
		vek_data   *data;

		message[0] = '\0';
		if (!identity_of(directory, identity, IDENTITY_SIZE))
		{
			snprintf(message, message_size, "%s: the directory's name is too long", directory);
			return NULL;
		}
		data = vek_open(directory, message, message_size);
		if (data == NULL)
			return NULL;
		if (identity_of(directory, after, sizeof after) && strcmp(identity, after) == 0)
			return data;
		vek_close(data);
	}
	snprintf(message, message_size, "%s: its files changed while they were read", directory);
	return NULL;
}

/* Keeps what was opened; false when out of memory (nothing changed). */
static bool
keep_opened(vek_data *data, const char *directory, const char *identity)
{
	char	   *kept_directory = strdup(directory);
	char	   *kept_identity = strdup(identity);

	if (kept_directory == NULL || kept_identity == NULL)
	{
		free(kept_directory);
		free(kept_identity);
		return false;
	}
	vek_close(opened_data);
	free(opened_directory);
	free(opened_identity);
	opened_data = data;
	opened_directory = kept_directory;
	opened_identity = kept_identity;
	opened_at_change = setting_changes;
	return true;
}

/* Gives the query's workers the leader's identity, where a setting may be
 * set (not inside a parallel operation). */
static void
share_identity(void)
{
	/* Only for the folder the setting names: the workers open that one. */
	const char *identity = opened_identity != NULL && data_directory_setting != NULL &&
		strcmp(opened_directory, data_directory_setting) == 0 ? opened_identity : "";

	if (IsParallelWorker() || IsInParallelMode())
		return;
	if (data_identity_setting != NULL && strcmp(data_identity_setting, identity) == 0)
		return;
	SetConfigOption("vek.data_identity", identity, PGC_SUSET, PGC_S_SESSION);
}

/* Before each query of the leader: once a transaction, the open data is
 * read again when its files changed, so a transaction answers from one set
 * of files and a later one from the files there now; data not yet open is
 * opened before a parallel plan's workers start; and the workers are told
 * which files. Refused data is closed here, for the check to report. */
static void
prepare_data(QueryDesc *query, int eflags)
{
	if (!IsParallelWorker() && !IsInParallelMode() &&
		(checked_transaction != MyProc->lxid || opened_at_change != setting_changes))
	{
		char		identity[IDENTITY_SIZE];
		char		message[512];
		const char *directory = data_directory_setting;
		bool		same = opened_data != NULL && strcmp(opened_directory, directory) == 0;
		vek_data   *data = NULL;

		if (same)
		{
			checked_transaction = MyProc->lxid;
			opened_at_change = setting_changes;
			if (!identity_of(directory, identity, sizeof identity) ||
				strcmp(identity, opened_identity) != 0)
			{
				data = open_directory(directory, identity, message, sizeof message);
				if (data == NULL)
				{
					/* Its files are refused now: not answered from the old ones. */
					vek_close(opened_data);
					opened_data = NULL;
					free(opened_identity);
					opened_identity = NULL;
				}
			}
		}
		else if (query->plannedstmt->parallelModeNeeded && directory != NULL)
		{
			checked_transaction = MyProc->lxid;
			data = open_directory(directory, identity, message, sizeof message);
		}
		if (data != NULL && !keep_opened(data, directory, identity))
			vek_close(data);
		share_identity();
	}
	if (next_executor_start)
		next_executor_start(query, eflags);
	else
		standard_ExecutorStart(query, eflags);
}

void
_PG_init(void)
{
	DefineCustomStringVariable("vek.data_directory",
							   "The directory of the data vek checks numbers with.",
							   NULL,
							   &data_directory_setting,
							   VEK_DATA_DIRECTORY,
							   PGC_SUSET,
							   0,
							   check_data_directory,
							   assign_data_directory,
							   NULL);
	DefineCustomStringVariable("vek.data_identity",
							   "The files the leader's data was read from, for its parallel workers.",
							   NULL,
							   &data_identity_setting,
							   "",
							   PGC_SUSET,
							   GUC_NO_SHOW_ALL | GUC_NOT_IN_SAMPLE | GUC_DISALLOW_IN_FILE |
							   GUC_NO_RESET_ALL,
							   NULL, NULL, NULL);
	MarkGUCPrefixReserved("vek");
	next_executor_start = ExecutorStart_hook;
	ExecutorStart_hook = prepare_data;
}

/* The data the setting names, opened on first use and again when the
 * setting names another directory. Refused data is an ERROR; whatever was
 * open before stays open, for when the setting names it again. A parallel
 * worker opens the files itself: when they are not the ones its leader
 * answers from, the query fails. */
static const vek_data *
data_in_use(void)
{
	char		message[512];
	char		identity[IDENTITY_SIZE];
	vek_data   *data;
	struct stat status;

	if (opened_data != NULL && opened_at_change == setting_changes)
		return opened_data;
	if (opened_data != NULL && strcmp(opened_directory, data_directory_setting) == 0)
	{
		opened_at_change = setting_changes;
		return opened_data;
	}

	data = open_directory(data_directory_setting, identity, message, sizeof message);
	if (data == NULL)
		ereport(ERROR,
				(errcode(stat(data_directory_setting, &status) != 0 || !S_ISDIR(status.st_mode)
						 ? ERRCODE_UNDEFINED_FILE : ERRCODE_CONFIG_FILE_ERROR),
				 errmsg("vek cannot use its data: %s", message)));
	if (IsParallelWorker() && data_identity_setting != NULL && data_identity_setting[0] != '\0' &&
		strcmp(data_identity_setting, identity) != 0)
	{
		vek_close(data);
		ereport(ERROR,
				(errcode(ERRCODE_OBJECT_NOT_IN_PREREQUISITE_STATE),
				 errmsg("vek's data files changed during the transaction"),
				 errdetail("A parallel worker found other files in \"%s\" than its leader answers from.",
						   data_directory_setting),
				 errhint("Run the query again in a new transaction.")));
	}
	if (!keep_opened(data, data_directory_setting, identity))
	{
		vek_close(data);
		ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
	}
	share_identity();
	return opened_data;
}

/* text of a place, valid in the database's encoding: as vekscan's rows
 * show a place, U+FFFD for each byte that starts no character of UTF-8,
 * then in the database's encoding. */
static Datum
place_text(const char *place)
{
	const unsigned char *at = (const unsigned char *) place;
	size_t		length = strlen(place);
	StringInfoData valid;
	size_t		k;
	char	   *converted;

	for (k = 0; k < length && at[k] < 0x80; k++)
		;
	if (k == length)
		return CStringGetTextDatum(place);	/* ASCII, as most are: the same in every server encoding */
	initStringInfo(&valid);
	appendBinaryStringInfo(&valid, place, k);
	while (k < length)
	{
		int			size = at[k] < 0x80 ? 1 : pg_utf_mblen(at + k);

		if (at[k] < 0x80)
			appendStringInfoChar(&valid, (char) at[k]);
		else if ((size_t) size <= length - k && pg_utf8_islegal(at + k, size))
			appendBinaryStringInfo(&valid, place + k, size);
		else
		{
			appendBinaryStringInfo(&valid, "\xEF\xBF\xBD", 3);
			size = 1;
		}
		k += size;
	}
	converted = pg_any_to_server(valid.data, valid.len, PG_UTF8);
	return PointerGetDatum(cstring_to_text(converted));
}

/* A yyyymmdd of libvek's as a date; NULL for its 0. */
static Datum
date_of(long yyyymmdd, bool *isnull)
{
	*isnull = yyyymmdd == 0;
	if (*isnull)
		return (Datum) 0;
	return DateADTGetDatum(date2j((int) (yyyymmdd / 10000), (int) (yyyymmdd / 100 % 100),
								  (int) (yyyymmdd % 100)) - POSTGRES_EPOCH_JDATE);
}

enum
{
	F_VERDICT, F_REASONS, F_AREA, F_GROUP, F_SERIAL, F_NUMBER, F_PLACE,
	F_FIRST_YEAR, F_LAST_YEAR, F_TODAY, F_ISSUED_AFTER, F_ISSUED_BY, FIELD_COUNT
};

PG_FUNCTION_INFO_V1(pg_vek_check);

Datum
pg_vek_check(PG_FUNCTION_ARGS)
{
	text	   *input = PG_GETARG_TEXT_PP(0);
	const vek_data *data = data_in_use();
	vek_answer	answer;
	vek_dating	dating;
	TupleDesc	descriptor;
	Datum		values[FIELD_COUNT];
	bool		nulls[FIELD_COUNT];
	Datum		reasons[VEK_REASON_COUNT];
	int			reason_count = 0;
	bool		malformed;
	int			k;

	if (get_call_result_type(fcinfo, NULL, &descriptor) != TYPEFUNC_COMPOSITE)
		elog(ERROR, "vek_check must return a composite type");
	descriptor = BlessTupleDesc(descriptor);

	vek_check(data, VARDATA_ANY(input), VARSIZE_ANY_EXHDR(input), &answer);
	vek_date_answer(data, &answer, &dating);
	malformed = answer.verdict == VEK_MALFORMED;

	memset(nulls, 0, sizeof nulls);
	values[F_VERDICT] = CStringGetTextDatum(vek_verdict_name(answer.verdict));
	for (k = 0; k < VEK_REASON_COUNT; k++)
		if (answer.reasons & (1u << k))
			reasons[reason_count++] = CStringGetTextDatum(vek_reason_name(k));
	values[F_REASONS] = PointerGetDatum(construct_array(reasons, reason_count, TEXTOID, -1,
														false, TYPALIGN_INT));
	values[F_AREA] = Int32GetDatum(answer.area);
	values[F_GROUP] = Int32GetDatum(answer.group);
	values[F_SERIAL] = Int32GetDatum(answer.serial);
	nulls[F_AREA] = nulls[F_GROUP] = nulls[F_SERIAL] = nulls[F_NUMBER] = malformed;
	if (!malformed)
		values[F_NUMBER] = CStringGetTextDatum(psprintf("%03d-%02d-%04d", answer.area,
														 answer.group, answer.serial));
	nulls[F_PLACE] = answer.place == NULL;
	if (answer.place != NULL)
		values[F_PLACE] = place_text(answer.place);
	values[F_FIRST_YEAR] = Int32GetDatum(answer.first_year);
	values[F_LAST_YEAR] = Int32GetDatum(answer.last_year);
	nulls[F_FIRST_YEAR] = nulls[F_LAST_YEAR] = answer.first_year == 0;
	values[F_TODAY] = CStringGetTextDatum(vek_today_name(dating.today));
	values[F_ISSUED_AFTER] = date_of(dating.issued_after, &nulls[F_ISSUED_AFTER]);
	values[F_ISSUED_BY] = date_of(dating.issued_by, &nulls[F_ISSUED_BY]);

	PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(descriptor, values, nulls)));
}

PG_FUNCTION_INFO_V1(pg_vek_valid);

Datum
pg_vek_valid(PG_FUNCTION_ARGS)
{
	text	   *input = PG_GETARG_TEXT_PP(0);
	vek_answer	answer;

	vek_check(data_in_use(), VARDATA_ANY(input), VARSIZE_ANY_EXHDR(input), &answer);
	PG_RETURN_BOOL(answer.verdict == VEK_VALID);
}

PG_FUNCTION_INFO_V1(pg_vek_today);

Datum
pg_vek_today(PG_FUNCTION_ARGS)
{
	text	   *input = PG_GETARG_TEXT_PP(0);
	vek_dating	dating;

	vek_date(data_in_use(), VARDATA_ANY(input), VARSIZE_ANY_EXHDR(input), &dating);
	PG_RETURN_TEXT_P(cstring_to_text(vek_today_name(dating.today)));
}

PG_FUNCTION_INFO_V1(pg_vek_data_date);

Datum
pg_vek_data_date(PG_FUNCTION_ARGS)
{
	const char *header = vek_data_date(data_in_use());
	int			year, month, day;

	/* VEKHIGH.DAT's header is whatever its maker wrote: not always a date. */
	if (strlen(header) != 8 || strspn(header, "0123456789") != 8 ||
		sscanf(header, "%4d%2d%2d", &year, &month, &day) != 3 ||
		month < 1 || month > 12 || day < 1 || day > day_tab[isleap(year)][month - 1])
		PG_RETURN_NULL();
	PG_RETURN_DATEADT(date2j(year, month, day) - POSTGRES_EPOCH_JDATE);
}
