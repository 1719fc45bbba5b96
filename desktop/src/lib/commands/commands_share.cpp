// The share-image commands: save a PNG through the save dialog, copy it to
// the clipboard.

#include "commands/command_handlers.hpp"

#include <memory>
#include <vector>

#include "share/share_image.hpp"
#include "support/atomic_file.hpp"

namespace norvale::command_handlers {

// Three hops: decode on a worker, the save dialog on the main thread, then the file write on a
// worker again. A cancelled dialog answers false, a written file true, and a decoding or write
// failure its text.
void cmd_save_share_png(CommandContext& ctx, const json& args, const Reply& reply) {
    // Held by pointer so the worker task shares it, and emptied as soon as it has been decoded.
    auto data_url = std::make_shared<std::string>(string_arg(args, "dataUrl"));
    const std::string default_name = string_arg(args, "defaultName");
    const std::string title = string_arg(args, "title");
    CommandContext* c = &ctx;
    // The reply is shared because it travels through all three hops, and only one branch at the
    // end calls it.
    auto shared_reply = std::make_shared<Reply>(reply);
    // The data URL can be tens of megabytes; decode it off the main thread,
    // show the dialog on it, write off it again.
    ctx.workers.submit([c, data_url, default_name, title, shared_reply]() {
        auto decoded = png_bytes_from_data_url(*data_url);
        data_url->clear();
        if (!decoded) {
            // A bad data URL answers on the main thread before any dialog is shown.
            c->platform.run_on_main_thread([shared_reply, error = decoded.error()]() { (*shared_reply)(fail(error)); });
            return;
        }
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(decoded).value());
        c->platform.run_on_main_thread([c, bytes, default_name, title, shared_reply]() {
            c->services.choose_save_path(
                title, default_name, [c, bytes, shared_reply](std::optional<std::string> path) {
                    // Cancelling is not a failure: the page gets false and nothing is written.
                    if (!path) {
                        (*shared_reply)(bool_json(false));
                        return;
                    }
                    run_in_background(
                        *c,
                        [bytes, path = *path]() -> result<std::string> {
                            const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
                            // Written under FileAccess::shared; in the tests the created file's
                            // permissions follow the process's mask.
                            if (auto written = write_file_atomically(path, view, FileAccess::shared); !written) {
                                return fail("write png failed: " + written.error());
                            }
                            return bool_json(true);
                        },
                        *shared_reply);
                });
        });
    });
}

// Unlike save, the decoding runs on the main thread, and the clipboard is touched only after it
// has succeeded.
void cmd_copy_share_png_to_clipboard(CommandContext& ctx, const json& args, const Reply& reply) {
    // The schema already guarantees that dataUrl is a string, so get_ref finds one.
    auto bytes = png_bytes_from_data_url(args.at("dataUrl").get_ref<const std::string&>());
    if (!bytes) {
        reply(fail(bytes.error()));
        return;
    }
    reply(from_void(ctx.services.set_clipboard_image(*bytes)));
}

}  // namespace norvale::command_handlers
