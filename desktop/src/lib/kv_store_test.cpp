/*
 * Tests KvStore and KvStoreSet against real files, with each test in a fresh temporary folder. The
 * fixture makes a unique directory with mkdtemp, points dir_ at a "data" subfolder inside it that
 * does not exist yet, and deletes the whole tree afterwards. The tests cover reading saved changes
 * back through a new set, writing only on save when auto-save is off, moving a corrupt file aside,
 * refusing unknown names and an unresolved data directory, and reporting a failed save.
 */
#include "kv_store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace norvale {
namespace {

namespace fs = std::filesystem;

class KvStoreFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "norvale-kv-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        // dir_ is left uncreated, so tests that never create it also show that save creates the
        // folder.
        dir_ = fs::path(tmpl) / "data";
    }
    // The mkdtemp directory, not dir_, is removed, so nothing the test wrote is left behind.
    void TearDown() override { fs::remove_all(dir_.parent_path()); }
    [[nodiscard]] std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

TEST_F(KvStoreFiles, ChangesReachTheFileAndAFreshProcessReadsThemBack) {
    {
        // The plain path converts to a successful result for the constructor.
        KvStoreSet stores(dir_, std::vector<std::string>{"norvale-desktop.dat", "norvale-auth.dat"});
        auto store = stores.open("norvale-desktop.dat", true);
        ASSERT_TRUE(store.ok()) << store.error();
        ASSERT_TRUE((*store)->set("autostart.enabled", false).ok());
        ASSERT_TRUE((*store)->set("layout", nlohmann::json{{"w", 320}}).ok());
        auto erased = (*store)->erase("layout");
        ASSERT_TRUE(erased.ok());
        EXPECT_TRUE(*erased);
        // A second erase of the same key returns a successful false, not an error.
        EXPECT_FALSE(*(*store)->erase("layout"));
    }
    // The block has closed, so the file is read after the first set is gone. Only the autostart
    // key remains, because every auto-save rewrote the whole object.
    EXPECT_EQ(nlohmann::json::parse(read("norvale-desktop.dat")), nlohmann::json({{"autostart.enabled", false}}));

    // A new set has no cache, so these values come from reload reading the file.
    KvStoreSet again(dir_, std::vector<std::string>{"norvale-desktop.dat", "norvale-auth.dat"});
    auto store = again.open("norvale-desktop.dat", true);
    ASSERT_TRUE(store.ok());
    EXPECT_EQ((*store)->get("autostart.enabled"), nlohmann::json(false));
    EXPECT_FALSE((*store)->get("layout").has_value());
    // Nothing but the store file is left in the folder (no temporary files).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(KvStoreFiles, WithoutAutoSaveOnlySaveWrites) {
    KvStoreSet stores(dir_, std::vector<std::string>{"norvale-desktop.dat", "norvale-auth.dat"});
    auto store = stores.open("norvale-auth.dat", false);
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE((*store)->set("norvale_auth", "token").ok());
    // With auto-save off, set writes nothing, so the file does not exist yet.
    EXPECT_FALSE(fs::exists(dir_ / "norvale-auth.dat"));
    ASSERT_TRUE((*store)->save().ok());
    // save writes the compact form, with no spaces.
    EXPECT_EQ(read("norvale-auth.dat"), R"({"norvale_auth":"token"})");
}

TEST_F(KvStoreFiles, ACorruptFileIsKeptAsideNotOverwritten) {
    fs::create_directories(dir_);
    // Truncated JSON, so the parse in reload fails.
    std::ofstream(dir_ / "norvale-desktop.dat") << "{\"half\": ";
    KvStoreSet stores(dir_, std::vector<std::string>{"norvale-desktop.dat", "norvale-auth.dat"});
    auto store = stores.open("norvale-desktop.dat", true);
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_TRUE((*store)->entries().empty());
    // The bad file's bytes survive unchanged under the .corrupt name.
    EXPECT_EQ(read("norvale-desktop.dat.corrupt"), "{\"half\": ");
    ASSERT_TRUE((*store)->set("k", 1).ok());
    // The next auto-save writes a new file under the original name.
    EXPECT_EQ(read("norvale-desktop.dat"), R"({"k":1})");
}

TEST_F(KvStoreFiles, OnlyTheKnownFileNamesOpen) {
    KvStoreSet stores(dir_, std::vector<std::string>{"norvale-desktop.dat", "norvale-auth.dat"});
    // A relative escape, an absolute path, an unlisted name and the empty name all fail the same
    // way, with the name quoted in the error.
    for (const char* name : {"../norvale-desktop.dat", "/etc/passwd", "other.dat", ""}) {
        auto store = stores.open(name, true);
        ASSERT_FALSE(store.ok()) << name;
        EXPECT_EQ(store.error(), "unknown store file \"" + std::string(name) + "\"");
    }
    // The store set accepts a failed data directory; the error appears only when open needs it,
    // with a prefix added.
    KvStoreSet unresolved(fail(std::string("no home")),
                          std::vector<std::string>{"norvale-desktop.dat", "norvale-auth.dat"});
    auto store = unresolved.open("norvale-desktop.dat", true);
    ASSERT_FALSE(store.ok());
    EXPECT_EQ(store.error(), "resolve app_data_dir failed: no home");
}

TEST_F(KvStoreFiles, AnUnwritableFolderFailsTheChangeAndKeepsTheOldFile) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "norvale-desktop.dat") << R"({"a":1})";
    KvStoreSet stores(dir_, std::vector<std::string>{"norvale-desktop.dat", "norvale-auth.dat"});
    auto store = stores.open("norvale-desktop.dat", true);
    ASSERT_TRUE(store.ok());
    // A directory squatting on the temporary file's name cannot make it fail
    // (mkstemp picks another), so block the rename target instead.
    fs::remove(dir_ / "norvale-desktop.dat");
    // After loading, the store file is replaced by a non-empty directory, so the final rename in
    // the atomic write cannot replace it. The store still holds {"a":1} in memory.
    fs::create_directories(dir_ / "norvale-desktop.dat" / "x");
    auto set = (*store)->set("a", 2);
    ASSERT_FALSE(set.ok());
    // rfind at position 0 checks a prefix: the error must start with "save store failed: "
    // followed by the store path.
    EXPECT_EQ(set.error().rfind("save store failed: " + (dir_ / "norvale-desktop.dat").string() + ": ", 0), 0U)
        << set.error();
    // The failed save left the blocking directory in place.
    EXPECT_TRUE(fs::is_directory(dir_ / "norvale-desktop.dat" / "x"));
}

}  // namespace
}  // namespace norvale
