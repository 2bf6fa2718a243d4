// The checker on sedit lines: both fronts' arguments read as the editor reads
// them, without running it.
#include "shell/checker.h"

#include "shell_fixture.h"

namespace {

using namespace shell_test;
using Reports = std::vector<std::string>;

class CheckerSedit : public MainTest {
  protected:
    // The three lines put before the body make its first line the fourth of t.dat, which is why
    // the expected reports all say t.dat:4. Changing that a prefix line would shift them all. The
    // directory change lets the bare name t.dat be found, and the reports repeat that name.
    Reports check(const std::string& body) {
        shell::reset_run_state();
        write("t.dat", "menu main\nitem A script s\nscript s\n" + body);
        EXPECT_EQ(pc::dos_chdir(dos_path(dir_).c_str()), 0);
        return shell::check_definition_file("t.dat");
    }
};

TEST_F(CheckerSedit, ArgumentsAsTheEditorReadsThem) {
    // An empty list means that the line must pass without a report. Words given by variables have
    // no value yet at check time: --get ${file} passes, while --get notes.txt is reported because
    // its kind cannot be told from the name.
    const struct {
        const char* line;
        Reports expected;
    } cases[] = {
        {"sedit -Iw . win.ini windows load x s\n", {}},
        {"sedit --set app.ini logging level debug\n", {}},
        {"sedit --get --kind git ${f} core editor\n", {}},
        {"sedit --get ${file} core editor\n", {}},
        {"sedit -Iw ${dir} win.ini ${s} ${k} ${v}\n", {}},
        {"sedit\n", {}},
        {"sedit -X . a.ini s k v\n",
         {"t.dat:4: error: sedit: -X is no flag: the flags are -a -d -n -q -w, the kinds -I -B "
          "-C"}},
        {"sedit -C . config.sys\n",
         {"t.dat:4: error: sedit: no keyword: give the key or command to find"}},
        {"sedit . config.sys files 40\n",
         {"t.dat:4: error: sedit: no kind: give -I, -B or -C before the third word"}},
        {"sedit --sett app.ini a b c\n", {"t.dat:4: error: sedit: unknown option --sett"}},
        {"sedit --set app.ini a b\n",
         {"t.dat:4: error: sedit: --set needs FILE SECTION KEY VALUE"}},
        {"sedit --get notes.txt a b\n",
         {"t.dat:4: error: sedit: cannot tell the kind of notes.txt: give --kind ini, config, "
          "batch, git, systemd, desktop or configparser"}},
    };
    // The whole list is compared, so an extra report fails as surely as a missing one.
    for (const auto& c : cases)
        EXPECT_EQ(check(c.line), c.expected) << c.line;
}

} // namespace
