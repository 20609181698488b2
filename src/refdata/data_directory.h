#pragma once

// Chooses, once at the start of a run, the one directory all four data files
// are read from: the first of the current directory, the program's
// directory, and share/vek beside it (the installed layout: bin/../share/vek)
// that holds a VEKHIGH.DAT. When none does, or the program's directory is
// not known, the current directory, so that the missing file is reported
// there. program_dir tells the program's directory (nullptr when unknown),
// and is asked only when the current directory does not do; exists tells
// whether anything stands under a path. True when the chosen directory
// holds a VEKHIGH.DAT.
bool choose_data_directory(const char* (*program_dir)(), bool (*exists)(const char* path));
