// sedit file job: everything one run does to the file on disk. Opens the file
// (a regular file only, never blocking on a pipe or device), locks it, makes
// the numbered backup, writes the edit to a new file that has no name until it
// is complete, gives it the old file's owner, permission bits, extended
// attributes, ACLs and security label, and renames it over the file.
#pragma once

#include "sedit/sedit.h"

namespace sedit {

// The file of one run.
struct JobFile {
    const char* shown; // the name in messages (as the user wrote it)
    const char* host;  // its host path
    // Backup names NAME.nnn are looked up in the DOS directory (any letter
    // case, the script command); otherwise they are host names, exactly.
    bool dos_names;
    // Dry run only: the edited text is written to this descriptor (not owned)
    // instead of being thrown away; -1 for none.
    int capture_fd;
};

// Runs the request on the file. Gives the run's result: the engine's (without
// write_back), 0 replaced, 1 unchanged with check_changes, -1 when reading or
// writing failed, or a code from SEDIT_NO_BACKUP_NAME on. Messages naming the
// file and the cause go to standard error; "Unknown error." is the caller's.
int run_file_job(const SeditRequest& req, const JobFile& file);

// The hidden name under which a new file of the job waits for its rename
// (tag "new") or a copied backup for its number (tag "bak"): never a name a
// backup can have. 0, or -1 when it does not fit.
int job_temp_name(const char* dir, const char* base, const char* tag, char* buffer,
                  std::size_t buffer_size);

} // namespace sedit
