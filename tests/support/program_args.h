// Calling a program's main function from a test: the program's DOS path and
// a C argument vector over a list of words.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_args {

// A host path as a path on drive C (which maps the host root): "C:\dir\menu".
inline std::string dos_path(const std::filesystem::path& p) {
    std::string s = "C:" + p.string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// argc and a null-ended argv over the words; the words live as long as it.
class Argv {
  public:
    explicit Argv(std::vector<std::string> words) : words_(std::move(words)) {
        for (std::string& w : words_)
            pointers_.push_back(w.data());
        pointers_.push_back(nullptr);
    }
    Argv(const Argv&) = delete;
    Argv& operator=(const Argv&) = delete;

    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// The words: first, then the rest.
inline std::vector<std::string> words(std::string first, const std::vector<std::string>& rest) {
    std::vector<std::string> all = {std::move(first)};
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

} // namespace test_args
