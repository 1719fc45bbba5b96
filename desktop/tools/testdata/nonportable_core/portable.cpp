// Standard and POSIX headers that macOS has too are not reported.
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#include "result.hpp"
