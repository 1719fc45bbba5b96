#pragma once
// Ownership of GLib memory and GObject references as C++ members: a
// component holds what it owns through these pointers, so that dropping the
// component drops its references without a hand-written destructor.
// (g_autoptr/g_autofree cover the scoped cases; they cannot be members.)

#include <glib-object.h>

#include <memory>

namespace norvale {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

// One strong reference to a GObject (or a type derived from one).
template <typename T>
using gobject_ptr = std::unique_ptr<T, GObjectUnref>;

// Memory from g_malloc (strings GLib hands over, g_strdup).
template <typename T>
using gfree_ptr = std::unique_ptr<T, GFree>;

// Takes over a reference the caller already holds (a `_new` function's result,
// a full transfer).
template <typename T>
gobject_ptr<T> adopt_ref(T* object) {
    return gobject_ptr<T>(object);
}

// Takes a reference of its own to `object`, which the caller keeps.
template <typename T>
gobject_ptr<T> take_ref(T* object) {
    return gobject_ptr<T>(static_cast<T*>(g_object_ref(object)));
}

// Sinks a floating reference (a widget that no container holds yet) or takes
// a new one, so that the object lives as long as the pointer even once a
// container holds it too.
template <typename T>
gobject_ptr<T> sink_ref(T* object) {
    return gobject_ptr<T>(static_cast<T*>(g_object_ref_sink(object)));
}

// Takes a new reference to `object`, dropped when the last copy goes; for
// callbacks that outlive the signal handler that received the object
// (std::function needs a copyable owner).
template <typename T>
std::shared_ptr<T> share_ref(T* object) {
    return std::shared_ptr<T>(static_cast<T*>(g_object_ref(object)), [](T* owned) { g_object_unref(owned); });
}

}  // namespace norvale
