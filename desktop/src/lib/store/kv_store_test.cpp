/*
 * Tests the key-value store set against a real temporary folder. Each test builds a KvStoreSet
 * over a list of allowed file names, opens one store, changes it, and then either checks the bytes
 * on disk or reopens the folder with a second set, as a fresh process would. The cases cover
 * auto-save against explicit save, corrupt and oversized files moved aside, names outside the list
 * refused, and failed writes surfacing as errors. They also cover cleanup of crashed-write
 * temporaries and the delayed write-behind that coalesces bursts and hands its failures to the
 * next save.
 */
#include "store/kv_store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace norvale {
namespace {

namespace fs = std::filesystem;

// Each test gets a unique mkdtemp folder, and dir_ is a "data" subfolder not yet created, so a
// test either lets the store create it or creates it first to plant files; TearDown removes the
// mkdtemp folder, the parent of dir_.
class KvStoreFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "norvale-kv-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = fs::path(tmpl) / "data";
    }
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
        // The inner scope ends this set before the file is read below, so the check sees the file
        // as the set left it when it ended.
        KvStoreSet stores(dir_, std::vector<std::string>{"norvale-desktop.dat", "norvale-auth.dat"});
        auto store = stores.open("norvale-desktop.dat", true);
        ASSERT_TRUE(store.ok()) << store.error();
        ASSERT_TRUE((*store)->set("autostart.enabled", false).ok());
        ASSERT_TRUE((*store)->set("layout", nlohmann::json{{"w", 320}}).ok());
        // erase answers whether the key was present: true the first time, false for the key
        // already gone, so the file ends holding only autostart.enabled.
        auto erased = (*store)->erase("layout");
        ASSERT_TRUE(erased.ok());
        EXPECT_TRUE(*erased);
        EXPECT_FALSE(*(*store)->erase("layout"));
    }
    EXPECT_EQ(nlohmann::json::parse(read("norvale-desktop.dat")), nlohmann::json({{"autostart.enabled", false}}));

    // A second set over the same folder can only learn the values from the file on disk.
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
    // With auto-save off, set changes only memory; the file first appears on save(), written as
    // compact JSON with no spaces.
    auto store = stores.open("norvale-auth.dat", false);
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE((*store)->set("norvale_auth", "token").ok());
    EXPECT_FALSE(fs::exists(dir_ / "norvale-auth.dat"));
    ASSERT_TRUE((*store)->save().ok());
    EXPECT_EQ(read("norvale-auth.dat"), R"({"norvale_auth":"token"})");
}

TEST_F(KvStoreFiles, ACorruptFileIsKeptAsideNotOverwritten) {
    fs::create_directories(dir_);
    // A truncated JSON object, so parsing fails when the store opens.
    std::ofstream(dir_ / "norvale-desktop.dat") << "{\"half\": ";
    KvStoreSet stores(dir_, std::vector<std::string>{"norvale-desktop.dat", "norvale-auth.dat"});
    auto store = stores.open("norvale-desktop.dat", true);
    ASSERT_TRUE(store.ok()) << store.error();
    // Opening still succeeds with an empty store, the bad bytes are kept unchanged under the
    // .corrupt name, and the first change writes a fresh file in its place.
    EXPECT_TRUE((*store)->entries().empty());
    EXPECT_EQ(read("norvale-desktop.dat.corrupt"), "{\"half\": ");
    ASSERT_TRUE((*store)->set("k", 1).ok());
    EXPECT_EQ(read("norvale-desktop.dat"), R"({"k":1})");
}

TEST_F(KvStoreFiles, OnlyTheKnownFileNamesOpen) {
    KvStoreSet stores(dir_, std::vector<std::string>{"norvale-desktop.dat", "norvale-auth.dat"});
    // Names are matched against the list as whole strings, so a path climbing out of the folder,
    // an absolute path, an unlisted name and the empty name all fail with the same message.
    for (const char* name : {"../norvale-desktop.dat", "/etc/passwd", "other.dat", ""}) {
        auto store = stores.open(name, true);
        ASSERT_FALSE(store.ok()) << name;
        EXPECT_EQ(store.error(), "unknown store file \"" + std::string(name) + "\"");
    }
    // The folder is passed as a result that may hold an error; opening then reports that error
    // behind a prefix instead of using any path.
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
    // A non-empty directory at the store's name makes the final rename fail, so set reports a save
    // error naming the store file and the directory stays untouched.
    fs::create_directories(dir_ / "norvale-desktop.dat" / "x");
    auto set = (*store)->set("a", 2);
    ASSERT_FALSE(set.ok());
    // rfind at position 0 checks only that the message starts with the prefix; the system's text
    // after it varies.
    EXPECT_EQ(set.error().rfind("save store failed: " + (dir_ / "norvale-desktop.dat").string() + ": ", 0), 0U)
        << set.error();
    EXPECT_TRUE(fs::is_directory(dir_ / "norvale-desktop.dat" / "x"));
}

const std::vector<std::string> names{"norvale-desktop.dat", "norvale-auth.dat"};

TEST_F(KvStoreFiles, AValueTheStoreCouldNotReadBackIsRefusedAndTheStoreKeepsWorking) {
    KvStoreSet stores(dir_, names);
    auto store = stores.open("norvale-desktop.dat", true);
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE((*store)->set("autostart.enabled", true).ok());
    // A value as long as the limit cannot fit once its key and the JSON punctuation are added, so
    // set refuses it before writing: the key is absent and the file keeps its earlier content.
    const std::string big(max_kv_store_file_size, 'x');
    auto refused = (*store)->set("blob", big);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("set blob refused: the store norvale-desktop.dat would hold"), std::string::npos)
        << refused.error();
    EXPECT_FALSE((*store)->has("blob"));
    EXPECT_EQ(read("norvale-desktop.dat"), R"({"autostart.enabled":true})");

    // Just under the limit is still written, and a fresh process reads it.
    const std::string fits(max_kv_store_file_size - 64, 'y');
    // The file {"autostart.enabled":true,"blob":"…"} adds 36 bytes of keys and punctuation to the
    // value, leaving it 28 bytes under the limit, so it is written and read back.
    ASSERT_TRUE((*store)->set("blob", fits).ok());
    KvStoreSet again(dir_, names);
    auto reread = again.open("norvale-desktop.dat", true);
    ASSERT_TRUE(reread.ok()) << reread.error();
    EXPECT_EQ((*reread)->get("blob"), nlohmann::json(fits));
}

TEST_F(KvStoreFiles, AFileOverTheLimitIsMovedAsideAndReported) {
    fs::create_directories(dir_);
    {
        std::ofstream out(dir_ / "norvale-desktop.dat");
        // The file exceeds the limit by its key and punctuation, so opening moves it to the
        // .too-large name, starts empty and sets load_warning instead of failing.
        out << "{\"blob\":\"" << std::string(max_kv_store_file_size, 'z') << "\"}";
    }
    KvStoreSet stores(dir_, names);
    auto store = stores.open("norvale-desktop.dat", true);
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_TRUE((*store)->entries().empty());
    ASSERT_TRUE((*store)->load_warning().has_value());
    EXPECT_NE((*store)->load_warning()->find("moved aside to"), std::string::npos);
    EXPECT_GT(fs::file_size(dir_ / "norvale-desktop.dat.too-large"), max_kv_store_file_size);
    ASSERT_TRUE((*store)->set("k", 1).ok());
    EXPECT_EQ(read("norvale-desktop.dat"), R"({"k":1})");
}

TEST_F(KvStoreFiles, OpeningAStoreRemovesTheTemporariesOfCrashedWritesOnly) {
    fs::create_directories(dir_);
    // Only this store's dot-prefixed temporaries with a six-character suffix, the shape mkostemp's
    // XXXXXX yields, are removed; a longer suffix, a name without the dot, another store's
    // temporary and unrelated files stay.
    for (const char* name :
         {".norvale-desktop.dat.tmp-Ab12Cd", ".norvale-desktop.dat.tmp-zzzzzz", ".norvale-desktop.dat.tmp-long-name",
          "norvale-desktop.dat.tmp-Ab12Cd", ".norvale-auth.dat.tmp-Ab12Cd", "notes.txt"}) {
        std::ofstream(dir_ / name) << "x";
    }
    KvStoreSet stores(dir_, names);
    ASSERT_TRUE(stores.open("norvale-desktop.dat", true).ok());
    EXPECT_FALSE(fs::exists(dir_ / ".norvale-desktop.dat.tmp-Ab12Cd"));
    EXPECT_FALSE(fs::exists(dir_ / ".norvale-desktop.dat.tmp-zzzzzz"));
    // Not of our naming, or another store's (removed when that one opens).
    EXPECT_TRUE(fs::exists(dir_ / ".norvale-desktop.dat.tmp-long-name"));
    EXPECT_TRUE(fs::exists(dir_ / "norvale-desktop.dat.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(dir_ / ".norvale-auth.dat.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(dir_ / "notes.txt"));
}

TEST_F(KvStoreFiles, WriteBehindCoalescesABurstAndSaveWaitsForTheDisk) {
    // The 200 ms delay keeps all 50 changes in memory; save_async forces the write, and its
    // callback carries the outcome, a file holding only the last value, w = 49.
    KvStoreSet stores(dir_, names, std::chrono::milliseconds(200));
    auto store = stores.open("norvale-desktop.dat", true);
    ASSERT_TRUE(store.ok());
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE((*store)->set("layout", nlohmann::json{{"w", i}}).ok());
    }
    // Nothing written yet: the burst is still within the delay.
    EXPECT_FALSE(fs::exists(dir_ / "norvale-desktop.dat"));
    std::promise<result<void>> saved;
    (*store)->save_async([&saved](result<void> done) { saved.set_value(std::move(done)); });
    ASSERT_TRUE(saved.get_future().get().ok());
    EXPECT_EQ(read("norvale-desktop.dat"), R"({"layout":{"w":49}})");

    // A change left pending is written when the set ends.
    ASSERT_TRUE((*store)->set("autostart.enabled", false).ok());
    // flush_all writes the pending change; afterwards the folder holds exactly one file, so no
    // temporary was left.
    stores.flush_all();
    EXPECT_EQ(nlohmann::json::parse(read("norvale-desktop.dat"))["autostart.enabled"], false);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // Another process's set of stores opens the file as it stands.
    KvStoreSet again(dir_, names, std::chrono::milliseconds(200));
    auto reread = again.open("norvale-desktop.dat", true);
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ((*reread)->get("layout"), nlohmann::json({{"w", 49}}));
}

TEST_F(KvStoreFiles, AFailedWriteBehindIsReportedToTheNextSave) {
    // With a 1 ms delay the write-behind runs by itself and fails on the directory at the store's
    // name with nobody waiting; flush_all lets it finish, and the kept error reaches the next
    // save_async.
    KvStoreSet stores(dir_, names, std::chrono::milliseconds(1));
    auto store = stores.open("norvale-desktop.dat", true);
    ASSERT_TRUE(store.ok());
    fs::create_directories(dir_ / "norvale-desktop.dat" / "x");
    ASSERT_TRUE((*store)->set("a", 1).ok());
    stores.flush_all();
    std::promise<result<void>> saved;
    (*store)->save_async([&saved](result<void> done) { saved.set_value(std::move(done)); });
    auto outcome = saved.get_future().get();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().rfind("save store failed: ", 0), 0U) << outcome.error();
}

}  // namespace
}  // namespace norvale
