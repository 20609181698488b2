/* The planner's side of vek_check: (vek_check(s)).field would make the
 * whole answer's row, for each row, only to take one field of it; it is
 * planned as vek_check(s, field), a call of the same function that makes
 * that field alone, with the same answers, strictness and volatility.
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
#include "optimizer/plancat.h"
#include "optimizer/planner.h"
#include "utils/builtins.h"
#include "utils/syscache.h"
#include "utils/typcache.h"

/* vek.c's: the type of vek_answer's field (from 1), InvalidOid past the
 * last; and the function that answers vek_check. */
extern Oid	pg_vek_check_field_type(int field);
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

static bool
has_field(Node *node, void *context)
{
	if (node == NULL)
		return false;
	if (IsA(node, Query))
		return query_tree_walker((Query *) node, has_field, context, 0);
	if (checked_field(node) != 0)
		return true;
	return expression_tree_walker(node, has_field, context);
}

/* node, each (vek_check(s)).field in it made vek_check(s, field). */
static Node *
one_field(Node *node, void *context)
{
	int			field;

	if (node == NULL)
		return NULL;
	if (IsA(node, Query))
		return (Node *) query_tree_mutator((Query *) node, one_field, context, 0);
	field = checked_field(node);
	if (field != 0)
	{
		FieldSelect *select = (FieldSelect *) node;
		FuncExpr   *call = (FuncExpr *) select->arg;
		FuncExpr   *alone;

		alone = makeFuncExpr(call->funcid, select->resulttype,
							 list_make2(one_field(linitial(call->args), context),
										makeConst(INT4OID, -1, InvalidOid, sizeof(int32),
												  Int32GetDatum(field), false, true)),
							 select->resultcollid, call->inputcollid, COERCE_EXPLICIT_CALL);
		alone->location = call->location;
		return (Node *) alone;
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
	if (query_tree_walker(parse, has_field, NULL, 0))
		parse = query_tree_mutator(parse, one_field, NULL, QTW_DONT_COPY_QUERY);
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
