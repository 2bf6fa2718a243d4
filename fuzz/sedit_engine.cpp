// Fuzzes sedit's key engine on random files: byte 0 chooses the kind, byte 1
// the verb and --all, then come the section, the key and the value, each up
// to a line feed, and the rest is the file. Checks that an edit changes only
// the lines it reports, that a --get after a --set gives the value, and that
// a --del or --comment leaves no value behind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sedit/file_kind.h"
#include "sedit/key_engine.h"

namespace {

constexpr std::array<sedit::FileKind, 6> KINDS = {sedit::KIND_INI,     sedit::KIND_CONFIG,
                                                  sedit::KIND_GIT,     sedit::KIND_SYSTEMD,
                                                  sedit::KIND_DESKTOP, sedit::KIND_CONFIGPARSER};

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

std::string_view next_field(std::string_view& rest) {
    std::size_t nl = rest.find('\n');
    std::string_view field = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    return field;
}

// The lines the edit did not report are in the output, in their order.
void check_only_reported_lines(std::string_view source, std::string_view out,
                               const sedit::KeyReport& report, sedit::KeyVerb verb) {
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    if (source.starts_with(BOM)) {
        if (!out.starts_with(BOM)) std::abort();
        source.remove_prefix(BOM.size());
        out.remove_prefix(BOM.size());
    }
    std::vector<std::string_view> a = lines_of(source), b = lines_of(out);
    std::vector<bool> changed(a.size() + 1, false);
    for (std::size_t n : report.changed_lines) {
        if (n == 0 || n > a.size()) std::abort();
        changed[n - 1] = true;
    }
    std::size_t at = 0;
    for (std::size_t n = 0; n < a.size(); ++n) {
        if (changed[n]) continue;
        while (at < b.size() && b[at] != a[n])
            ++at;
        if (at == b.size()) std::abort();
        ++at;
    }
    if (b.size() > a.size() + 3) std::abort();
    if (verb == sedit::VERB_COMMENT && b.size() != a.size()) std::abort();
    // A --del takes lines away; the only lines it may change and keep are
    // configparser headers that lose their indentation.
    if (verb == sedit::VERB_DEL &&
        (b.size() > a.size() || b.size() + report.changed_lines.size() < a.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const sedit::FileKindRecord& kind = sedit::kind_record(KINDS[data[0] % KINDS.size()]);
    auto verb = static_cast<sedit::KeyVerb>(data[1] % 4);
    bool all = (data[1] & 0x10) != 0;
    bool sections = kind.key_rule == sedit::KEYS_SECTIONED;
    bool whole_section = (data[1] & 0x20) != 0 && verb == sedit::VERB_DEL && sections;
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string section(next_field(rest)), key(next_field(rest)), value(next_field(rest));
    std::string_view text = rest;
    // The words come from a command line: no NUL in them.
    for (const std::string* word : {&section, &key, &value})
        if (word->find('\0') != std::string::npos) return 0;
    if (sections && !sedit::writable_section(section)) return 0;
    if (!sedit::writable_key(kind, key)) return 0;

    sedit::KeyEdit edit{verb,
                        all,
                        sections ? section.c_str() : nullptr,
                        whole_section ? nullptr : key.c_str(),
                        value.c_str(),
                        nullptr};
    std::string out;
    sedit::KeyReport report;
    if (sedit::edit_keys(text, kind, edit, out, report) != 0) {
        if (!out.empty() || report.error_line == 0 || !report.error) std::abort();
        return 0;
    }
    if (verb == sedit::VERB_GET) {
        if (!out.empty() || !report.changed_lines.empty()) std::abort();
        return 0;
    }
    check_only_reported_lines(text, out, report, verb);

    // Read the result back (unless removing the first line made a byte-order
    // mark of the bytes that began the second).
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    if (!text.starts_with(BOM) && std::string_view(out).starts_with(BOM)) return 0;
    sedit::KeyEdit get{sedit::VERB_GET, false, edit.section, key.c_str(), "", nullptr};
    std::string again;
    sedit::KeyReport back;
    if (sedit::edit_keys(out, kind, get, again, back) != 0) {
        // An edit of a readable file leaves it readable.
        std::abort();
    }
    if (verb == sedit::VERB_SET && sedit::value_reads_back(kind, value)) {
        if (back.values.empty() || back.values.back() != value) std::abort();
        if (all && back.values.size() != 1) std::abort();
    }
    if ((verb == sedit::VERB_DEL || verb == sedit::VERB_COMMENT) && !back.values.empty())
        std::abort();
    return 0;
}
