/* A stand-in for the C library's syslog, loaded with LD_PRELOAD by the
 * audit log's test: each message goes as "<PRIORITY>IDENT: TEXT" (the
 * facility and ident openlog set) to the datagram socket that
 * MENU_TEST_SYSLOG_SOCKET names. Everything else about the program's call
 * is real: it calls openlog and syslog as it would on any system. */
#define _GNU_SOURCE
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

static char shim_ident[64] = "";
static int shim_facility = LOG_USER;

void openlog(const char* ident, int option, int facility) {
    (void)option;
    snprintf(shim_ident, sizeof shim_ident, "%s", ident ? ident : "");
    shim_facility = facility;
}

void closelog(void) {}

void vsyslog(int priority, const char* format, va_list args) {
    const char* path = getenv("MENU_TEST_SYSLOG_SOCKET");
    if (path == NULL) return;
    if ((priority & LOG_FACMASK) == 0) priority |= shim_facility;
    char text[1024];
    int n = snprintf(text, sizeof text, "<%d>%s: ", priority, shim_ident);
    if (n < 0 || n >= (int)sizeof text) return;
    vsnprintf(text + n, sizeof text - (size_t)n, format, args);
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    struct sockaddr_un to;
    memset(&to, 0, sizeof to);
    to.sun_family = AF_UNIX;
    snprintf(to.sun_path, sizeof to.sun_path, "%s", path);
    sendto(fd, text, strlen(text), 0, (struct sockaddr*)&to, sizeof to);
    close(fd);
}

void syslog(int priority, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsyslog(priority, format, args);
    va_end(args);
}

/* The fortified entry points a build with _FORTIFY_SOURCE calls instead. */
void __syslog_chk(int priority, int flag, const char* format, ...) {
    (void)flag;
    va_list args;
    va_start(args, format);
    vsyslog(priority, format, args);
    va_end(args);
}

void __vsyslog_chk(int priority, int flag, const char* format, va_list args) {
    (void)flag;
    vsyslog(priority, format, args);
}
