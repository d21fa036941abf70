/* argc0: starts a program with an empty argument vector, as a careless or
 * hostile parent can. */
#include <stdio.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char *argv[])
{
    char *none[] = {NULL};

    if (argc != 2) {
        (void)fprintf(stderr, "usage: argc0 program\n");
        return 2;
    }
    execve(argv[1], none, environ);
    perror(argv[1]);
    return 127;
}
