// Argument decoding of every command: never crashes, refuses with the
// bridge's invalid-argument text, and whatever it admits really has every
// required key with its declared type and within its declared limits.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "commands/commands.hpp"

namespace {

// What decoding promises of an admitted argument, written apart from its
// checks: the declared type and every declared limit.
bool holds(const norvale::ArgSpec& arg, const nlohmann::json* v) {
    using norvale::ArgType;
    if (v == nullptr || v->is_null()) {
        return arg.optional || (v != nullptr && arg.type == ArgType::any);
    }
    switch (arg.type) {
        case ArgType::i32: {
            if (!v->is_number()) {
                return false;
            }
            const double d = v->get<double>();
            return d >= static_cast<double>(arg.min) && d <= static_cast<double>(arg.max) &&
                   d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max();
        }
        case ArgType::string: {
            if (!v->is_string()) {
                return false;
            }
            const auto& text = v->get_ref<const std::string&>();
            if (!arg.one_of.empty()) {
                return std::find(arg.one_of.begin(), arg.one_of.end(), text) != arg.one_of.end();
            }
            return text.size() >= arg.min_length && text.size() <= arg.max_length;
        }
        case ArgType::boolean:
            return v->is_boolean();
        case ArgType::object:
            return v->is_object();
        case ArgType::any:
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the command; the rest is the argument text.
    const auto& specs = norvale::command_specs();
    const auto& spec = specs[data[0] % specs.size()];
    const std::string_view args(reinterpret_cast<const char*>(data + 1), size - 1);
    auto decoded = norvale::decode_args(spec, args);
    if (!decoded) {
        if (decoded.error().rfind("invalid args for command " + std::string(spec.name) + ": ", 0) != 0) {
            std::abort();
        }
        return 0;
    }
    if (!decoded->is_object()) {
        std::abort();
    }
    for (const auto& arg : spec.args) {
        const auto it = decoded->find(std::string(arg.key));
        if (!holds(arg, it == decoded->end() ? nullptr : &*it)) {
            std::abort();
        }
    }
    return 0;
}
