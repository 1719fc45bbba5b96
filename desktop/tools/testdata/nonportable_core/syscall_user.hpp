#pragma once
// POSIX headers pass; the kernel's system-call table does not.
#include <sys/syscall.h>
#include <unistd.h>
