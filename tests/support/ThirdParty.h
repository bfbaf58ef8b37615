#pragma once
// Reading written workbooks back with readers we did not write.
#include <string>
#include <vector>

namespace mt::test {

// The lines of tests/tools/read_xlsx.py for the file; raises with its output when it fails.
std::vector<std::string> ReadXlsxWithOpenpyxl(const std::string& path);
// The lines of tests/tools/read_xls.py for the file; raises with its output when it fails.
std::vector<std::string> ReadXlsWithXlrd(const std::string& path);
// Runs a Python snippet with the file as sys.argv[1]; returns its standard output.
std::string RunPython(const std::string& code, const std::string& path);

}  // namespace mt::test
