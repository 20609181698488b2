#pragma once

// Chooses, once at the start of a run, the one directory all four data files
// are read from: the first of the current directory, program_dir, and
// share/vek beside program_dir (the installed layout: bin/../share/vek) that
// holds a VEKHIGH.DAT. When none does, or program_dir is nullptr, the
// current directory, so that the missing file is reported there. exists
// tells whether anything stands under a path.
void choose_data_directory(const char* program_dir, bool (*exists)(const char* path));
