// Argument decoding of every command: never crashes, refuses with the
// bridge's invalid-argument text, and whatever it admits really has every
// required key with its declared type.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "commands.hpp"

namespace {

bool holds(norvale::ArgType type, const nlohmann::json* v) {
    using norvale::ArgType;
    const bool present = v != nullptr && !v->is_null();
    switch (type) {
        case ArgType::i32: {
            if (v == nullptr || !v->is_number()) {
                return false;
            }
            const double d = v->get<double>();
            return d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max();
        }
        case ArgType::string:
            return v != nullptr && v->is_string();
        case ArgType::boolean:
            return v != nullptr && v->is_boolean();
        case ArgType::object:
            return v != nullptr && v->is_object();
        case ArgType::any:
            return v != nullptr;
        case ArgType::optional_string:
            return !present || v->is_string();
        case ArgType::optional_boolean:
            return !present || v->is_boolean();
        case ArgType::optional_object:
            return !present || v->is_object();
        case ArgType::theme:
            return !present || (v->is_string() && (*v == "light" || *v == "dark"));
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
        if (!holds(arg.type, it == decoded->end() ? nullptr : &*it)) {
            std::abort();
        }
    }
    return 0;
}
