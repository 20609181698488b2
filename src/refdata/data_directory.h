#pragma once

// Chooses, once at the start of a run, the one directory all four data files
// are read from: the first of the current directory, the program's
// directory, share/vek beside it (the installed layout: bin/../share/vek),
// and share/vek beside the library's directory, that holds a VEKHIGH.DAT.
// When none does, the current directory, so that the missing file is
// reported there. program_dir and library_dir tell where the program and
// the library were loaded from (nullptr when unknown); each is asked only
// when what comes before does not do. vek, which is no library, passes no
// library_dir. exists tells whether anything stands under a path. True when
// the chosen directory holds a VEKHIGH.DAT.
bool choose_data_directory(const char* (*program_dir)(), const char* (*library_dir)(),
                           bool (*exists)(const char* path));
