/* vek in PostgreSQL: libvek's answers as SQL functions. Plain C over
 * libvek's C interface, so that no C++ frame ever sits between ereport's
 * longjmp and its catcher. */
#include "postgres.h"

#include <sys/stat.h>

#include "access/htup_details.h"
#include "catalog/pg_type.h"
#include "fmgr.h"
#include "funcapi.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "utils/array.h"
#include "utils/builtins.h"
#include "utils/date.h"
#include "utils/datetime.h"
#include "utils/guc.h"

#include "vek/vek.h"

PG_MODULE_MAGIC;

/* Where the installed data is, set at build time from the install's
 * prefix: a libvek linked into this module would otherwise look beside
 * PostgreSQL's own programs. */
#ifndef VEK_DATA_DIRECTORY
#define VEK_DATA_DIRECTORY "/usr/local/share/vek"
#endif

/* The functions are IMMUTABLE, so that indexes, generated columns and
 * CHECK constraints may use them: the data is read once, by the postmaster
 * as it loads this module at start, and every backend and parallel worker
 * it forks answers from those same bytes until the server stops. */
static char *data_directory_setting;

static vek_data *opened_data;
/* Why the data was refused, and the SQLSTATE to report it with. */
static char refusal[512];
static int	refusal_code;

void _PG_init(void);

/* vek_plan.c's: the planner's hooks, set once, at server start. */
extern void pg_vek_plan_init(void);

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

void
_PG_init(void)
{
	struct stat status;

	/* Loaded later, in one backend, the data could differ from another's. */
	if (!process_shared_preload_libraries_in_progress)
		ereport(ERROR,
				(errcode(ERRCODE_OBJECT_NOT_IN_PREREQUISITE_STATE),
				 errmsg("vek must be loaded at server start"),
				 errhint("Add vek to shared_preload_libraries in postgresql.conf, and restart the server.")));

	DefineCustomStringVariable("vek.data_directory",
							   "The directory of the data vek checks numbers with, read at server start.",
							   NULL,
							   &data_directory_setting,
							   VEK_DATA_DIRECTORY,
							   PGC_POSTMASTER,
							   0,
							   check_data_directory,
							   NULL,
							   NULL);
	MarkGUCPrefixReserved("vek");
	pg_vek_plan_init();

	opened_data = vek_open(data_directory_setting, refusal, sizeof refusal);
	if (opened_data == NULL)
	{
		refusal_code = stat(data_directory_setting, &status) != 0 || !S_ISDIR(status.st_mode)
			? ERRCODE_UNDEFINED_FILE : ERRCODE_CONFIG_FILE_ERROR;
		ereport(WARNING,
				(errcode(refusal_code),
				 errmsg("vek cannot use its data: %s", refusal),
				 errhint("Every call of vek's functions fails until the server is restarted with data vek takes.")));
	}
}

/* The data read at server start; refused data is an ERROR, each time. */
static const vek_data *
data_in_use(void)
{
	if (opened_data == NULL)
		ereport(ERROR,
				(errcode(refusal_code),
				 errmsg("vek cannot use its data: %s", refusal)));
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

/* The type of each field of vek_answer, by the field's number (from 1):
 * what the planner checks the composite against before it asks for one
 * field alone (vek_plan.c), and what that call must return. */
static const Oid field_types[FIELD_COUNT] = {
	TEXTOID, TEXTARRAYOID, INT4OID, INT4OID, INT4OID, TEXTOID, TEXTOID,
	INT4OID, INT4OID, TEXTOID, DATEOID, DATEOID
};

extern Oid	pg_vek_check_field_type(int field);

Oid
pg_vek_check_field_type(int field)
{
	return field >= 1 && field <= FIELD_COUNT ? field_types[field - 1] : InvalidOid;
}

/* vek_check and vek_date_answer of a text, on the server's data. */
static void
judge(text *input, vek_answer *answer, vek_dating *dating)
{
	const vek_data *data = data_in_use();

	vek_check(data, VARDATA_ANY(input), VARSIZE_ANY_EXHDR(input), answer);
	vek_date_answer(data, answer, dating);
}

/* What vek_check keeps from row to row at a call site, in fn_extra: its
 * row descriptor, blessed once, and the texts an answer is made of, each
 * made the first time it is wanted; heap_form_tuple copies them into each
 * row. The data is the server's for its life, so a place is its area's. */
typedef struct
{
	TupleDesc	descriptor;		/* NULL at a call of one field */
	int			field;			/* that field's number, from 1 */
	Datum		verdicts[VEK_VERDICT_COUNT];
	Datum		today[VEK_TODAY_COUNT];
	Datum		reasons[1 << VEK_REASON_COUNT];	/* by the answer's bits */
	const char *place_of[1000];	/* by area: the place its text was made of */
	Datum		places[1000];
	/* The row's number, ddd-dd-dddd, written in place. */
	union
	{
		char		bytes[VARHDRSZ + 11];
		int32		align;
	}			number;
} CheckSite;

StaticAssertDecl(VEK_VERDICT_COUNT == 3 && VEK_TODAY_COUNT == 7 && VEK_REASON_COUNT == 8,
				 "CheckSite's tables are libvek's counts");

static CheckSite *
check_site(FunctionCallInfo fcinfo)
{
	CheckSite  *site = (CheckSite *) fcinfo->flinfo->fn_extra;
	MemoryContext caller;
	TupleDesc	descriptor;

	if (site != NULL)
		return site;
	if (get_call_result_type(fcinfo, NULL, &descriptor) != TYPEFUNC_COMPOSITE)
		elog(ERROR, "vek_check must return a composite type");
	caller = MemoryContextSwitchTo(fcinfo->flinfo->fn_mcxt);
	site = (CheckSite *) palloc0(sizeof(CheckSite));
	site->descriptor = BlessTupleDesc(CreateTupleDescCopy(descriptor));
	SET_VARSIZE(site->number.bytes, sizeof site->number.bytes);
	MemoryContextSwitchTo(caller);
	fcinfo->flinfo->fn_extra = site;
	return site;
}

/* The site of a call of one field, whose number the planner gave: that
 * field's type is what the call is declared to return, or no field is
 * given (a C function of another signature on pg_vek_check). */
static CheckSite *
field_site(FunctionCallInfo fcinfo, int field)
{
	CheckSite  *site = (CheckSite *) fcinfo->flinfo->fn_extra;
	Oid			type = pg_vek_check_field_type(field);

	if (site != NULL && site->field == field)
		return site;
	if (type == InvalidOid || get_fn_expr_rettype(fcinfo->flinfo) != type)
		ereport(ERROR,
				(errcode(ERRCODE_INVALID_PARAMETER_VALUE),
				 errmsg("vek_check has no field %d of type %s", field,
						format_type_be(get_fn_expr_rettype(fcinfo->flinfo)))));
	if (site == NULL)
		site = (CheckSite *) MemoryContextAllocZero(fcinfo->flinfo->fn_mcxt, sizeof(CheckSite));
	site->field = field;
	fcinfo->flinfo->fn_extra = site;
	return site;
}

/* The text of libvek's name(k), made once in the site's context, into
 * made[k]; the name looked up only then. */
static Datum
site_text(FunctionCallInfo fcinfo, Datum *made, int k, const char *(*name) (int))
{
	if (made[k] == (Datum) 0)
	{
		MemoryContext caller = MemoryContextSwitchTo(fcinfo->flinfo->fn_mcxt);

		made[k] = CStringGetTextDatum(name(k));
		MemoryContextSwitchTo(caller);
	}
	return made[k];
}

/* The reasons' array of an answer's bits, made once for each set of them. */
static Datum
site_reasons(FunctionCallInfo fcinfo, CheckSite *site, unsigned bits)
{
	Datum	   *made = &site->reasons[bits];

	if (*made == (Datum) 0)
	{
		MemoryContext caller = MemoryContextSwitchTo(fcinfo->flinfo->fn_mcxt);
		Datum		names[VEK_REASON_COUNT];
		int			count = 0;
		int			k;

		for (k = 0; k < VEK_REASON_COUNT; k++)
			if (bits & (1u << k))
				names[count++] = CStringGetTextDatum(vek_reason_name(k));
		*made = PointerGetDatum(construct_array(names, count, TEXTOID, -1, false, TYPALIGN_INT));
		MemoryContextSwitchTo(caller);
	}
	return *made;
}

/* The text of an answer's place, made once for its area. */
static Datum
site_place(FunctionCallInfo fcinfo, CheckSite *site, int area, const char *place)
{
	if (area < 0 || area >= (int) lengthof(site->places))
		return place_text(place);
	if (site->place_of[area] != place)
	{
		MemoryContext caller = MemoryContextSwitchTo(fcinfo->flinfo->fn_mcxt);

		site->places[area] = place_text(place);
		site->place_of[area] = place;
		MemoryContextSwitchTo(caller);
	}
	return site->places[area];
}

/* The digits of value, width of them, at to. */
static void
put_digits(char *to, int value, int width)
{
	while (width-- > 0)
	{
		to[width] = (char) ('0' + value % 10);
		value /= 10;
	}
}

/* ddd-dd-dddd of a well-formed answer, at to. */
static void
put_number(char *to, const vek_answer *answer)
{
	put_digits(to, answer->area, 3);
	to[3] = '-';
	put_digits(to + 4, answer->group, 2);
	to[6] = '-';
	put_digits(to + 7, answer->serial, 4);
}

/* One field of the answer: the check alone, dated only for the fields
 * made of the dating; texts the site made once, the number the row's. */
static Datum
check_field(FunctionCallInfo fcinfo, text *input)
{
	int			field = PG_GETARG_INT32(1);
	CheckSite  *site = field_site(fcinfo, field);
	const vek_data *data = data_in_use();
	vek_answer	answer;
	vek_dating	dating;
	bool		malformed;
	text	   *number;

	vek_check(data, VARDATA_ANY(input), VARSIZE_ANY_EXHDR(input), &answer);
	malformed = answer.verdict == VEK_MALFORMED;
	switch (field - 1)
	{
		case F_VERDICT:
			return site_text(fcinfo, site->verdicts, answer.verdict, vek_verdict_name);
		case F_REASONS:
			return site_reasons(fcinfo, site, answer.reasons & ((1u << VEK_REASON_COUNT) - 1));
		case F_AREA:
		case F_GROUP:
		case F_SERIAL:
			if (malformed)
				PG_RETURN_NULL();
			PG_RETURN_INT32(field - 1 == F_AREA ? answer.area
							: field - 1 == F_GROUP ? answer.group : answer.serial);
		case F_NUMBER:
			if (malformed)
				PG_RETURN_NULL();
			number = (text *) palloc(VARHDRSZ + 11);
			SET_VARSIZE(number, VARHDRSZ + 11);
			put_number(VARDATA(number), &answer);
			PG_RETURN_TEXT_P(number);
		case F_PLACE:
			if (answer.place == NULL)
				PG_RETURN_NULL();
			return site_place(fcinfo, site, answer.area, answer.place);
		case F_FIRST_YEAR:
		case F_LAST_YEAR:
			if (answer.first_year == 0)
				PG_RETURN_NULL();
			PG_RETURN_INT32(field - 1 == F_FIRST_YEAR ? answer.first_year : answer.last_year);
		case F_TODAY:
			vek_date_answer(data, &answer, &dating);
			return site_text(fcinfo, site->today, dating.today, vek_today_name);
		default:
			vek_date_answer(data, &answer, &dating);
			return date_of(field - 1 == F_ISSUED_AFTER ? dating.issued_after : dating.issued_by,
						   &fcinfo->isnull);
	}
}

PG_FUNCTION_INFO_V1(pg_vek_check);

/* vek_check(text), and vek_check(text, field), that field of its answer
 * alone: what the planner makes of (vek_check(text)).field (vek_plan.c). */
Datum
pg_vek_check(PG_FUNCTION_ARGS)
{
	text	   *input = PG_GETARG_TEXT_PP(0);
	CheckSite  *site;
	vek_answer	answer;
	vek_dating	dating;
	Datum		values[FIELD_COUNT];
	bool		nulls[FIELD_COUNT];
	bool		malformed;

	if (PG_NARGS() == 2)
		return check_field(fcinfo, input);
	site = check_site(fcinfo);
	judge(input, &answer, &dating);
	malformed = answer.verdict == VEK_MALFORMED;

	memset(nulls, 0, sizeof nulls);
	values[F_VERDICT] = site_text(fcinfo, site->verdicts, answer.verdict, vek_verdict_name);
	values[F_REASONS] = site_reasons(fcinfo, site, answer.reasons & ((1u << VEK_REASON_COUNT) - 1));
	values[F_AREA] = Int32GetDatum(answer.area);
	values[F_GROUP] = Int32GetDatum(answer.group);
	values[F_SERIAL] = Int32GetDatum(answer.serial);
	nulls[F_AREA] = nulls[F_GROUP] = nulls[F_SERIAL] = nulls[F_NUMBER] = malformed;
	if (!malformed)
	{
		put_number(VARDATA(site->number.bytes), &answer);
		values[F_NUMBER] = PointerGetDatum(site->number.bytes);
	}
	nulls[F_PLACE] = answer.place == NULL;
	if (answer.place != NULL)
		values[F_PLACE] = site_place(fcinfo, site, answer.area, answer.place);
	values[F_FIRST_YEAR] = Int32GetDatum(answer.first_year);
	values[F_LAST_YEAR] = Int32GetDatum(answer.last_year);
	nulls[F_FIRST_YEAR] = nulls[F_LAST_YEAR] = answer.first_year == 0;
	values[F_TODAY] = site_text(fcinfo, site->today, dating.today, vek_today_name);
	values[F_ISSUED_AFTER] = date_of(dating.issued_after, &nulls[F_ISSUED_AFTER]);
	values[F_ISSUED_BY] = date_of(dating.issued_by, &nulls[F_ISSUED_BY]);

	PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(site->descriptor, values, nulls)));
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

PG_FUNCTION_INFO_V1(pg_vek_possible);

/* libvek's rule of what can be a Social Security Number today. */
Datum
pg_vek_possible(PG_FUNCTION_ARGS)
{
	text	   *input = PG_GETARG_TEXT_PP(0);
	vek_answer	answer;
	vek_dating	dating;

	judge(input, &answer, &dating);
	PG_RETURN_BOOL(vek_possible(&answer, &dating) != 0);
}

/* Whether the data was taken: then vek_check answers every text, and
 * never fails (vek_plan.c). */
extern bool pg_vek_data_usable(void);

bool
pg_vek_data_usable(void)
{
	return opened_data != NULL;
}

/* data_in_use, for vek_find.c. */
extern const vek_data *pg_vek_data_in_use(void);

const vek_data *
pg_vek_data_in_use(void)
{
	return data_in_use();
}
