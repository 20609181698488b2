/* The planner's side of vek_check: (vek_check(s)).field would make the
 * whole answer's row, for each row, only to take one field of it; it is
 * planned as vek_check(s, field), a call of the same function that makes
 * that field alone, with the same answers, strictness and volatility.
 * vek_check(column) in FROM, which would run as a function scan, storing
 * each row's answer, is planned as the subquery of its twelve fields, so
 * that the planner keeps only the fields the query uses, each alone.
 * Only the plan changes: the query as written, in views and rules, stays
 * as it is, and so does the SQL a user can call. The expressions of
 * indexes, partial indexes' predicates, partition keys and statistics are
 * rewritten as the planner reads them, so that queries still match them. */
#include "postgres.h"

#include "access/htup_details.h"
#include "catalog/pg_language.h"
#include "catalog/pg_proc.h"
#include "catalog/pg_type.h"
#include "fmgr.h"
#include "nodes/makefuncs.h"
#include "nodes/nodeFuncs.h"
#include "nodes/pathnodes.h"
#include "nodes/primnodes.h"
#include "optimizer/plancat.h"
#include "optimizer/planner.h"
#include "rewrite/rewriteManip.h"
#include "utils/builtins.h"
#include "utils/syscache.h"
#include "utils/typcache.h"

/* vek.c's: the type of vek_answer's field (from 1), InvalidOid past the
 * last; and the function that answers vek_check. */
extern Oid	pg_vek_check_field_type(int field);
extern bool pg_vek_data_usable(void);
extern PGDLLEXPORT Datum pg_vek_check(PG_FUNCTION_ARGS);
extern void pg_vek_plan_init(void);

static planner_hook_type next_planner;
static get_relation_info_hook_type next_relation_info;

/* Whether function is a C function on this module's pg_vek_check, under
 * whatever name and schema the extension was given. */
static bool
is_vek_check(Oid function)
{
	HeapTuple	tuple = SearchSysCache1(PROCOID, ObjectIdGetDatum(function));
	bool		ours = false;
	FmgrInfo	called;

	if (!HeapTupleIsValid(tuple))
		return false;
	if (((Form_pg_proc) GETSTRUCT(tuple))->prolang == ClanguageId)
	{
		bool		isnull;
		Datum		source = SysCacheGetAttr(PROCOID, tuple, Anum_pg_proc_prosrc, &isnull);

		ours = !isnull && strcmp(TextDatumGetCString(source), "pg_vek_check") == 0;
	}
	ReleaseSysCache(tuple);
	if (!ours)
		return false;
	fmgr_info(function, &called);
	return called.fn_addr == pg_vek_check;
}

/* Whether type is vek_answer as this module makes it: each field of the
 * type vek.c gives, none dropped, none more. */
static bool
is_vek_answer(Oid type)
{
	TupleDesc	row = lookup_rowtype_tupdesc_noerror(type, -1, true);
	bool		fits;
	int			k;

	if (row == NULL)
		return false;
	fits = pg_vek_check_field_type(row->natts) != InvalidOid &&
		pg_vek_check_field_type(row->natts + 1) == InvalidOid;
	for (k = 0; fits && k < row->natts; k++)
		fits = !TupleDescAttr(row, k)->attisdropped &&
			TupleDescAttr(row, k)->atttypid == pg_vek_check_field_type(k + 1);
	ReleaseTupleDesc(row);
	return fits;
}

/* The field's number when node is (vek_check(s)).field; else 0. */
static int
checked_field(Node *node)
{
	FieldSelect *select;
	FuncExpr   *call;

	if (!IsA(node, FieldSelect))
		return 0;
	select = (FieldSelect *) node;
	if (select->arg == NULL || !IsA(select->arg, FuncExpr))
		return 0;
	call = (FuncExpr *) select->arg;
	if (call->funcretset || list_length(call->args) != 1 ||
		pg_vek_check_field_type(select->fieldnum) == InvalidOid ||
		select->resulttype != pg_vek_check_field_type(select->fieldnum) ||
		!is_vek_check(call->funcid) || !is_vek_answer(call->funcresulttype))
		return 0;
	return select->fieldnum;
}

/* vek_check(s) when entry is it in FROM, alone, of a column (as the
 * text it is), on data taken; else NULL. The data taken, vek_check never
 * fails, so that the fields no query uses need not be made. */
static FuncExpr *
checked_in_from(RangeTblEntry *entry)
{
	RangeTblFunction *function;
	FuncExpr   *call;
	Node	   *argument;

	if (entry->rtekind != RTE_FUNCTION || entry->funcordinality ||
		list_length(entry->functions) != 1)
		return NULL;
	function = (RangeTblFunction *) linitial(entry->functions);
	if (function->funccolnames != NIL || function->funcexpr == NULL ||
		!IsA(function->funcexpr, FuncExpr))
		return NULL;
	call = (FuncExpr *) function->funcexpr;
	if (call->funcretset || list_length(call->args) != 1)
		return NULL;
	for (argument = linitial(call->args); IsA(argument, RelabelType);)
		argument = (Node *) ((RelabelType *) argument)->arg;
	if (!IsA(argument, Var) || !pg_vek_data_usable() || !is_vek_check(call->funcid) ||
		!is_vek_answer(call->funcresulttype))
		return NULL;
	return call;
}

/* vek_check(s, field) for call, vek_check(s), made once more. */
static FuncExpr *
field_call(FuncExpr *call, Node *argument, int field, Oid collation)
{
	FuncExpr   *alone;

	alone = makeFuncExpr(call->funcid, pg_vek_check_field_type(field),
						 list_make2(argument,
									makeConst(INT4OID, -1, InvalidOid, sizeof(int32),
											  Int32GetDatum(field), false, true)),
						 collation, call->inputcollid, COERCE_EXPLICIT_CALL);
	alone->location = call->location;
	return alone;
}

/* entry, vek_check(s) in FROM, made the subquery of its fields:
 * LATERAL (SELECT vek_check(s, 1) AS verdict, ...) under the same name. */
static void
fields_in_from(RangeTblEntry *entry)
{
	FuncExpr   *call = checked_in_from(entry);
	TupleDesc	row;
	Query	   *fields;
	int			k;

	if (call == NULL)
		return;
	fields = makeNode(Query);
	fields->commandType = CMD_SELECT;
	fields->querySource = QSRC_ORIGINAL;
	fields->canSetTag = true;
	fields->jointree = makeFromExpr(NIL, NULL);
	row = lookup_rowtype_tupdesc(call->funcresulttype, -1);
	for (k = 0; k < row->natts; k++)
	{
		Node	   *argument = copyObject(linitial(call->args));

		/* The column is now the subquery's caller's. */
		IncrementVarSublevelsUp(argument, 1, 0);
		fields->targetList =
			lappend(fields->targetList,
					makeTargetEntry((Expr *) field_call(call, argument, k + 1,
														TupleDescAttr(row, k)->attcollation),
									(AttrNumber) (k + 1),
									pstrdup(NameStr(TupleDescAttr(row, k)->attname)), false));
	}
	ReleaseTupleDesc(row);
	entry->rtekind = RTE_SUBQUERY;
	entry->subquery = fields;
	entry->security_barrier = false;
	entry->functions = NIL;
}

static bool
has_field(Node *node, void *context)
{
	ListCell   *cell;

	if (node == NULL)
		return false;
	if (IsA(node, Query))
	{
		foreach(cell, ((Query *) node)->rtable)
			if (checked_in_from((RangeTblEntry *) lfirst(cell)) != NULL)
				return true;
		return query_tree_walker((Query *) node, has_field, context, 0);
	}
	if (checked_field(node) != 0)
		return true;
	return expression_tree_walker(node, has_field, context);
}

static Node *one_field(Node *node, void *context);

/* query, its fields alone; in place with QTW_DONT_COPY_QUERY. Its range
 * table's entries are the mutator's copies, made over here. */
static Query *
query_of_fields(Query *query, int flags)
{
	ListCell   *cell;

	query = query_tree_mutator(query, one_field, NULL, flags);
	foreach(cell, query->rtable)
		fields_in_from((RangeTblEntry *) lfirst(cell));
	return query;
}

/* node, each (vek_check(s)).field in it made vek_check(s, field). */
static Node *
one_field(Node *node, void *context)
{
	int			field;

	if (node == NULL)
		return NULL;
	if (IsA(node, Query))
		return (Node *) query_of_fields((Query *) node, 0);
	field = checked_field(node);
	if (field != 0)
	{
		FieldSelect *select = (FieldSelect *) node;
		FuncExpr   *call = (FuncExpr *) select->arg;

		return (Node *) field_call(call, one_field(linitial(call->args), context), field,
								   select->resultcollid);
	}
	return expression_tree_mutator(node, one_field, context);
}

/* A list of expressions, rewritten only when one of them is to be. */
static List *
fields_alone(List *expressions)
{
	if (!has_field((Node *) expressions, NULL))
		return expressions;
	return (List *) one_field((Node *) expressions, NULL);
}

static PlannedStmt *
vek_planner(Query *parse, const char *query_string, int cursor_options, ParamListInfo bound)
{
	if (has_field((Node *) parse, NULL))
		parse = query_of_fields(parse, QTW_DONT_COPY_QUERY);
	if (next_planner != NULL)
		return next_planner(parse, query_string, cursor_options, bound);
	return standard_planner(parse, query_string, cursor_options, bound);
}

static void
vek_relation_info(PlannerInfo *root, Oid relation, bool inhparent, RelOptInfo *rel)
{
	ListCell   *cell;
	int			k;

	foreach(cell, rel->indexlist)
	{
		IndexOptInfo *index = (IndexOptInfo *) lfirst(cell);

		index->indexprs = fields_alone(index->indexprs);
		index->indextlist = fields_alone(index->indextlist);
		index->indpred = fields_alone(index->indpred);
	}
	if (rel->part_scheme != NULL && rel->partexprs != NULL)
		for (k = 0; k < rel->part_scheme->partnatts; k++)
			rel->partexprs[k] = fields_alone(rel->partexprs[k]);
	foreach(cell, rel->statlist)
	{
		StatisticExtInfo *statistics = (StatisticExtInfo *) lfirst(cell);

		statistics->exprs = fields_alone(statistics->exprs);
	}
	if (next_relation_info != NULL)
		next_relation_info(root, relation, inhparent, rel);
}

void
pg_vek_plan_init(void)
{
	next_planner = planner_hook;
	planner_hook = vek_planner;
	next_relation_info = get_relation_info_hook;
	get_relation_info_hook = vek_relation_info;
}
