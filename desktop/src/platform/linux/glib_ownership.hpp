#pragma once
// Shared ownership of a GObject reference for callbacks that outlive the
// signal handler that received the object (std::function needs a copyable
// owner; g_autoptr covers the scoped cases).

#include <glib-object.h>

#include <memory>

namespace norvale {

// Takes a new reference to `object`, dropped when the last copy goes.
template <typename T>
std::shared_ptr<T> share_ref(T* object) {
    return std::shared_ptr<T>(static_cast<T*>(g_object_ref(object)), [](T* owned) { g_object_unref(owned); });
}

}  // namespace norvale
