#pragma once
// The updater tests' installed tree: a folder "norvale-desktop" with the
// executable ("version A") and the install marker, alone in a temporary
// folder, so that a test sees everything an update leaves beside it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "updater/updater_swap.hpp"

namespace norvale::updater {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class UpdaterInstall : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "norvale-upd-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        installed_ = root_ / "norvale-desktop";
        std::filesystem::create_directories(installed_);
        std::ofstream(installed_ / "norvale_desktop") << "version A";
        std::filesystem::permissions(installed_ / "norvale_desktop", std::filesystem::perms::owner_all);
        std::ofstream(installed_ / install_marker) << "";
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Everything next to the installed folder: a failed update leaves nothing behind.
    [[nodiscard]] std::vector<std::string> siblings() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path root_;
    std::filesystem::path installed_;
};

}  // namespace norvale::updater
