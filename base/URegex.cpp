// Wraps a PCRE2 pattern in a private struct, so users of the class need no PCRE2 header. The
// constructor compiles the pattern and allocates one match block, which both match methods reuse
// through Run. Each call overwrites that block although the methods are const, so one object must
// not be matched from two threads at once.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "base/URegex.h"

#include <pcre2.h>

#include "base/UErrors.h"

namespace mt {

struct TRegex::Impl {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    ~Impl() {
        if (data) pcre2_match_data_free(data);
        if (code) pcre2_code_free(code);
    }
    // Gives one more than the highest group that was set, or a negative code for no match or an
    // error.
    int Run(std::string_view subject) const {
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, nullptr);
    }
};

TRegex::TRegex(const std::string& pattern, int flags) : impl_(std::make_unique<Impl>()), pattern_(pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Malformed bytes in the subject simply match nothing instead of making the whole call fail.
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (flags & rfCaseless) options |= PCRE2_CASELESS;
    impl_->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), options, &error, &offset, nullptr);
    if (!impl_->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw Exception("Invalid regular expression " + pattern + ": " + reinterpret_cast<const char*>(message));
    }
    pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when unavailable
    impl_->data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
}

// These stand here because unique_ptr can delete Impl only where the type is complete.
TRegex::~TRegex() = default;
TRegex::TRegex(TRegex&&) noexcept = default;
TRegex& TRegex::operator=(TRegex&&) noexcept = default;

bool TRegex::Matches(std::string_view subject) const { return impl_->Run(subject) > 0; }

bool TRegex::Match(std::string_view subject, std::vector<std::string>& groups) const {
    const int rc = impl_->Run(subject);
    groups.clear();
    if (rc <= 0) return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(impl_->data);
    for (int i = 0; i < rc; ++i) {
        // ov holds a start and an end offset per group; an unset group has no offsets to cut by.
        if (ov[2 * i] == PCRE2_UNSET) groups.emplace_back();
        else groups.emplace_back(subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
    }
    return true;
}

}  // namespace mt
