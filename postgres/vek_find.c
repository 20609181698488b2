/* vek_find and vek_redact in PostgreSQL: libvek's vek_find over a text's
 * bytes (any server encoding keeps ASCII digits as they are), each find
 * judged, taken or not by vek_find_taken, and hidden by vek_redact. */
#include "postgres.h"

#include "access/htup_details.h"
#include "catalog/pg_type.h"
#include "fmgr.h"
#include "funcapi.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "utils/array.h"
#include "utils/builtins.h"
#include "utils/tuplestore.h"

#include "vek/vek.h"

/* vek.c's: the data read at server start, or an ERROR. */
extern const vek_data *pg_vek_data_in_use(void);

enum
{
	FOUND_POSITION, FOUND_TEXT, FOUND_NUMBER, FOUND_TODAY, FOUND_VERDICT, FOUND_REASONS,
	FOUND_SCORE, FOUND_WORDS, FOUND_TAKEN, FOUND_FIELDS
};

/* vek_find's finds fill this many a call. */
#define FINDS_AT_ONCE 256

/* Calls each(find, answer, dating, taken, context) for every candidate of
 * the bytes, in order. */
typedef void (*each_find) (const vek_found *found, const vek_answer *answer,
						   const vek_dating *dating, bool taken, void *context);

static void
each_candidate(const char *bytes, size_t length, each_find each, void *context)
{
	const vek_data *data = pg_vek_data_in_use();
	vek_found  *found = palloc(sizeof(vek_found) * FINDS_AT_ONCE);
	size_t		resume = 0;

	for (;;)
	{
		size_t		n = vek_find(bytes, length, &resume, 0, found, FINDS_AT_ONCE);
		size_t		k;

		for (k = 0; k < n; k++)
		{
			vek_answer	answer;
			vek_dating	dating;

			vek_check(data, found[k].digits, 9, &answer);
			vek_date_answer(data, &answer, &dating);
			each(&found[k], &answer, &dating, vek_find_taken(&found[k], &answer, &dating) != 0,
				 context);
		}
		if (n < FINDS_AT_ONCE)
			break;
		CHECK_FOR_INTERRUPTS();
	}
	pfree(found);
}

/* The names of a bit set of the rule table's, or of the reasons'. */
static Datum
names_array(unsigned long bits, const char *(*name_of) (int))
{
	Datum		names[32];
	int			count = 0;
	int			k;

	for (k = 0; k < 32 && (bits >> k) != 0; k++)
	{
		const char *name = name_of(k);

		if (name == NULL)
			break;
		if ((bits >> k) & 1ul)
			names[count++] = CStringGetTextDatum(name);
	}
	return PointerGetDatum(construct_array(names, count, TEXTOID, -1, false, TYPALIGN_INT));
}

static const char *
rule_name(int index)
{
	return vek_find_rule(index, NULL);
}

struct FindRows
{
	ReturnSetInfo *rsinfo;
	const char *bytes;
	bool		every;
	size_t		counted;		/* bytes whose characters are in position */
	int			position;		/* of the character at counted, from 1 */
};

static void
add_row(const vek_found *found, const vek_answer *answer, const vek_dating *dating, bool taken,
		void *context)
{
	struct FindRows *rows = context;
	Datum		values[FOUND_FIELDS];
	bool		nulls[FOUND_FIELDS];
	char		number[12];

	if (!taken && !rows->every)
		return;
	/* Positions in characters, as strpos gives them: counted on from the last. */
	rows->position += pg_mbstrlen_with_len(rows->bytes + rows->counted,
										   (int) (found->offset - rows->counted));
	rows->counted = found->offset;
	snprintf(number, sizeof number, "%.3s-%.2s-%.4s", found->digits, found->digits + 3,
			 found->digits + 5);
	memset(nulls, 0, sizeof nulls);
	values[FOUND_POSITION] = Int32GetDatum(rows->position);
	values[FOUND_TEXT] = PointerGetDatum(cstring_to_text_with_len(rows->bytes + found->offset,
																  (int) found->length));
	values[FOUND_NUMBER] = CStringGetTextDatum(number);
	values[FOUND_TODAY] = CStringGetTextDatum(vek_today_name(dating->today));
	values[FOUND_VERDICT] = CStringGetTextDatum(vek_verdict_name(answer->verdict));
	values[FOUND_REASONS] = names_array(answer->reasons, vek_reason_name);
	values[FOUND_SCORE] = Int32GetDatum(found->score);
	values[FOUND_WORDS] = names_array(found->words, rule_name);
	values[FOUND_TAKEN] = BoolGetDatum(taken);
	tuplestore_putvalues(rows->rsinfo->setResult, rows->rsinfo->setDesc, values, nulls);
}

PG_FUNCTION_INFO_V1(pg_vek_find);

Datum
pg_vek_find(PG_FUNCTION_ARGS)
{
	text	   *input = PG_GETARG_TEXT_PP(0);
	struct FindRows rows;

	InitMaterializedSRF(fcinfo, 0);
	rows.rsinfo = (ReturnSetInfo *) fcinfo->resultinfo;
	rows.bytes = VARDATA_ANY(input);
	rows.every = PG_GETARG_BOOL(1);
	rows.counted = 0;
	rows.position = 1;
	each_candidate(rows.bytes, VARSIZE_ANY_EXHDR(input), add_row, &rows);
	return (Datum) 0;
}

struct Redacting
{
	char	   *bytes;			/* the copy, hidden in place */
	int			flags;
};

static void
hide(const vek_found *found, const vek_answer *answer, const vek_dating *dating, bool taken,
	 void *context)
{
	struct Redacting *redacting = context;

	if (taken)
		vek_redact(found, redacting->flags, redacting->bytes + found->offset);
}

PG_FUNCTION_INFO_V1(pg_vek_redact);

/* The text with each find taken hidden; its length and every other byte as
 * they were, so valid in the database's encoding as it was. */
Datum
pg_vek_redact(PG_FUNCTION_ARGS)
{
	text	   *input = PG_GETARG_TEXT_PP(0);
	size_t		length = VARSIZE_ANY_EXHDR(input);
	text	   *out = cstring_to_text_with_len(VARDATA_ANY(input), (int) length);
	struct Redacting redacting;

	redacting.bytes = VARDATA(out);
	redacting.flags = PG_GETARG_BOOL(1) ? VEK_REDACT_ALL : 0;
	each_candidate(VARDATA_ANY(input), length, hide, &redacting);
	PG_RETURN_TEXT_P(out);
}
