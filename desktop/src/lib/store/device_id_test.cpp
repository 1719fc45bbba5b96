/*
 * Tests the device-id file and the UTF-8 helpers. The DeviceIdFile fixture makes a private
 * directory with mkdtemp and points the config directory two levels below it, so the first call
 * must create it. It restores owner permissions before removing everything. The tests cover first
 * creation, existing text that is returned trimmed but left untouched, blank or invalid files that
 * are replaced, concurrent first calls that agree on one id, and the three failure messages.
 */
#include "store/device_id.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace norvale {
namespace {

namespace fs = std::filesystem;

class DeviceIdFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "norvale-device-id-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place and returns null on failure.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        dir_ = root_ / "config" / "com.norvale.desktop";
    }
    void TearDown() override {
        std::error_code ec;
        // Permissions come back first, since a read-only directory left by a failed test would
        // stop remove_all.
        fs::permissions(root_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    [[nodiscard]] fs::path file() const { return dir_ / "device-id.txt"; }
    void write(const std::string& content) const {
        fs::create_directories(dir_);
        std::ofstream(file(), std::ios::binary) << content;
    }
    [[nodiscard]] std::string content() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    result<std::string> call() const { return read_or_create_device_id(dir_); }

    fs::path root_;
    fs::path dir_;
};

bool is_canonical_v4(const std::string& id) {
    // Requires version digit 4, variant digit 8, 9, a or b, and lower-case hex only.
    static const std::regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(id, shape);
}

TEST_F(DeviceIdFile, FirstCallCreatesTheDirectoryAndAnIdAloneInTheFile) {
    auto id = call();
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_TRUE(is_canonical_v4(*id)) << *id;
    EXPECT_EQ(content(), *id);
    auto again = call();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *id);
}

TEST_F(DeviceIdFile, ExistingTextIsAnsweredTrimmedAndLeftUnchanged) {
    for (const std::string& text :
         std::vector<std::string>{"0a1b2c3d-0000-4000-8000-000000000001\n", "  HAND-WRITTEN-ID \r\n",
                                  "\xe3\x80\x80"
                                  "abc"
                                  "\xc2\xa0"}) {
        write(text);
        auto id = call();
        ASSERT_TRUE(id.ok()) << id.error();
        // The expected value comes from trim_unicode_space itself, so this checks that the read
        // path trims and does not rewrite the file.
        EXPECT_EQ(*id, std::string(trim_unicode_space(text)));
        EXPECT_EQ(content(), text) << "the file must stay as written";
    }
    // Upper-case text is kept as it is: an existing id is never normalised or checked for shape.
    write("2F1E0C7A-9B1D-4C3E-8F00-ABCDEFABCDEF");
    EXPECT_EQ(*call(), "2F1E0C7A-9B1D-4C3E-8F00-ABCDEFABCDEF");
}

TEST_F(DeviceIdFile, BlankOrNonUtf8FileIsReplacedByANewId) {
    // Empty, whitespace-only and invalid UTF-8 contents must each be replaced by a fresh canonical
    // id.
    for (const std::string& text : std::vector<std::string>{"", "   \n\t\r\n",
                                                            "\xff\xfe"
                                                            "id"}) {
        write(text);
        auto id = call();
        ASSERT_TRUE(id.ok()) << id.error();
        EXPECT_TRUE(is_canonical_v4(*id)) << *id;
        EXPECT_EQ(content(), *id);
    }
}

TEST_F(DeviceIdFile, DeletingTheFileGivesADifferentId) {
    auto first = call();
    ASSERT_TRUE(first.ok());
    fs::remove(file());
    auto second = call();
    ASSERT_TRUE(second.ok());
    // A fresh random id is expected to differ, because the id lives only in the file and is not
    // cached in memory.
    EXPECT_NE(*first, *second);
    EXPECT_EQ(content(), *second);
}

TEST_F(DeviceIdFile, ConcurrentFirstCallsAllAnswerTheIdInTheFile) {
    std::vector<std::string> ids(8);
    std::vector<std::thread> threads;
    threads.reserve(ids.size());
    for (auto& slot : ids) {
        // Each thread writes only its own slot, so no locking is needed; failures become text so
        // the set comparison shows them.
        threads.emplace_back([&slot, this] {
            auto id = call();
            slot = id.ok() ? *id : "error: " + id.error();
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // One distinct value among eight answers means the later calls read the file that the first
    // call wrote.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1U) << ids[0];
    EXPECT_EQ(content(), ids[0]);
}

TEST_F(DeviceIdFile, FailuresNameTheStepAndTheCause) {
    auto unresolved = read_or_create_device_id(fail(std::string("no home")));
    ASSERT_FALSE(unresolved.ok());
    EXPECT_EQ(unresolved.error(), "resolve app_config_dir failed: no home");

    // A plain file where the directory should be.
    fs::create_directories(dir_.parent_path());
    // A regular file at the directory's path makes create_directories fail.
    std::ofstream(dir_) << "x";
    auto blocked = call();
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().rfind("create app_config_dir failed: " + dir_.string() + ": ", 0), 0U) << blocked.error();
    fs::remove(dir_);

    if (::geteuid() != 0) {  // root writes anywhere; the directory case below still covers the write path
        fs::create_directories(dir_);
        // With read and execute only, no file can be created in the directory, so the write step
        // fails.
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        auto readonly = call();
        ASSERT_FALSE(readonly.ok());
        EXPECT_NE(readonly.error().find("write device-id failed: "), std::string::npos) << readonly.error();
        fs::permissions(dir_, fs::perms::owner_all);
    }
    // A directory in the file's place cannot be replaced by the new id.
    fs::create_directories(file());
    auto unwritable = call();
    ASSERT_FALSE(unwritable.ok());
    EXPECT_EQ(unwritable.error().rfind("write device-id failed: " + file().string() + ": ", 0), 0U)
        << unwritable.error();
    // ...and the failed attempt leaves no temporary file behind.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename(), "device-id.txt");
    }
}

TEST(Utf8, RejectsMalformedSequences) {
    EXPECT_TRUE(is_valid_utf8("plain \xe6\xba\xaf\xe8\xa1\xa1 \xf0\x9f\x99\x82"));
    for (const std::string& bad :
         std::vector<std::string>{"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe6\xba", "\x80", "\xff"}) {
        EXPECT_FALSE(is_valid_utf8(bad));
    }
}

}  // namespace
}  // namespace norvale
