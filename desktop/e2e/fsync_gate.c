/* A disk that stalls on demand, for the shell's end-to-end tests: preloaded
 * (LD_PRELOAD) into the shell, it holds every fsync of a store file's
 * temporary copy for as long as the file named by NORVALE_TEST_FSYNC_GATE
 * exists, and creates "<gate>.reached" when the first one is held. Every
 * other fsync passes straight through. Built by the test that uses it. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static int is_store_temporary(int fd) {
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0) {
        return 0;
    }
    target[n] = '\0';
    return strstr(target, "/.norvale-desktop.dat.tmp-") != NULL;
}

int fsync(int fd) {
    const char* gate = getenv("NORVALE_TEST_FSYNC_GATE");
    if (gate != NULL && is_store_temporary(fd) && access(gate, F_OK) == 0) {
        char reached[4200];
        snprintf(reached, sizeof reached, "%s.reached", gate);
        const int mark = open(reached, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (mark >= 0) {
            close(mark);
        }
        while (access(gate, F_OK) == 0) {
            usleep(10 * 1000);
        }
    }
    return (int)syscall(SYS_fsync, fd);
}
