#include "run.hpp"

#include <gtk/gtk.h>

#include <cstdlib>

#include "norvale_config.hpp"

namespace norvale {

void run(int argc, char** argv) {
    GtkApplication* app = gtk_application_new(config::identifier, G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(app, "activate", G_CALLBACK(+[](GtkApplication* a, gpointer) {
                         GtkWidget* window = gtk_application_window_new(a);
                         gtk_window_set_title(GTK_WINDOW(window), config::product_name);
                         gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
                         gtk_widget_show_all(window);
                     }),
                     nullptr);
    const int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    std::exit(status);
}

}  // namespace norvale
