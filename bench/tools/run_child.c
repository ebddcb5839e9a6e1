/* run_child PROGRAM [ARGS...]: runs the program with its output thrown away
 * and prints "<status> <cpu seconds> <peak KiB>" of it on standard output.
 * A child's peak memory counts the memory of the process it was forked
 * from, so the start-up benchmark forks through this small program rather
 * than from itself. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        int nothing = open("/dev/null", O_WRONLY);
        if (nothing >= 0) dup2(nothing, 1);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage used;
    if (wait4(child, &status, 0, &used) != child) return 2;
    double cpu = (double)used.ru_utime.tv_sec + (double)used.ru_utime.tv_usec * 1e-6 + (double)used.ru_stime.tv_sec +
                 (double)used.ru_stime.tv_usec * 1e-6;
    printf("%d %.6f %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128, cpu, used.ru_maxrss);
    return 0;
}
