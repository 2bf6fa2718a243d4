// sedit file kinds: the table of kind records and the lookups by --kind word
// and by file name. What each kind's readers do, as their own documentation
// gives it:
// - ini: Windows-style INI files, php.ini, smb.conf: ';' and '#' comments, an
//   inline comment after a blank and ';', '=' or ':' after a key, keys and
//   sections without letter case.
// - config: CONFIG.SYS and sysctl-style files: the key is the first word.
// - batch: batch files: command patterns, no keys.
// - git: git config: '#' and ';' comments anywhere outside quotes, keys and
//   section names without letter case (a subsection keeps it), quoted values,
//   a key before any section is an error.
// - systemd: unit files: comments only at the start of a line, keys and
//   sections with letter case, a trailing '\' joins lines.
// - desktop: desktop entries: only '#' comments, keys with letter case,
//   nothing before the first group but comments.
// - configparser: Python's configparser: '=' or ':', keys without letter case
//   (sections with), more-indented lines continue a value, no inline comments.
#include "sedit/file_kind.h"

#include <cstring>

#include "text/scanner.h"

namespace sedit {

namespace {

constexpr FileKindRecord KINDS[KIND_COUNT] = {
    // KIND_NONE: the DOS-style grammar before a kind flag; behaves as INI.
    {KIND_NONE,
     "",
     KIND_INI,
     KEYS_SECTIONED,
     ";",
     ";#",
     ";",
     ";",
     "=:",
     true,
     true,
     false,
     VALUES_PLAIN,
     "=",
     "",
     {}},
    {KIND_INI,
     "ini",
     KIND_INI,
     KEYS_SECTIONED,
     ";",
     ";#",
     ";",
     ";",
     "=:",
     true,
     true,
     false,
     VALUES_PLAIN,
     "=",
     "",
     {"*.ini", "*.conf"}},
    {KIND_BATCH,
     "batch",
     KIND_BATCH,
     KEYS_COMMAND_PATTERN,
     "rem",
     "",
     "rem",
     "",
     "",
     true,
     true,
     false,
     VALUES_PLAIN,
     "",
     "",
     {"*.bat"}},
    {KIND_CONFIG,
     "config",
     KIND_CONFIG,
     KEYS_FIRST_WORD,
     "rem",
     ";#",
     "rem",
     "",
     "",
     true,
     true,
     false,
     VALUES_PLAIN,
     "=",
     "",
     {"config.sys"}},
    {KIND_GIT,
     "git",
     KIND_INI,
     KEYS_SECTIONED,
     ";",
     "#;",
     "#",
     "#;",
     "=",
     true,
     true,
     true,
     VALUES_GIT,
     " = ",
     "\t",
     {".gitconfig", "gitconfig", ".git/config", "git/config"}},
    {KIND_SYSTEMD,
     "systemd",
     KIND_INI,
     KEYS_SECTIONED,
     ";",
     "#;",
     "#",
     "",
     "=",
     false,
     false,
     false,
     VALUES_SYSTEMD,
     "=",
     "",
     {"*.service", "*.socket", "*.timer", "*.mount", "*.target", "*.path", "*.slice"}},
    {KIND_DESKTOP,
     "desktop",
     KIND_INI,
     KEYS_SECTIONED,
     ";",
     "#",
     "#",
     "",
     "=",
     false,
     false,
     true,
     VALUES_PLAIN,
     "=",
     "",
     {"*.desktop", "*.directory"}},
    {KIND_CONFIGPARSER,
     "configparser",
     KIND_INI,
     KEYS_SECTIONED,
     ";",
     "#;",
     "#",
     "",
     "=:",
     true,
     false,
     true,
     VALUES_CONFIGPARSER,
     " = ",
     "",
     {"*.cfg"}},
};

bool ends_with_folded(std::string_view name, std::string_view end) {
    if (name.size() < end.size()) return false;
    name.remove_prefix(name.size() - end.size());
    for (std::size_t i = 0; i < end.size(); ++i)
        if (text::upper_case(name[i]) != text::upper_case(end[i])) return false;
    return true;
}

bool name_matches(std::string_view path, std::string_view base, std::string_view pattern) {
    if (pattern.starts_with('*')) return ends_with_folded(base, pattern.substr(1));
    if (pattern.find('/') != std::string_view::npos)
        return path == pattern ||
               (path.ends_with(pattern) && path[path.size() - pattern.size() - 1] == '/');
    return base.size() == pattern.size() && ends_with_folded(base, pattern);
}

} // namespace

const FileKindRecord& kind_record(FileKind kind) {
    return kind > KIND_NONE && kind < KIND_COUNT ? KINDS[kind] : KINDS[KIND_NONE];
}

FileKind kind_by_word(std::string_view word) {
    for (const FileKindRecord& k : KINDS)
        if (k.word[0] != '\0' && word == k.word) return k.kind;
    return KIND_NONE;
}

const char* kind_words() {
    return "ini, config, batch, git, systemd, desktop or configparser";
}

FileKind kind_from_name(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const FileKindRecord& k : KINDS)
        for (const char* pattern : k.names)
            if (pattern && name_matches(path, base, pattern)) return k.kind;
    return KIND_NONE;
}

} // namespace sedit
