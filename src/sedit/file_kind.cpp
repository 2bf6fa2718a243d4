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
    // the DOS-style grammar before a kind flag: as INI
    {.kind = KIND_NONE,
     .word = "",
     .flag = '\0',
     .key_rule = KEYS_SECTIONED,
     .comment_marker = ";",
     .comment_starts = ";#",
     .default_marker = ";",
     .inline_comments = ";",
     .separators = "=:",
     .keys_fold_case = true,
     .sections_fold_case = true,
     .keys_need_header = false,
     .values = VALUES_PLAIN,
     .new_key_form = "=",
     .new_key_indent = "",
     .names = {}},
    {.kind = KIND_INI,
     .word = "ini",
     .flag = 'I',
     .key_rule = KEYS_SECTIONED,
     .comment_marker = ";",
     .comment_starts = ";#",
     .default_marker = ";",
     .inline_comments = ";",
     .separators = "=:",
     .keys_fold_case = true,
     .sections_fold_case = true,
     .keys_need_header = false,
     .values = VALUES_PLAIN,
     .new_key_form = "=",
     .new_key_indent = "",
     .names = {"*.ini", "*.conf"}},
    {.kind = KIND_BATCH,
     .word = "batch",
     .flag = 'B',
     .key_rule = KEYS_COMMAND_PATTERN,
     .comment_marker = "rem",
     .comment_starts = "",
     .default_marker = "rem",
     .inline_comments = "",
     .separators = "",
     .keys_fold_case = true,
     .sections_fold_case = true,
     .keys_need_header = false,
     .values = VALUES_PLAIN,
     .new_key_form = "",
     .new_key_indent = "",
     .names = {"*.bat"}},
    {.kind = KIND_CONFIG,
     .word = "config",
     .flag = 'C',
     .key_rule = KEYS_FIRST_WORD,
     .comment_marker = "rem",
     .comment_starts = ";#",
     .default_marker = "rem",
     .inline_comments = "",
     .separators = "",
     .keys_fold_case = true,
     .sections_fold_case = true,
     .keys_need_header = false,
     .values = VALUES_PLAIN,
     .new_key_form = "=",
     .new_key_indent = "",
     .names = {"config.sys"}},
    {.kind = KIND_GIT,
     .word = "git",
     .flag = '\0',
     .key_rule = KEYS_SECTIONED,
     .comment_marker = ";",
     .comment_starts = "#;",
     .default_marker = "#",
     .inline_comments = "#;",
     .separators = "=",
     .keys_fold_case = true,
     .sections_fold_case = true,
     .keys_need_header = true,
     .values = VALUES_GIT,
     .new_key_form = " = ",
     .new_key_indent = "\t",
     .names = {".gitconfig", "gitconfig", ".git/config", "git/config"}},
    {.kind = KIND_SYSTEMD,
     .word = "systemd",
     .flag = '\0',
     .key_rule = KEYS_SECTIONED,
     .comment_marker = ";",
     .comment_starts = "#;",
     .default_marker = "#",
     .inline_comments = "",
     .separators = "=",
     .keys_fold_case = false,
     .sections_fold_case = false,
     .keys_need_header = false,
     .values = VALUES_SYSTEMD,
     .new_key_form = "=",
     .new_key_indent = "",
     .names = {"*.service", "*.socket", "*.timer", "*.mount", "*.target", "*.path", "*.slice"}},
    {.kind = KIND_DESKTOP,
     .word = "desktop",
     .flag = '\0',
     .key_rule = KEYS_SECTIONED,
     .comment_marker = ";",
     .comment_starts = "#",
     .default_marker = "#",
     .inline_comments = "",
     .separators = "=",
     .keys_fold_case = false,
     .sections_fold_case = false,
     .keys_need_header = true,
     .values = VALUES_PLAIN,
     .new_key_form = "=",
     .new_key_indent = "",
     .names = {"*.desktop", "*.directory"}},
    {.kind = KIND_CONFIGPARSER,
     .word = "configparser",
     .flag = '\0',
     .key_rule = KEYS_SECTIONED,
     .comment_marker = ";",
     .comment_starts = "#;",
     .default_marker = "#",
     .inline_comments = "",
     .separators = "=:",
     .keys_fold_case = true,
     .sections_fold_case = false,
     .keys_need_header = true,
     .values = VALUES_CONFIGPARSER,
     .new_key_form = " = ",
     .new_key_indent = "",
     .names = {"*.cfg"}},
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

FileKind kind_by_flag(char letter) {
    for (const FileKindRecord& k : KINDS)
        if (k.flag != '\0' && letter == k.flag) return k.kind;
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
