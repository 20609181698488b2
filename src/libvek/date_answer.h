#pragma once

// vek_date for a number vek_check has already answered: what vekscan and
// the page call, so that a record's text is read once.

#include "vek/vek.h"

void date_answer(const vek_data* data, const vek_answer& answer, vek_dating* dating);
