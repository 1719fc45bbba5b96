// Unpacking a package beside the installed tree and swapping it in.

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "updater/updater_paths.hpp"
#include "updater/updater_swap.hpp"
#include "updater/updater_test_tree.hpp"
#include "updater/updater_unpack.hpp"

namespace norvale::updater {
namespace {

namespace fs = std::filesystem;

// One archive member for `write_archive`. `content` is the data for files and the target for both
// link kinds.
struct Entry {
    std::string name;
    EntryKind kind = EntryKind::file;
    std::string content;         // the link target for links
    la_int64_t sparse_size = 0;  // a file of this size that is all hole but its content
};

// Writes a gzip-compressed pax archive. Data is written only for plain files; a hard link is a
// regular-file header that names its target and carries no data.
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
                // The sparse map covers just `content` at offset 0, so the declared `sparse_size`
                // is hole apart from those few bytes.
                if (e.sparse_size > 0) {
                    archive_entry_set_size(entry, e.sparse_size);
                    archive_entry_sparse_add_entry(entry, 0, static_cast<la_int64_t>(e.content.size()));
                } else {
                    archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
                }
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

// Unpacking goes into a staging sibling and must not touch the installed tree, as the check for
// "version A" shows. After the swap the staging folder is gone, and the marker is present in the
// swapped-in tree.
TEST_F(UpdaterInstall, UnpacksBesideAndSwapsInOneRename) {
    const fs::path package = root_ / "package.tar.gz";
    write_archive(package, {{"./", EntryKind::directory, ""},
                            {"./norvale_desktop", EntryKind::file, "version B"},
                            {"./share", EntryKind::directory, ""},
                            {"./share/readme.txt", EntryKind::file, "hello"},
                            {"./share/current", EntryKind::symlink, "readme.txt"},
                            {"./share/again", EntryKind::hardlink, "share/readme.txt"}});
    const fs::path staging = sibling_path(installed_, "new");
    ASSERT_TRUE(unpack_package(package, staging).ok());
    EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version A");

    const auto swapped = swap_in(staging, installed_, "norvale_desktop");
    ASSERT_TRUE(swapped.ok()) << swapped.error();
    EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version B");
    EXPECT_EQ(read_file(installed_ / "share/current"), "hello");
    EXPECT_EQ(read_file(installed_ / "share/again"), "hello");
    EXPECT_TRUE(fs::exists(installed_ / install_marker));
    EXPECT_EQ(siblings(), (std::vector<std::string>{"norvale-desktop", "package.tar.gz"}));
}

TEST_F(UpdaterInstall, RefusesHostileOrBrokenArchivesAndLeavesTheTreeWhole) {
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
        // Each link stays inside on its own; the second, through the first, points at the parent.
        {"link-chain",
         {{"norvale_desktop", EntryKind::file, "B"},
          {"a", EntryKind::symlink, "."},
          {"e", EntryKind::symlink, "a/.."}}},
        // 2 GiB as declared, a few bytes in the archive.
        {"sparse", {{"norvale_desktop", EntryKind::file, "B"}, {"big", EntryKind::file, "x", la_int64_t{2} << 30}}},
    };
    // Each archive is removed before the checks, so `siblings` should list the installed tree
    // alone. The staging folder from a failed unpack must not remain.
    for (const auto& [name, entries] : cases) {
        const fs::path package = root_ / (name + ".tar.gz");
        write_archive(package, entries);
        const auto unpacked = unpack_package(package, sibling_path(installed_, "new"));
        fs::remove(package);
        EXPECT_FALSE(unpacked.ok()) << name;
        if (!unpacked.ok()) {
            EXPECT_TRUE(unpacked.error().starts_with("unpack failed: ")) << unpacked.error();
        }
        EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version A") << name;
        EXPECT_EQ(siblings(), std::vector<std::string>{"norvale-desktop"}) << name;
    }
    // Confirms that the absolute-path case wrote nothing outside the test root.
    EXPECT_FALSE(fs::exists("/tmp/norvale-escaped"));

    // A gzip stream cut short: libarchive has no error text for it.
    const fs::path cut = root_ / "cut.tar.gz";
    // These 13 bytes make the gzip stream that is cut short, as the comment above says.
    std::ofstream(cut, std::ios::binary) << std::string("\x1f\x8b\x08\x00\x00\x00\x00\xb3\x00\x00\xb3\x00\x00", 13);
    const auto cut_short = unpack_package(cut, sibling_path(installed_, "new"));
    ASSERT_FALSE(cut_short.ok());
    EXPECT_TRUE(cut_short.error().starts_with("unpack failed: ")) << cut_short.error();
    fs::remove(cut);
    EXPECT_EQ(siblings(), std::vector<std::string>{"norvale-desktop"});

    // Truncated: half of a good archive.
    const fs::path good = root_ / "good.tar.gz";
    // 200000 bytes of 'B', from which the archive is rebuilt with only its first half.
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
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit and the ignored SIGXFSZ apply only in the child. With SIGXFSZ ignored, writing
    // past the limit fails with EFBIG instead of killing the process.
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{std::size_t{1} << 20, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto unpacked = unpack_package(package, staging);
        const bool clean = !unpacked.ok() && unpacked.error().find("File too large") != std::string::npos &&
                           unpacked.error().starts_with("unpack failed: norvale_desktop") && !fs::exists(staging);
        ::_exit(clean ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the child died by a signal, for example SIGXFSZ, the signal is reported instead of an
    // exit code.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unpacking did not fail cleanly";
    fs::remove(package);
    EXPECT_EQ(siblings(), std::vector<std::string>{"norvale-desktop"});
    EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version A");
}

// The "new" folder and "download" file named after `installed_` are removed. The file named after
// another app and the unrelated file are kept.
TEST_F(UpdaterInstall, LeftoversOfACutOffUpdateAreRemoved) {
    fs::create_directories(sibling_path(installed_, "new") / "lib");
    std::ofstream(sibling_path(installed_, "download")) << "half a package";
    std::ofstream(root_ / ".other-app.new-1") << "not ours";
    std::ofstream(root_ / "notes.txt") << "not ours";
    remove_leftovers(installed_);
    EXPECT_EQ(siblings(), (std::vector<std::string>{".other-app.new-1", "norvale-desktop", "notes.txt"}));
    EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version A");
}

TEST_F(UpdaterInstall, TheUnpackedTotalIsCapped) {
    const fs::path package = root_ / "package.tar.gz";
    write_archive(package, {{"norvale_desktop", EntryKind::file, std::string(600, 'B')},
                            {"share/a", EntryKind::file, std::string(400, 'a')},
                            {"share/b", EntryKind::file, std::string(100, 'b')}});
    // With a 1000-byte cap, 600 + 400 reaches exactly 1000 and is still allowed; adding `share/b`
    // makes 1100, which fails at that entry. A cap of 1100 then passes.
    const auto over = unpack_package(package, sibling_path(installed_, "new"), 1000);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), "unpack failed: share/b: the files add up to more than the 1 MiB an update may unpack to");
    // The failed unpack leaves no staging folder; only the package remains beside the tree.
    EXPECT_EQ(siblings(), (std::vector<std::string>{"norvale-desktop", "package.tar.gz"}));
    EXPECT_TRUE(unpack_package(package, sibling_path(installed_, "new"), 1100).ok());
}

TEST_F(UpdaterInstall, RefusesAPackageWithoutTheExecutable) {
    const fs::path package = root_ / "package.tar.gz";
    write_archive(package, {{"readme.txt", EntryKind::file, "no program here"}});
    const fs::path staging = sibling_path(installed_, "new");
    // Unpacking does not check for the executable. `swap_in` does, and it refuses before the
    // installed tree changes.
    ASSERT_TRUE(unpack_package(package, staging).ok());
    const auto swapped = swap_in(staging, installed_, "norvale_desktop");
    ASSERT_FALSE(swapped.ok());
    EXPECT_EQ(swapped.error(), "install failed: the package holds no executable norvale_desktop");
    EXPECT_EQ(read_file(installed_ / "norvale_desktop"), "version A");
}

TEST_F(UpdaterInstall, OnlyAnInstalledWritableBuildIsReplaced) {
    EXPECT_TRUE(installable_folder(installed_ / "norvale_desktop").ok());
    // Without the marker file, the same folder is no longer taken for an installed build.
    fs::remove(installed_ / install_marker);
    const auto bare = installable_folder(installed_ / "norvale_desktop");
    ASSERT_FALSE(bare.ok());
    EXPECT_EQ(bare.error(), "cannot install updates: " + installed_.string() + " is not an installed build");
}

}  // namespace
}  // namespace norvale::updater
