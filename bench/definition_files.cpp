// Definition file loading through the reader, against reading the same bytes
// with stdio's fgets (line by line) and fread (whole): eight 64 KB files (a
// main file including seven), and one file of 2,000 menus (472 KB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/definition_files.h"
#include "base/hooks.h"
#include "pc/dos.h"

namespace {

// Writes its own input under /tmp, then times three ways of reading it: the definition loader,
// fgets and fread. Two function statics hold the file sets, so they are written on first use,
// shared by the benchmarks that need them, and deleted by their destructors at exit. Each loader
// iteration must reset the definition state, install the hook and put the main path in slot 0
// before it loads. Within a group, the three benchmarks report bytes by the same formula, so their
// rates compare directly.
constexpr int FILES = 8;
constexpr std::size_t FILE_SIZE = 64 * 1024;

// Returns the statement pointer it was given and ignores the context, so the hook adds no work of
// its own to the timing.
const char* ignore_set(void*, const char* statement) {
    return statement;
}

struct Files {
    std::string dir;
    std::vector<std::string> paths;
    Files() {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/defbenchXXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        // All paths are built before any file is written, because file 0 names files 1 to 7 in its
        // include lines.
        for (int i = 0; i < FILES; ++i)
            paths.push_back(dir + "/f" + std::to_string(i) + ".dat");
        for (int i = 0; i < FILES; ++i) {
            std::string text = "# definition file " + std::to_string(i) + "\r\n";
            if (i == 0)
                for (int k = 1; k < FILES; ++k)
                    text += "include " + paths[static_cast<std::size_t>(k)] + "\r\n";
            text += "set greeting = \"hello   world\"\r\n";
            // Stops 200 bytes short of FILE_SIZE. One pass adds under 100 bytes, even with a menu
            // line, so no file outgrows the buffers sized from FILE_SIZE.
            for (int n = 0; text.size() < FILE_SIZE - 200; ++n) {
                // A menu line comes before items 0, 20, 40 and so on, giving 20 items to a menu.
                if (n % 20 == 0)
                    text += "menu m" + std::to_string(n) + " at 2,10 border double\r\n";
                text += "   item   \"Item  " + std::to_string(n) +
                        "\"   execute prog.exe /x\t# a note\r\n";
            }
            FILE* f = std::fopen(paths[static_cast<std::size_t>(i)].c_str(), "wb");
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    ~Files() {
        for (const std::string& p : paths)
            std::remove(p.c_str());
        // rmdir removes only an empty directory, so the files have to go first.
        rmdir(dir.c_str());
    }
};

Files& files() {
    static Files f;
    return f;
}

// One file of 2,000 menus of five items each.
struct LargeFile {
    std::string dir, path;
    std::size_t size = 0;
    LargeFile() {
        char tmpl[] = "/tmp/defbenchXXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        path = dir + "/large.dat";
        std::string text = "# 2000 menus\r\nset greeting = \"hello   world\"\r\n";
        for (int m = 0; m < 2000; ++m) {
            text += "menu m" + std::to_string(m) + " at 2,10 border double\r\n";
            // Four item lines of 52 bytes each follow every menu line.
            for (int n = 0; n < 4; ++n)
                text += "   item   \"Item  " + std::to_string(n) +
                        "\"   execute prog.exe /x\t# a note\r\n";
        }
        size = text.size();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ~LargeFile() {
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
};

LargeFile& large() {
    static LargeFile f;
    return f;
}

void BM_LoadLargeFile(benchmark::State& state) {
    LargeFile& f = large();
    pc::dos_reset();
    for (auto _ : state) {
        base::definition_files_reset();
        base::hooks().set_line = ignore_set;
        base::DefinitionFiles& d = base::definition_files();
        // The loader takes no argument, so the path goes in here; snprintf cuts it to the field's
        // size.
        std::snprintf(d.path[0], sizeof d.path[0], "%s", f.path.c_str());
        benchmark::DoNotOptimize(base::load_definition_file());
        // The large file has no include lines, so a complete load counts exactly one file.
        if (d.count != 1) state.SkipWithError("not loaded");
    }
    base::definition_files_reset();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
}

void BM_FgetsLargeFile(benchmark::State& state) {
    LargeFile& f = large();
    std::vector<char> buffer(f.size + 16);
    for (auto _ : state) {
        FILE* file = std::fopen(f.path.c_str(), "r");
        std::size_t at = 0;
        // The clamp keeps each 4096-byte read inside the buffer: the furthest start is size -
        // 4096, so a read ends by size. Later lines overwrite one another there, which is harmless
        // as only the reading is timed.
        while (std::fgets(buffer.data() + at, 4096, file))
            at = std::min(at + std::strlen(buffer.data() + at), f.size - 4096);
        benchmark::DoNotOptimize(at);
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
}

void BM_FreadLargeFile(benchmark::State& state) {
    LargeFile& f = large();
    std::vector<char> buffer(f.size + 16);
    for (auto _ : state) {
        FILE* file = std::fopen(f.path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
}

void BM_LoadEightFiles(benchmark::State& state) {
    Files& f = files();
    pc::dos_reset();
    for (auto _ : state) {
        base::definition_files_reset();
        base::hooks().set_line = ignore_set;
        base::DefinitionFiles& d = base::definition_files();
        std::snprintf(d.path[0], sizeof d.path[0], "%s", f.paths[0].c_str());
        benchmark::DoNotOptimize(base::load_definition_file());
        // The main file plus its seven includes.
        if (d.count != FILES) state.SkipWithError("not all files loaded");
    }
    base::definition_files_reset();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * FILES * FILE_SIZE);
}

// The reference: the same bytes with buffered fread into one buffer per file.
void BM_FreadEightFiles(benchmark::State& state) {
    Files& f = files();
    std::vector<char> buffer(FILE_SIZE + 16);
    for (auto _ : state) {
        for (const std::string& p : f.paths) {
            FILE* file = std::fopen(p.c_str(), "rb");
            // The buffer is larger than any of the files, so one call reads a whole file.
            std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
            benchmark::DoNotOptimize(n);
            std::fclose(file);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * FILES * FILE_SIZE);
}

// A second reference: the same files line by line with stdio's buffered fgets.
void BM_FgetsEightFiles(benchmark::State& state) {
    Files& f = files();
    std::vector<char> buffer(FILE_SIZE + 16);
    for (auto _ : state) {
        for (const std::string& p : f.paths) {
            FILE* file = std::fopen(p.c_str(), "r");
            std::size_t at = 0;
            while (std::fgets(buffer.data() + at, 4096, file))
                at = std::min(at + std::strlen(buffer.data() + at), FILE_SIZE - 4096);
            benchmark::DoNotOptimize(at);
            std::fclose(file);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * FILES * FILE_SIZE);
}

} // namespace

// Benchmarks run in this order, each loader before its two references. The large file is not
// written until BM_LoadLargeFile first runs.
BENCHMARK(BM_LoadEightFiles);
BENCHMARK(BM_FgetsEightFiles);
BENCHMARK(BM_FreadEightFiles);
BENCHMARK(BM_LoadLargeFile);
BENCHMARK(BM_FgetsLargeFile);
BENCHMARK(BM_FreadLargeFile);
BENCHMARK_MAIN();
