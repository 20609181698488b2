/* vek in PostgreSQL: libvek's answers as SQL functions. Plain C over
 * libvek's C interface, so that no C++ frame ever sits between ereport's
 * longjmp and its catcher. */
#include "postgres.h"

#include <sys/stat.h>

#include "access/htup_details.h"
#include "catalog/pg_type.h"
#include "fmgr.h"
#include "funcapi.h"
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

/* As vekscan names them. */
static const char *const verdict_names[] = {"valid", "not-valid", "malformed"};
static const char *const today_names[] = {"malformed", "impossible", "itin", "misused",
                                          "issued", "assignable", "unknown"};
static const unsigned reason_bits[] = {VEK_AREA, VEK_GROUP, VEK_SERIAL, VEK_NOT_ISSUED,
                                       VEK_POCKETBOOK, VEK_BLANK, VEK_TOO_FEW_DIGITS,
                                       VEK_TOO_MANY_DIGITS};
static const char *const reason_names[] = {"area", "group", "serial", "not-issued", "pocketbook",
                                           "blank", "too-few-digits", "too-many-digits"};
#define REASON_COUNT 8

static char *data_directory_setting;

/* The data this backend opened, from which directory, and the setting's
 * change count it was last known to match: a check costs one comparison
 * until the setting changes. Kept with malloc, for the backend's life. */
static vek_data *opened_data;
static char *opened_directory;
static unsigned setting_changes;
static unsigned opened_at_change = (unsigned) -1;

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
	MarkGUCPrefixReserved("vek");
}

/* The data the setting names, opened on first use and again when the
 * setting names another directory. Refused data is an ERROR; whatever was
 * open before stays open, for when the setting names it again. */
static const vek_data *
data_in_use(void)
{
	char		message[512];
	vek_data   *data;
	char	   *directory;
	struct stat status;

	if (opened_data != NULL && opened_at_change == setting_changes)
		return opened_data;
	if (opened_data != NULL && strcmp(opened_directory, data_directory_setting) == 0)
	{
		opened_at_change = setting_changes;
		return opened_data;
	}

	message[0] = '\0';
	data = vek_open(data_directory_setting, message, sizeof message);
	if (data == NULL)
		ereport(ERROR,
				(errcode(stat(data_directory_setting, &status) != 0 || !S_ISDIR(status.st_mode)
						 ? ERRCODE_UNDEFINED_FILE : ERRCODE_CONFIG_FILE_ERROR),
				 errmsg("vek cannot use its data: %s", message)));
	directory = strdup(data_directory_setting);
	if (directory == NULL)
	{
		vek_close(data);
		ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
	}
	vek_close(opened_data);
	free(opened_directory);
	opened_data = data;
	opened_directory = directory;
	opened_at_change = setting_changes;
	return opened_data;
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
	Datum		reasons[REASON_COUNT];
	int			reason_count = 0;
	bool		malformed;
	int			k;

	if (get_call_result_type(fcinfo, NULL, &descriptor) != TYPEFUNC_COMPOSITE)
		elog(ERROR, "vek_check must return a composite type");
	descriptor = BlessTupleDesc(descriptor);

	vek_check(data, VARDATA_ANY(input), VARSIZE_ANY_EXHDR(input), &answer);
	vek_date(data, VARDATA_ANY(input), VARSIZE_ANY_EXHDR(input), &dating);
	malformed = answer.verdict == VEK_MALFORMED;

	memset(nulls, 0, sizeof nulls);
	values[F_VERDICT] = CStringGetTextDatum(verdict_names[answer.verdict]);
	for (k = 0; k < REASON_COUNT; k++)
		if (answer.reasons & reason_bits[k])
			reasons[reason_count++] = CStringGetTextDatum(reason_names[k]);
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
		values[F_PLACE] = CStringGetTextDatum(answer.place);
	values[F_FIRST_YEAR] = Int32GetDatum(answer.first_year);
	values[F_LAST_YEAR] = Int32GetDatum(answer.last_year);
	nulls[F_FIRST_YEAR] = nulls[F_LAST_YEAR] = answer.first_year == 0;
	values[F_TODAY] = CStringGetTextDatum(today_names[dating.today]);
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
	PG_RETURN_TEXT_P(cstring_to_text(today_names[dating.today]));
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
