#include "support/ThirdParty.h"

#include <stdexcept>

#include "support/TestEnv.h"

#ifndef MARROWTAB_SOURCE_DIR
#define MARROWTAB_SOURCE_DIR "."
#endif

namespace mt::test {

std::vector<std::string> ReadXlsxWithOpenpyxl(const std::string& path) {
    const auto r = RunProcess("/usr/bin/python3",
                              {std::string(MARROWTAB_SOURCE_DIR) + "/tests/tools/read_xlsx.py", path}, {}, 300);
    if (r.exitCode != 0) throw std::runtime_error("openpyxl failed: " + r.output);
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = r.output.find('\n', start)) != std::string::npos) {
        lines.push_back(r.output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string RunPython(const std::string& code, const std::string& path) {
    const auto r = RunProcess("/usr/bin/python3", {"-c", code, path}, {}, 300);
    if (r.exitCode != 0) throw std::runtime_error("python failed: " + r.output);
    return r.output;
}

}  // namespace mt::test
