// Share images on Linux: the save dialog (GtkFileChooserNative, answered on
// its response signal, so no nested main loop) and the clipboard image.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "linux_commands.hpp"
#include "support/atomic_file.hpp"

namespace norvale {

namespace {

// An image's pixels end up in memory four bytes each; a tiny compressed file
// can declare an enormous size, so the decoder is stopped above this many
// pixels (a share card has a few million).
constexpr gint64 max_clipboard_image_pixels = gint64{64} * 1024 * 1024;

struct SaveDialog {
    GtkFileChooserNative* dialog = nullptr;
    std::function<void(std::optional<std::string>)> done;
};

void on_save_response(GtkNativeDialog* native, gint response, gpointer data) {
    std::unique_ptr<SaveDialog> save(static_cast<SaveDialog*>(data));
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (g_autofree gchar* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native)); filename != nullptr) {
            path = filename;
        }
    }
    gtk_native_dialog_destroy(native);
    g_object_unref(native);  // the reference the dialog was made with
    save->done(std::move(path));
}

// The picture's declared size, read from its header alone: a tiny file can
// declare an enormous picture, and the decoder would allocate (and fill) it
// before anyone could refuse. GdkPixbuf reads headers only from files, so
// the bytes go to an anonymous in-memory file first.
result<void> declared_size_within_limit(const std::vector<std::uint8_t>& image_bytes) {
    const int fd = memfd_create("norvale-share-image", MFD_CLOEXEC);
    if (fd < 0) {
        return fail("decode png failed: cannot stage the image: " + errno_text(errno));
    }
    std::size_t done = 0;
    while (done < image_bytes.size()) {
        const ssize_t n = ::write(fd, image_bytes.data() + done, image_bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error_number = errno;
            ::close(fd);
            return fail("decode png failed: cannot stage the image: " + errno_text(error_number));
        }
        done += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    gint width = 0;
    gint height = 0;
    const GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &width, &height);
    ::close(fd);
    if (format == nullptr) {
        return fail(std::string("decode png failed: unrecognised image format"));
    }
    if (width <= 0 || height <= 0 || gint64{width} * gint64{height} > max_clipboard_image_pixels) {
        return fail("decode png failed: image of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels exceeds the limit of " + std::to_string(max_clipboard_image_pixels) + " pixels");
    }
    return success();
}

}  // namespace

void LinuxServices::choose_save_path(const std::string& title, const std::string& default_name,
                                     std::function<void(std::optional<std::string>)> done) {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, default_name.c_str());
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "PNG");
    gtk_file_filter_add_pattern(filter, "*.png");
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), FALSE);
    auto* pending = new SaveDialog{dialog, std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

result<void> LinuxServices::set_clipboard_image(const std::vector<std::uint8_t>& image_bytes) {
    if (auto size = declared_size_within_limit(image_bytes); !size) {
        return fail(size.error());
    }
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
    g_autoptr(GError) error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader, image_bytes.data(), image_bytes.size(), &error) != FALSE;
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr) != FALSE;
    if (!written || !closed) {
        return fail(std::string("decode png failed: ") + (error != nullptr ? error->message : "unknown image format"));
    }
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader);
    if (decoded == nullptr) {
        return fail(std::string("decode png failed: no image in the data"));
    }
    // 8-bit RGBA whatever the source held.
    g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
    if (rgba == nullptr) {
        return fail(std::string("decode png failed: cannot convert the image to RGBA"));
    }
    GdkDisplay* display = gdk_display_get_default();
    GtkClipboard* clipboard =
        display != nullptr ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
    if (clipboard == nullptr) {
        return fail(std::string("clipboard unavailable: no display"));
    }
    gtk_clipboard_set_image(clipboard, rgba);
    // Let a clipboard manager take the image over when we exit.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    clipboard_owned_ = true;
    return success();
}

void LinuxServices::store_clipboard() {
    if (!clipboard_owned_) {
        return;
    }
    clipboard_owned_ = false;
    if (GdkDisplay* display = gdk_display_get_default(); display != nullptr) {
        gtk_clipboard_store(gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD));
    }
}

}  // namespace norvale
