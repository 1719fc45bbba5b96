/*
 * Holds the application's own origins, built once on the first call, and matches a given origin
 * against them by exact string comparison; a development build adds the dev server origin and
 * starts from the dev server URL.
 */
#include "shell/app_origin.hpp"

#include <algorithm>

#include "norvale_config.hpp"

namespace norvale {

const std::vector<std::string>& app_origins() {
    // A function-local static is initialized once, even with concurrent callers, and the reference
    // stays valid to the end of the program.
    static const std::vector<std::string> origins = [] {
        std::vector<std::string> out = {config::app_origin};
        if (config::dev_build) {
            out.emplace_back(config::dev_server_origin);
        }
        return out;
    }();
    return origins;
}

bool is_app_origin(std::string_view origin) {
    const auto& origins = app_origins();
    // Exact string equality, so case and trailing slash must already agree.
    return std::find(origins.begin(), origins.end(), origin) != origins.end();
}

const char* app_start_url() {
    return config::dev_build ? config::dev_server_url : config::app_start_url;
}

}  // namespace norvale
