// Every test process gets its own HOME and XDG folders, so no test touches the user's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/UAppConfig.h"
#include "base/ULog.h"
#include "support/TestEnv.h"

namespace mt::test {

namespace {
TempDir* gHome = nullptr;
}

const std::string& TestHome() { return gHome->Path(); }

// A test binary that needs the classes of its layers registered defines this (Layers.cpp of its
// folder); the others register nothing.
__attribute__((weak)) void RegisterLayers() {}

}  // namespace mt::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    mt::test::TempDir home;
    mt::test::gHome = &home;
    ::setenv("HOME", home.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.Path() + "/.config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home.Path() + "/.local/state").c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    mt::TLog::Initialize();
    mt::LoadAppConfig();
    mt::test::RegisterLayers();
    const int rc = RUN_ALL_TESTS();
    mt::TLog::Finalize();
    mt::test::gHome = nullptr;
    return rc;
}
