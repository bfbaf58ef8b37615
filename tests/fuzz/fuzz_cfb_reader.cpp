// libFuzzer target over the compound file reader: the input is the file. Any input must end in a
// tree or an error message; the streams read may not hold more bytes than the input, and a tree
// that can be written must read back, and write the same bytes once in directory order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/UErrors.h"
#include "workbook/xls/UCompoundFile.h"

namespace {

std::size_t StreamBytes(const mt::TCFBEntry& e) {
    std::size_t n = e.data.size();
    for (const auto& c : e.children) n += StreamBytes(c);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    mt::TCompoundFile file;
    try {
        file = mt::TCompoundFile::FromBytes(input);
    } catch (const mt::Exception&) {
        return 0;
    }
    if (StreamBytes(file.Root()) > size) std::abort();
    std::string written;
    try {
        written = file.ToBytes();
    } catch (const mt::Exception&) {
        return 0;  // names the reader takes but a writer may not use
    }
    // Read back, children come in directory order; from there on a write is a fixed point.
    const std::string again = mt::TCompoundFile::FromBytes(written).ToBytes();
    if (mt::TCompoundFile::FromBytes(again).ToBytes() != again) std::abort();
    return 0;
}
