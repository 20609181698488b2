/* _vek: the vek package's answers built in C from libvek's vek_answer and
 * vek_dating arrays, as json's _json is for json. Python builds each field
 * with a table lookup too; here they cost no interpreter step, and each
 * Answer is left out of the collector's passes, since nothing it holds can
 * lead back to it. It calls nothing of libvek: the vek package fills the
 * arrays through ctypes and hands them over, with the address of the
 * vek_possible it loaded, the one rule of what can be a number today. pip's
 * wheel compiles libvek into it (setup.py), for ctypes to load from here. */

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdint.h>
#include <string.h>

#include "vek/vek.h"

/* 1 when libvek is compiled into this module (pip's build), whose vek_*
 * the package then loads through ctypes; 0 when it is a library of its own. */
#ifndef VEK_LIBVEK_INSIDE
#define VEK_LIBVEK_INSIDE 0
#endif

/* A cached value for a key (an address, a date, a pair of years), or, on a
 * miss, cache[key]: the cache's __missing__ computes and keeps it. New
 * reference. */
static PyObject *cached(PyObject *cache, PyObject *key) {
  if (key == NULL) return NULL;
  PyObject *value = PyDict_GetItemWithError(cache, key);
  if (value != NULL) {
    Py_INCREF(value);
  } else if (!PyErr_Occurred()) {
    value = PyObject_GetItem(cache, key);
  }
  Py_DECREF(key);
  return value;
}

/* tables[index], or None for -1, a malformed answer's field. New reference. */
static PyObject *entry(PyObject *table, int index) {
  PyObject *value;
  if (index == -1) {
    value = Py_None;
  } else if (index < 0 || index >= PyList_GET_SIZE(table)) {
    PyErr_Format(PyExc_SystemError, "_vek: libvek gave %d, past its table", index);
    return NULL;
  } else {
    value = PyList_GET_ITEM(table, index);
  }
  Py_INCREF(value);
  return value;
}

static PyObject *optional(PyObject *cache, long key, PyObject *(*make)(long)) {
  if (key == 0) Py_RETURN_NONE;
  return cached(cache, make(key));
}

/* An Answer's fields, in its order: number, verdict, reasons, area, group,
 * serial, place, years, today, possible, issued_after, issued_by. */
enum { FIELDS = 12 };

typedef int (*possible_function)(const vek_answer *, const vek_dating *);

/* What setup gives: the Answer type, the tables and the caches that do not
 * depend on the data, and libvek's vek_possible. */
static PyTypeObject *answer_type;
static PyObject *verdicts, *reasons, *areas, *groups, *serials, *today, *years, *dates;
static possible_function possible;

/* "001-08-1234", or None for a malformed answer's -1. New reference. */
static PyObject *number(const vek_answer *a) {
  if (a->area == -1) Py_RETURN_NONE;
  if (a->area < 0 || a->area > 999 || a->group < 0 || a->group > 99 || a->serial < 0 ||
      a->serial > 9999) {
    PyErr_Format(PyExc_SystemError, "_vek: libvek gave the number %d-%d-%d", a->area, a->group,
                 a->serial);
    return NULL;
  }
  PyObject *text = PyUnicode_New(11, 127);
  if (text == NULL) return NULL;
  Py_UCS1 *at = PyUnicode_1BYTE_DATA(text);
  int values[3] = {a->area, a->group, a->serial};
  int widths[3] = {3, 2, 4};
  for (int f = 0; f < 3; ++f) {
    for (int k = widths[f] - 1, value = values[f]; k >= 0; --k, value /= 10) {
      at[k] = (Py_UCS1)('0' + value % 10);
    }
    at += widths[f];
    if (f < 2) *at++ = '-';
  }
  return text;
}

static PyObject *setup(PyObject *module, PyObject *args) {
  (void)module;
  PyTypeObject *type;
  PyObject *tables[8];
  PyObject *possible_address;
  if (!PyArg_ParseTuple(args, "O!O!O!O!O!O!O!O!O!O!", &PyType_Type, &type, &PyList_Type,
                        &tables[0], &PyList_Type, &tables[1], &PyList_Type, &tables[2],
                        &PyList_Type, &tables[3], &PyList_Type, &tables[4], &PyList_Type,
                        &tables[5], &PyDict_Type, &tables[6], &PyDict_Type, &tables[7],
                        &PyLong_Type, &possible_address)) {
    return NULL;
  }
  if (!PyType_IsSubtype(type, &PyTuple_Type)) {
    PyErr_SetString(PyExc_TypeError, "_vek: Answer is a tuple type");
    return NULL;
  }
  uintptr_t address = (uintptr_t)PyLong_AsVoidPtr(possible_address);
  if (address == 0) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "_vek: vek_possible's address is 0");
    return NULL;
  }
  possible = (possible_function)address;
  PyObject **slots[8] = {&verdicts, &reasons, &areas, &groups, &serials, &today, &years, &dates};
  Py_INCREF(type);
  Py_XSETREF(answer_type, type);
  for (int k = 0; k < 8; ++k) {
    Py_INCREF(tables[k]);
    Py_XSETREF(*slots[k], tables[k]);
  }
  Py_RETURN_NONE;
}

/* One Answer, out of the collector's passes. New reference. */
static PyObject *make_answer(PyObject *places, const vek_answer *a, const vek_dating *d) {
  PyObject *answer = answer_type->tp_alloc(answer_type, FIELDS);
  if (answer == NULL) return NULL;
  PyObject *place = Py_NewRef(Py_None);
  if (a->place != NULL) {
    Py_DECREF(place);
    place = cached(places, PyLong_FromVoidPtr((void *)a->place));
  }
  PyObject *pair = Py_NewRef(Py_None);
  if (a->first_year != 0) {
    Py_DECREF(pair);
    pair = cached(years, PyLong_FromLong(a->first_year * 10000L + a->last_year));
  }
  PyObject *fields[FIELDS] = {
      number(a), entry(verdicts, a->verdict), entry(reasons, (int)a->reasons),
      entry(areas, a->area), entry(groups, a->group), entry(serials, a->serial), place, pair,
      entry(today, d->today), PyBool_FromLong(possible(a, d)),
      optional(dates, d->issued_after, PyLong_FromLong),
      optional(dates, d->issued_by, PyLong_FromLong)};
  int whole = 1;
  for (int f = 0; f < FIELDS; ++f) {
    if (fields[f] == NULL) whole = 0;
    PyTuple_SET_ITEM(answer, f, fields[f] != NULL ? fields[f] : Py_NewRef(Py_None));
  }
  /* Strings, numbers, dates and tuples of them: no cycle can pass through it. */
  PyObject_GC_UnTrack(answer);
  if (!whole) Py_CLEAR(answer);
  return answer;
}

static int ready(void) {
  if (answer_type != NULL) return 1;
  PyErr_SetString(PyExc_RuntimeError, "_vek: setup first");
  return 0;
}

/* answers(places, answers, datings, count) -> list of Answer */
static PyObject *answers(PyObject *module, PyObject *args) {
  (void)module;
  PyObject *places;
  Py_buffer answer_buffer, dating_buffer;
  Py_ssize_t count;
  if (!ready() || !PyArg_ParseTuple(args, "O!y*y*n", &PyDict_Type, &places, &answer_buffer,
                                    &dating_buffer, &count)) {
    return NULL;
  }
  PyObject *out = NULL;
  if (count < 0 || answer_buffer.len / (Py_ssize_t)sizeof(vek_answer) < count ||
      dating_buffer.len / (Py_ssize_t)sizeof(vek_dating) < count) {
    PyErr_SetString(PyExc_ValueError, "_vek: arrays shorter than count");
  } else if ((out = PyList_New(count)) != NULL) {
    const vek_answer *a = (const vek_answer *)answer_buffer.buf;
    const vek_dating *d = (const vek_dating *)dating_buffer.buf;
    for (Py_ssize_t k = 0; k < count; ++k) {
      PyObject *answer = make_answer(places, &a[k], &d[k]);
      if (answer == NULL) {
        Py_CLEAR(out);
        break;
      }
      PyList_SET_ITEM(out, k, answer);
    }
  }
  PyBuffer_Release(&answer_buffer);
  PyBuffer_Release(&dating_buffer);
  return out;
}

/* answer(places, buffer) -> Answer, from a vek_answer followed by a vek_dating */
static PyObject *answer(PyObject *module, PyObject *const *args, Py_ssize_t nargs) {
  (void)module;
  if (!ready()) return NULL;
  if (nargs != 2 || !PyDict_Check(args[0]) || !PyByteArray_Check(args[1]) ||
      PyByteArray_GET_SIZE(args[1]) < (Py_ssize_t)(sizeof(vek_answer) + sizeof(vek_dating))) {
    PyErr_SetString(PyExc_TypeError, "_vek: answer(places, bytearray of an answer and a dating)");
    return NULL;
  }
  const char *bytes = PyByteArray_AS_STRING(args[1]);
  vek_answer a;
  vek_dating d;
  memcpy(&a, bytes, sizeof a);
  memcpy(&d, bytes + sizeof a, sizeof d);
  return make_answer(args[0], &a, &d);
}

/* Days from 1970-01-01 to a yyyymmdd date, of the proleptic Gregorian
 * calendar (the civil-days count, shifted to years that start in March). */
static int64_t days_of(long yyyymmdd) {
  int64_t y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t year_of_era = y - era * 400;
  int64_t day_of_year = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

/* A date as datetime64[ns]: NaT (the least int64) for none. */
static int64_t nanoseconds_of(long yyyymmdd) {
  return yyyymmdd == 0 ? INT64_MIN : days_of(yyyymmdd) * INT64_C(86400000000000);
}

/* check_column's object columns, in its order after input: number, verdict,
 * reasons, area, group, serial, place, years, today. */
enum { OBJECT_COLUMNS = 9 };

/* One column's cell: the new reference put in the slot, the old one let go. */
static int put(PyObject **slot, PyObject *value) {
  if (value == NULL) return 0;
  PyObject *old = *slot;
  *slot = value;
  Py_XDECREF(old);
  return 1;
}

/* columns(places, reason_texts, years_texts, answers, datings, count, objects,
 *         possible, issued_after, issued_by): check_column's cells for count
 * answers, written in place: objects, a tuple of the addresses of nine
 * object arrays' first cells (numpy's, each holding a reference); possible a
 * writable buffer of count bytes, the dates of count int64s. */
static PyObject *columns(PyObject *module, PyObject *args) {
  (void)module;
  PyObject *places, *reason_texts, *years_texts, *objects;
  Py_buffer answer_buffer, dating_buffer, possible_buffer, after_buffer, by_buffer;
  Py_ssize_t count;
  if (!ready() || !PyArg_ParseTuple(args, "O!O!O!y*y*nO!w*w*w*", &PyDict_Type, &places,
                                    &PyList_Type, &reason_texts, &PyDict_Type, &years_texts,
                                    &answer_buffer, &dating_buffer, &count, &PyTuple_Type, &objects,
                                    &possible_buffer, &after_buffer, &by_buffer)) {
    return NULL;
  }
  PyObject **cells[OBJECT_COLUMNS];
  int fine = 1;
  if (count < 0 || answer_buffer.len / (Py_ssize_t)sizeof(vek_answer) < count ||
      dating_buffer.len / (Py_ssize_t)sizeof(vek_dating) < count || possible_buffer.len < count ||
      after_buffer.len / (Py_ssize_t)sizeof(int64_t) < count ||
      by_buffer.len / (Py_ssize_t)sizeof(int64_t) < count ||
      PyTuple_GET_SIZE(objects) != OBJECT_COLUMNS) {
    PyErr_SetString(PyExc_ValueError, "_vek: buffers shorter than count, or not nine columns");
    fine = 0;
  }
  for (int c = 0; fine && c < OBJECT_COLUMNS; ++c) {
    cells[c] = (PyObject **)PyLong_AsVoidPtr(PyTuple_GET_ITEM(objects, c));
    if (cells[c] == NULL) {
      if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "_vek: a column's address is 0");
      fine = 0;
    }
  }
  const vek_answer *a = (const vek_answer *)answer_buffer.buf;
  const vek_dating *d = (const vek_dating *)dating_buffer.buf;
  unsigned char *possible_out = (unsigned char *)possible_buffer.buf;
  int64_t *after_out = (int64_t *)after_buffer.buf, *by_out = (int64_t *)by_buffer.buf;
  for (Py_ssize_t k = 0; fine && k < count; ++k) {
    const vek_answer *at = &a[k];
    PyObject *place = Py_NewRef(Py_None);
    if (at->place != NULL) {
      Py_DECREF(place);
      place = cached(places, PyLong_FromVoidPtr((void *)at->place));
    }
    PyObject *pair = Py_NewRef(Py_None);
    if (at->first_year != 0) {
      Py_DECREF(pair);
      pair = cached(years_texts, PyLong_FromLong(at->first_year * 10000L + at->last_year));
    }
    fine = put(&cells[0][k], number(at)) & put(&cells[1][k], entry(verdicts, at->verdict)) &
           put(&cells[2][k], entry(reason_texts, (int)at->reasons)) &
           put(&cells[3][k], entry(areas, at->area)) & put(&cells[4][k], entry(groups, at->group)) &
           put(&cells[5][k], entry(serials, at->serial)) & put(&cells[6][k], place) &
           put(&cells[7][k], pair) & put(&cells[8][k], entry(today, d[k].today));
    possible_out[k] = possible(at, &d[k]) != 0;
    after_out[k] = nanoseconds_of(d[k].issued_after);
    by_out[k] = nanoseconds_of(d[k].issued_by);
  }
  PyBuffer_Release(&answer_buffer);
  PyBuffer_Release(&dating_buffer);
  PyBuffer_Release(&possible_buffer);
  PyBuffer_Release(&after_buffer);
  PyBuffer_Release(&by_buffer);
  if (!fine) return NULL;
  Py_RETURN_NONE;
}

static PyMethodDef methods[] = {
    {"setup", setup, METH_VARARGS,
     "setup(Answer, verdicts, reasons, areas, groups, serials, today, years, dates, possible)\n\n"
     "The type to make, the tables (lists) and caches (dicts whose __missing__ computes\n"
     "a value) each field is looked up in, and the address of libvek's vek_possible."},
    {"answers", answers, METH_VARARGS,
     "answers(places, answers, datings, count) -> list of the Answers for count vek_answer\n"
     "and vek_dating structs; places caches the data's places by address."},
    {"columns", columns, METH_VARARGS,
     "columns(places, reason_texts, years_texts, answers, datings, count, objects, possible,\n"
     "issued_after, issued_by): check_column's cells for count answers, written in place into\n"
     "nine object arrays (objects: their first cells' addresses), a bool and two int64 arrays."},
    {"answer", (PyCFunction)(void (*)(void))answer, METH_FASTCALL,
     "answer(places, buffer) -> the Answer for a vek_answer followed by a vek_dating."},
    {NULL, NULL, 0, NULL}};

static struct PyModuleDef definition = {PyModuleDef_HEAD_INIT, "_vek",
                                        "The vek package's answers, built in C.", -1, methods,
                                        NULL, NULL, NULL, NULL};

PyMODINIT_FUNC PyInit__vek(void) {
  PyObject *module = PyModule_Create(&definition);
  if (module == NULL) return NULL;
  if (PyModule_AddIntConstant(module, "ANSWER_SIZE", (long)sizeof(vek_answer)) < 0 ||
      PyModule_AddIntConstant(module, "DATING_SIZE", (long)sizeof(vek_dating)) < 0 ||
      PyModule_AddIntConstant(module, "FIELDS", FIELDS) < 0 ||
      PyModule_AddIntConstant(module, "LIBVEK_INSIDE", VEK_LIBVEK_INSIDE) < 0) {
    Py_DECREF(module);
    return NULL;
  }
  return module;
}
