#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "base/UAppConfig.h"
#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/UPlatform.h"
#include "support/TestEnv.h"

using namespace mt;
namespace fs = std::filesystem;

namespace {
// Sets an environment variable for the scope of a test.
struct EnvVar {
    EnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};
}  // namespace

TEST(FoldersTest, AppDataDirIsCreatedUnderTheConfigFolder) {
    // One settings folder, whatever the case of the name; logs in the state folder.
    const std::string dir = GetAppDataDir("Marrowtab");
    EXPECT_EQ(dir, test::TestHome() + "/.config/marrowtab/");
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(GetAppDataDir("marrowtab"), dir);
    EXPECT_EQ(GetAppDataPath("Marrowtab"), dir);
    EXPECT_EQ(GetExceptionLogFile("marrowtab"), test::TestHome() + "/.local/state/marrowtab/exception.log");
    EXPECT_EQ(GetExceptionLogFile("Marrowtab"), GetExceptionLogFile("marrowtab"));
    EXPECT_TRUE(fs::is_directory(test::TestHome() + "/.local/state/marrowtab"));
}

TEST(FoldersTest, AppDataDirThatCannotBeMadeRaises) {
    test::TempDir dir;
    test::WriteText(dir.File("plainfile"), "x");
    EnvVar config("XDG_CONFIG_HOME", dir.File("plainfile"));
    try {
        GetAppDataDir("Marrowtab");
        FAIL() << "expected an error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create \"" + dir.File("plainfile") + "/marrowtab\"");
    }
}

TEST(FoldersTest, DocumentsFolderFollowsXdgUserDirs) {
    EXPECT_EQ(GetMyDocumentsDir(), test::TestHome() + "/Documents");
    fs::create_directories(test::TestHome() + "/.config");
    test::WriteText(test::TestHome() + "/.config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(GetMyDocumentsDir(), test::TestHome() + "/Dokumente");
    fs::remove(test::TestHome() + "/.config/user-dirs.dirs");
    EnvVar noHome("HOME", "");
    ::unsetenv("HOME");
    EXPECT_EQ(GetMyDocumentsDir(), "");
}

TEST(FoldersTest, FileVersionTexts) {
    const std::string self = GetExecutablePath();
    const std::string v = ProgramVersion();
    EXPECT_EQ(GetFileVersionString(self), v);
    EXPECT_EQ(GetFileVersionText(self).rfind("v", 0), 0u);
    EXPECT_NE(GetFileVersionText(self).find(" build "), std::string::npos);
    EXPECT_EQ(GetFileVersionText("/no/such/file"), "GetFileVersionInfo failed: (2) No such file or directory");
    EXPECT_EQ(GetFileVersionString("/bin/sh"), "x.x.x.x");
    EXPECT_EQ(GetFileMajorVersion("/bin/sh"), "x");
    EXPECT_EQ(GetFileMajorMinorVersion("/bin/sh"), "x.x");
    EXPECT_EQ(GetFileMajorMinorVersion(self), v.substr(0, v.find('.', v.find('.') + 1)));
}

TEST(PlatformTest, RunHiddenCommandCollectsBothStreamsInTheFolder) {
    test::TempDir dir;
    const std::string out = RunHiddenCommand("pwd; echo to-err 1>&2; printf 'x%.0s' $(seq 1 600)", dir.Path());
    EXPECT_EQ(out.substr(0, dir.Path().size()), fs::canonical(dir.Path()).string());
    EXPECT_NE(out.find("to-err"), std::string::npos);
    EXPECT_NE(out.find(std::string(600, 'x')), std::string::npos);
}

TEST(PlatformTest, IsPortListening) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    EXPECT_FALSE(IsPortListening(port)) << "bound but not listening";
    ASSERT_EQ(::listen(fd, 1), 0);
    EXPECT_TRUE(IsPortListening(port));
    ::close(fd);
    EXPECT_FALSE(IsPortListening(port));
}

TEST(PlatformTest, WriteFileAtomicLeavesTargetUntouchedOnFailure) {
    test::TempDir dir;
    WriteFileAtomic(dir.File("f.txt"), "one", false);
    EXPECT_EQ(test::ReadText(dir.File("f.txt")), "one");
    WriteFileAtomic(dir.File("f.txt"), "two", false);
    EXPECT_EQ(test::ReadText(dir.File("f.txt")), "two");
    EXPECT_THROW(WriteFileAtomic(dir.File("missing/f.txt"), "x", false), EInOutError);
    for (const auto& e : fs::directory_iterator(dir.Path())) EXPECT_EQ(e.path().filename(), "f.txt");
}

TEST(PlatformTest, SafeSaveKeepsModesAndLeavesNothingBehind) {
    test::TempDir dir;
    struct stat st {};
    const auto mode = [&](const std::string& f) { return ::stat(f.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u; };
    const mode_t mask = ::umask(022);
    WriteFileAtomic(dir.File("private.ini"), "a", true);
    WriteFileAtomic(dir.File("shared.txt"), "a", false);
    test::WriteText(dir.File("kept.txt"), "old");
    ::chmod(dir.File("kept.txt").c_str(), 0640);
    WriteFileAtomic(dir.File("kept.txt"), "new", true);
    ::umask(mask);
    EXPECT_EQ(mode(dir.File("private.ini")), 0600u);
    EXPECT_EQ(mode(dir.File("shared.txt")), 0644u);
    EXPECT_EQ(mode(dir.File("kept.txt")), 0640u) << "an existing file keeps its permissions";
    EXPECT_EQ(test::ReadText(dir.File("kept.txt")), "new");

    // Abandoned without a commit: the target and the folder are as before.
    {
        TSafeSave save(dir.File("kept.txt"));
        test::WriteText(save.TempPath(), "half");
        EXPECT_EQ(fs::path(save.TempPath()).parent_path(), fs::path(dir.Path()));
    }
    EXPECT_EQ(test::ReadText(dir.File("kept.txt")), "new");
    // A temporary file of a process that is gone is removed by the next save of that target.
    const std::string stale = dir.File(".kept.txt.999999999-1.tmp");
    test::WriteText(stale, "stale");
    WriteFileAtomic(dir.File("kept.txt"), "newer", false);
    EXPECT_FALSE(fs::exists(stale));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept.txt", "private.ini", "shared.txt"}));
}

TEST(ConfigTest, ConfigIniValues) {
    test::TempDir dir;
    struct Case {
        const char* text;
        int readBuffer;
        int fetchSize;
    };
    const Case cases[] = {
        {"[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=200\n", 200, 200},
        {"[DBRead]\nReadBuffer=0\n[Unload]\nReadBuffer=200\n", 0, 50},
        {"[DBRead]\nReadBuffer=300\n", 300, 300},
        {"[Unload]\nReadBuffer=70000\n", 70000, 50},
        {"[DBImport]\nDefaultFieldType=TEXT\n", 50, 50},
    };
    for (const auto& c : cases) {
        test::WriteText(dir.File("config.ini"), c.text);
        const TAppConfig config = ReadConfigIni(dir.File("config.ini"));
        EXPECT_EQ(config.readBuffer, c.readBuffer) << c.text;
        EXPECT_EQ(EffectiveFetchSize(config.readBuffer), c.fetchSize) << c.text;
    }
    EXPECT_EQ(ReadConfigIni(dir.File("config.ini")).defaultFieldType, "TEXT");
    EXPECT_EQ(ReadConfigIni(dir.File("config.ini")).passPhrase, "70928");
    const TAppConfig none = ReadConfigIni(dir.File("absent.ini"));
    EXPECT_EQ(EffectiveFetchSize(none.readBuffer), 50);
    EXPECT_EQ(none.defaultFieldType, "");
    test::WriteText(dir.File("config.ini"), "[Security]\nPassPhrase=other\n");
    EXPECT_EQ(ReadConfigIni(dir.File("config.ini")).passPhrase, "other");
}

TEST(FoldersTest, TheOldFoldersAreMovedOverOnce) {
    test::TempDir dir;
    EnvVar config("XDG_CONFIG_HOME", dir.File("config"));
    EnvVar state("XDG_STATE_HOME", dir.File("state"));
    struct Old {
        std::string from, text, to;
    };
    const Old old[] = {
        {"config/Nimbrel/registry.ini", "[Software\\Nimbrel\\Marrowtab]\n", "config/marrowtab/registry.ini"},
        {"config/Nimbrel/registry.ini.lock", "", ""},
        {"config/Marrowtab/config.ini", "[DBRead]\nReadBuffer=7\n", "config/marrowtab/config.ini"},
        {"config/Marrowtab/recent.uld", "[Unload]\n", "config/marrowtab/recent.uld"},
        {"config/Marrowtab/20261201.log", "a log\n", "state/marrowtab/20261201.log"},
        {"config/marrowtab/exception.log", "an error\n", "state/marrowtab/exception.log"},
    };
    for (const auto& o : old) {
        fs::create_directories(fs::path(dir.File(o.from)).parent_path());
        test::WriteText(dir.File(o.from), o.text);
    }
    fs::permissions(dir.File("config/Nimbrel/registry.ini"), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    MoveOldSettingsFolders();
    for (const auto& o : old) {
        EXPECT_FALSE(fs::exists(dir.File(o.from))) << o.from;
        if (!o.to.empty()) {
            EXPECT_EQ(test::ReadText(dir.File(o.to)), o.text) << o.to;
        }
    }
    EXPECT_FALSE(fs::exists(dir.File("config/Nimbrel")));
    EXPECT_FALSE(fs::exists(dir.File("config/Marrowtab")));
    EXPECT_EQ(fs::status(dir.File("config/marrowtab/registry.ini")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "the store stays private";
    EXPECT_EQ(ReadConfigIni(GetAppDataPath(kProductName) + "config.ini").readBuffer, 7);

    // Once: a file already in its new place is not replaced by an old one found later.
    fs::create_directories(dir.File("config/Marrowtab"));
    test::WriteText(dir.File("config/Marrowtab/config.ini"), "[DBRead]\nReadBuffer=9\n");
    MoveOldSettingsFolders();
    EXPECT_EQ(test::ReadText(dir.File("config/marrowtab/config.ini")), "[DBRead]\nReadBuffer=7\n");
    EXPECT_TRUE(fs::exists(dir.File("config/Marrowtab/config.ini")));
}
