/*
 * Drives the install steps against real temporary folders. Each test starts from a fixture with an
 * installed folder holding a "version A" executable and the marker. write_archive builds
 * gzip-compressed pax tar packages entry by entry, then unpack_package, swap_in,
 * installable_folder and check_update_url are exercised. After each failure, siblings() shows
 * whether anything was left beside the installed folder, and the executable is read back to show
 * the old tree is untouched.
 */
#include "updater_install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace norvale::updater {
namespace {

namespace fs = std::filesystem;

// content is a file's data, or the target path for both kinds of link; directories and the FIFO
// ignore it.
struct Entry {
    std::string name;
    EntryKind kind = EntryKind::file;
    std::string content;  // the link target for links
};

// Hard links are written with the regular-file type plus a link target, and only files get a size
// and data. A failed ASSERT here only returns from this helper; the test then fails on its later
// checks.
void write_archive(const fs::path& file, const std::vector<Entry>& entries) {
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, file.c_str()), ARCHIVE_OK);
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        switch (e.kind) {
            case EntryKind::directory:
                archive_entry_set_filetype(entry, AE_IFDIR);
                archive_entry_set_perm(entry, 0755);
                break;
            case EntryKind::symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, e.content.c_str());
                break;
            case EntryKind::hardlink:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_hardlink(entry, e.content.c_str());
                break;
            case EntryKind::other:
                archive_entry_set_filetype(entry, AE_IFIFO);
                break;
            case EntryKind::file:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_perm(entry, 0755);
                archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
                break;
        }
        ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name;
        if (e.kind == EntryKind::file) {
            archive_write_data(a, e.content.data(), e.content.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// A missing file reads as an empty string, which lets checks compare against text without testing
// for existence.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class UpdaterInstall : public ::testing::Test {
protected:
    // mkdtemp gives each test its own root. The executable gets owner rwx so that swap_in's
    // executable check and the fixture's "installed build" both hold.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "norvale-upd-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        installed_ = root_ / "norvale-desktop";
        fs::create_directories(installed_);
        std::ofstream(installed_ / "norvale_desktop") << "version A";
        fs::permissions(installed_ / "norvale_desktop", fs::perms::owner_all);
        std::ofstream(installed_ / install_marker) << "";
    }
    void TearDown() override { fs::remove_all(root_); }

    // Everything next to the installed folder: a failed update leaves nothing behind.
    [[nodiscard]] std::vector<std::string> siblings() const {
        // Sorted so that lists compare regardless of directory order.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_;
    fs::path installed_;
};

TEST_F(UpdaterInstall, UnpacksBesideAndSwapsInOneRename) {
    const fs::path package = root_ / "package.tar.gz";
    // Covers a "./" root entry, a nested directory, a relative symlink, and a hard link naming its
    // target by archive path.
    write_archive(package, {{"./", EntryKind::directory, ""},
                            {"./norvale_desktop", EntryKind::file, "version B"},
                            {"./share", EntryKind::directory, ""},
                            {"./share/readme.txt", EntryKind::file, "hello"},
                            {"./share/current", EntryKind::symlink, "readme.txt"},
                            {"./share/again", EntryKind::hardlink, "share/readme.txt"}});
    const fs::path staging = sibling_path(installed_, "new");
    ASSERT_TRUE(unpack_package(package, staging).ok());
    // Unpacking alone must not touch the installed tree.
    EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version A");

    const auto swapped = swap_in(staging, installed_, "norvale_desktop");
    ASSERT_TRUE(swapped.ok()) << swapped.error();
    EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version B");
    EXPECT_EQ(read_file(installed_ / "share/current"), "hello");
    EXPECT_EQ(read_file(installed_ / "share/again"), "hello");
    EXPECT_TRUE(fs::exists(installed_ / install_marker));
    // Only the package remains beside the installed folder, which shows the old tree in staging
    // was removed after the exchange.
    EXPECT_EQ(siblings(), (std::vector<std::string>{"norvale-desktop", "package.tar.gz"}));
}

TEST_F(UpdaterInstall, RefusesHostileOrBrokenArchivesAndLeavesTheTreeWhole) {
    // Each case starts with a valid executable, so the refusal comes from the second entry and not
    // from an empty package.
    const std::vector<std::pair<std::string, std::vector<Entry>>> cases = {
        {"dot-dot", {{"norvale_desktop", EntryKind::file, "B"}, {"../escaped", EntryKind::file, "x"}}},
        {"absolute", {{"norvale_desktop", EntryKind::file, "B"}, {"/tmp/norvale-escaped", EntryKind::file, "x"}}},
        {"link-out", {{"norvale_desktop", EntryKind::file, "B"}, {"up", EntryKind::symlink, "../.."}}},
        // A link inside the tree, then a file written through it.
        {"through-link",
         {{"norvale_desktop", EntryKind::file, "B"},
          {"dir", EntryKind::symlink, "."},
          {"dir/x", EntryKind::file, "x"}}},
        {"fifo", {{"norvale_desktop", EntryKind::file, "B"}, {"pipe", EntryKind::other, ""}}},
    };
    for (const auto& [name, entries] : cases) {
        const fs::path package = root_ / (name + ".tar.gz");
        write_archive(package, entries);
        const auto unpacked = unpack_package(package, sibling_path(installed_, "new"));
        fs::remove(package);
        EXPECT_FALSE(unpacked.ok()) << name;
        if (!unpacked.ok()) {
            EXPECT_TRUE(unpacked.error().starts_with("unpack failed: ")) << unpacked.error();
        }
        // After each case, the old executable is intact and no staging folder is left.
        EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version A") << name;
        EXPECT_EQ(siblings(), std::vector<std::string>{"norvale-desktop"}) << name;
    }
    // The absolute-path case must not have written outside the root either.
    EXPECT_FALSE(fs::exists("/tmp/norvale-escaped"));

    // Truncated: half of a good archive.
    const fs::path good = root_ / "good.tar.gz";
    // Half of a good archive cuts the gzip stream short, the case archive_text covers when
    // libarchive gives no message.
    write_archive(good, {{"norvale_desktop", EntryKind::file, std::string(200000, 'B')}});
    const std::string bytes = read_file(good);
    std::ofstream(good, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    const auto truncated = unpack_package(good, sibling_path(installed_, "new"));
    EXPECT_FALSE(truncated.ok());
    fs::remove(good);
    EXPECT_EQ(siblings(), std::vector<std::string>{"norvale-desktop"});
}

// A disk that fills while unpacking, as the process meets it: a write fails
// with EFBIG past the file size limit (set in a child, so the limit and the
// ignored SIGXFSZ stay there). The tree and its siblings are as before.
TEST_F(UpdaterInstall, ADiskThatFillsWhileUnpackingLeavesTheTreeWhole) {
    const fs::path package = root_ / "package.tar.gz";
    write_archive(package, {{"lib/small.txt", EntryKind::file, "fits"},
                            {"norvale_desktop", EntryKind::file, std::string(std::size_t{4} << 20, 'B')}});
    const fs::path staging = sibling_path(installed_, "new");
    // The limit is set in a forked child so it does not affect the test runner.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes the oversized write fail with EFBIG instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 1 MiB soft limit lets lib/small.txt through and stops the 4 MiB executable partway.
        const rlimit limit{std::size_t{1} << 20, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto unpacked = unpack_package(package, staging);
        // "File too large" can only come from archive_failure appending the errno text. The entry
        // name in the prefix shows the failure was caught at the right entry, and staging must
        // already be gone.
        const bool clean = !unpacked.ok() && unpacked.error().find("File too large") != std::string::npos &&
                           unpacked.error().starts_with("unpack failed: norvale_desktop") && !fs::exists(staging);
        ::_exit(clean ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Ending by a signal would mean SIGXFSZ was not ignored.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unpacking did not fail cleanly";
    fs::remove(package);
    EXPECT_EQ(siblings(), std::vector<std::string>{"norvale-desktop"});
    EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version A");
}

TEST_F(UpdaterInstall, RefusesAPackageWithoutTheExecutable) {
    const fs::path package = root_ / "package.tar.gz";
    write_archive(package, {{"readme.txt", EntryKind::file, "no program here"}});
    const fs::path staging = sibling_path(installed_, "new");
    // Unpacking has no rule about the executable; only swap_in enforces it.
    ASSERT_TRUE(unpack_package(package, staging).ok());
    const auto swapped = swap_in(staging, installed_, "norvale_desktop");
    ASSERT_FALSE(swapped.ok());
    EXPECT_EQ(swapped.error(), "install failed: the package holds no executable norvale_desktop");
    EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version A");
}

TEST_F(UpdaterInstall, OnlyAnInstalledWritableBuildIsReplaced) {
    // The fixture's folder is writable and carries the marker; removing the marker alone makes it
    // refused.
    EXPECT_TRUE(installable_folder(installed_ / "norvale_desktop").ok());
    fs::remove(installed_ / install_marker);
    const auto bare = installable_folder(installed_ / "norvale_desktop");
    ASSERT_FALSE(bare.ok());
    EXPECT_EQ(bare.error(), "cannot install updates: " + installed_.string() + " is not an installed build");
}

TEST(UpdaterUrls, HttpsOnlyExceptLoopbackInTestBuilds) {
    // https passes with or without the flag.
    EXPECT_TRUE(check_update_url("https://updates.example/app/desktop-latest.json", false).ok());
    EXPECT_FALSE(check_update_url("http://updates.example/app/desktop-latest.json", false).ok());
    // Loopback http needs the flag.
    EXPECT_FALSE(check_update_url("http://127.0.0.1:9000/app/desktop-latest.json", false).ok());
    EXPECT_TRUE(check_update_url("http://127.0.0.1:9000/app/desktop-latest.json", true).ok());
    // The flag does not open http to other hosts.
    EXPECT_FALSE(check_update_url("http://updates.example/app/desktop-latest.json", true).ok());
    // Other schemes and strings that are not URLs are refused even with the flag.
    EXPECT_FALSE(check_update_url("file:///etc/passwd", true).ok());
    EXPECT_FALSE(check_update_url("not a url", true).ok());
}

}  // namespace
}  // namespace norvale::updater
