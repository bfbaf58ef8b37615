// The one python3 helper of a test process: it answers every check, survives failing ones, and is
// replaced when it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/TestEnv.h"
#include "support/ThirdParty.h"

using namespace mt;
using test::ErrorOf;

namespace {

std::string Pid() { return test::RunPython("import os; print(os.getpid(), end='')", ""); }

}  // namespace

TEST(ThirdPartyTest, OneHelperAnswersEachCheckAsAFreshPythonWould) {
    const std::string pid = Pid();
    struct Case {
        const char* code;
        std::string path, output, error;
    };
    const Case cases[] = {
        {"import sys; print('arg', sys.argv[1])", "/a b/c.xlsx", "arg /a b/c.xlsx\n", ""},
        // What programs it starts write, and standard error, are part of the output.
        {"import subprocess, sys; subprocess.run(['echo', 'child']); print('err', file=sys.stderr)", "", "child\nerr\n",
         ""},
        {"import sys; sys.stdout.buffer.write(b'\\r\\x00\\xff')", "", std::string("\r\0\xff", 3), ""},
        {"raise ValueError('bad value')", "", "",
         "python failed: Traceback (most recent call last):\n  File \"<string>\", line 1, in <module>\n"
         "ValueError: bad value\n"},
        {"import sys; sys.exit('stopped')", "", "", "python failed: stopped\n"},
        {"import sys; print('done'); sys.exit(0)", "", "done\n", ""},
        // Each check starts with a fresh namespace, folder and environment.
        {"import os; os.chdir('/'); os.environ['MT_LEAK'] = '1'; leaked = 1", "", "", ""},
        {"import os; print('leaked' in globals(), os.getcwd() == '/', 'MT_LEAK' in os.environ)", "",
         "False False False\n", ""},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(ErrorOf([&] { output = test::RunPython(c.code, c.path); }), c.error) << c.code;
        EXPECT_EQ(output, c.output) << c.code;
    }
    EXPECT_EQ(Pid(), pid) << "every check ran in the same helper";

    EXPECT_EQ(ErrorOf([] { test::ReadXlsxWithOpenpyxl("/nonexistent.xlsx"); }).rfind("openpyxl failed: ", 0), 0u);
    const auto lines = test::ReadXlsxWithOpenpyxl(std::string(MARROWTAB_TEST_DATA) + "/openpyxl-a-b-c.xlsx");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "ENTRY\tdocProps/app.xml");
    EXPECT_EQ(lines.back(), "B2\tn\t2");
    EXPECT_EQ(Pid(), pid);
}

TEST(ThirdPartyTest, AHelperThatEndsIsReplaced) {
    const std::string first = Pid();
    // Ended from outside between checks: the next check starts a new helper.
    ASSERT_EQ(::kill(std::stoi(first), SIGKILL), 0);
    const std::string second = Pid();
    EXPECT_NE(second, first);
    // A check that ends its helper is tried once more in a new one, then fails with how it ended.
    EXPECT_EQ(ErrorOf([] { test::RunPython("import os; os._exit(3)", ""); }),
              "python failed: <the python3 helper ended: exit code 3>");
    EXPECT_NE(Pid(), second);
}
