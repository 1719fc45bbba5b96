// A core source that reaches for the toolkit: the check must name this line.
#include <gtk/gtk.h>
#include <string>
