// The audit log writer.
#include "base/audit.h"

#include "base/base_state.h"

#include <fcntl.h>
#include <pwd.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/console.h"

namespace base {

namespace {

Audit& log_state() {
    return base_state().audit;
}

// The real user id is looked up, not the effective one; an id without a passwd entry, say 1234, is
// logged as "1234".
std::string user_name() {
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr)
        return pw->pw_name;
    return std::to_string(getuid());
}

// The first standard stream that is a terminal gives the name, so redirecting input alone still
// finds it through output.
std::string tty_name() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (const char* name = ttyname(fd)) return name;
    return "-";
}

// One whole line to the file; false when it could not be written whole.
bool write_line(int fd, const std::string& line) {
    for (;;) {
        const ssize_t n = write(fd, line.data(), line.size());
        if (n == static_cast<ssize_t>(line.size())) return true;
        // An interrupted write has written nothing, so repeating the whole line cannot duplicate
        // part of it.
        if (n < 0 && errno == EINTR) continue;
        // A short write sets no errno, and the callers pass errno to strerror.
        if (n >= 0) errno = ENOSPC; // a short write: the rest would be a line of its own
        return false;
    }
}

std::string file_line(std::string_view words) {
    // The dash stays as the time when the clock value cannot be converted.
    char stamp[40] = "-";
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (gmtime_r(&now, &tm) != nullptr)
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::string line = stamp;
    line += " menu[" + std::to_string(getpid()) + "]: ";
    line += words;
    line += '\n';
    return line;
}

// Writes one line; a file that fails loses it and says so once.
bool emit(std::string_view words) {
    Audit& a = log_state();
    if (a.kind == AUDIT_SYSLOG) {
        // syslog needs a NUL-terminated string, which a string_view does not promise; the "%s"
        // keeps percent signs in the words from being read as a format.
        const std::string text(words);
        syslog(LOG_AUTHPRIV | LOG_NOTICE, "%s", text.c_str());
        return true;
    }
    // With no log open the line counts as written, so callers need not ask first.
    if (a.kind != AUDIT_FILE) return true;
    if (write_line(a.fd, file_line(words))) return true;
    if (!a.loss_reported) {
        a.loss_reported = true;
        pc::console_printf(pc::CONSOLE_STDERR, "menu: audit log %s: %s: a line was lost\n",
                           a.path.c_str(), std::strerror(errno));
    }
    return false;
}

// Does nothing when no log is open. The user and tty stay in the record, where
// audit_default_syslog can use them again.
void close_log() {
    Audit& a = log_state();
    if (a.kind == AUDIT_SYSLOG) closelog();
    if (a.fd >= 0) close(a.fd);
    a.kind = AUDIT_NONE;
    a.fd = -1;
}

void open_syslog() {
    openlog("menu", LOG_PID, LOG_AUTHPRIV);
    log_state().kind = AUDIT_SYSLOG;
}

} // namespace

Audit& audit() {
    return log_state();
}

std::string audit_quote(std::string_view value) {
    std::string out = "\"";
    for (const char ch : value) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass the test for
        // control characters; unsigned, it is copied unchanged, while a line feed becomes \x0a.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + '"';
}

int audit_begin(const char* setting, const char* definition_file, std::string* why) {
    close_log();
    Audit& a = log_state();
    a.loss_reported = false;
    // The names are taken before the setting is looked at, so they are known even if syslog is
    // opened only later in the run.
    a.user = user_name();
    a.tty = tty_name();
    if (setting == nullptr || *setting == '\0') return 0;
    if (std::strcmp(setting, "syslog") == 0) {
        open_syslog();
    } else {
        a.path = setting;
        // Mode 0600 applies only to a file created here; O_CLOEXEC keeps the descriptor out of
        // programs the run executes.
        a.fd = open(setting, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
        if (a.fd < 0) {
            if (why) *why = std::strerror(errno);
            return -1;
        }
        a.kind = AUDIT_FILE;
    }
    const std::string words = "start user=" + audit_quote(a.user) + " tty=" + audit_quote(a.tty) +
                              " file=" + audit_quote(definition_file ? definition_file : "");
    // The first line bypasses emit, so that a failure goes to the caller through why and not to
    // standard error.
    if (a.kind == AUDIT_FILE && !write_line(a.fd, file_line(words))) {
        // The reason is read before close_log, whose close may change errno.
        if (why) *why = std::strerror(errno);
        close_log();
        return -1;
    }
    if (a.kind == AUDIT_SYSLOG) emit(words);
    return 0;
}

void audit_default_syslog() {
    // A log already open, file or syslog, is kept; one opened here gets no start line.
    if (log_state().kind != AUDIT_NONE) return;
    if (log_state().user.empty()) log_state().user = user_name();
    if (log_state().tty.empty()) log_state().tty = tty_name();
    open_syslog();
}

bool audit_active() {
    return log_state().kind != AUDIT_NONE;
}

void audit_event(std::string_view words) {
    emit(words);
}

void audit_end(int exit_code) {
    if (log_state().kind == AUDIT_NONE) return;
    emit("end user=" + audit_quote(log_state().user) + " tty=" + audit_quote(log_state().tty) +
         " exit=" + std::to_string(exit_code));
    close_log();
}

void audit_reset() {
    // The log is closed first, because the assignment below overwrites the descriptor.
    close_log();
    log_state() = Audit{AUDIT_NONE, -1, false, {}, {}, {}};
}

} // namespace base
