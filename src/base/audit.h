// The audit log: one line per event of a run (start and end, items chosen,
// programs and scripts started, refused lock-down changes, the idle
// time-out), to syslog or appended to a file.
//
// syslog lines have the ident "menu" and the facility LOG_AUTHPRIV. A file is
// opened with O_APPEND and each line is one write(), so lines of several runs
// sharing the file never mix; a file line starts with the time (UTC) and
// "menu[PID]:". A line that cannot be written is lost, and the first such
// loss is said once on standard error. A syslog daemon that is not there
// costs nothing: its lines are dropped.
#pragma once

#include <string>
#include <string_view>

namespace base {

enum AuditKind : int { AUDIT_NONE = 0, AUDIT_SYSLOG = 1, AUDIT_FILE = 2 };

struct Audit {
    AuditKind kind;
    int fd;             // the file, or -1
    bool loss_reported; // a lost line was said on standard error
    std::string path;
    std::string user;
    std::string tty;
};

Audit& audit();

// Opens the log that setting names ("syslog", or a file path; empty or null:
// none) and writes the start line (user, tty, definition file). 0, or -1
// when a file cannot be opened or written (*why then says why).
int audit_begin(const char* setting, const char* definition_file, std::string* why);
// Opens syslog when no log is open (lock-down switched on during the run).
void audit_default_syslog();
bool audit_active();
// One event line: the words are written as given (audit_quote the values).
void audit_event(std::string_view words);
// The end line with the exit code; the log is closed.
void audit_end(int exit_code);
// A value as one word: in double quotes, with quote, backslash and control
// characters escaped, so that no value can make a line of its own.
std::string audit_quote(std::string_view value);

// Closes the log; nothing open.
void audit_reset();

} // namespace base
