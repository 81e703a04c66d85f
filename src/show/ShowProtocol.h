/* What zanfor-show and a resident Zanfor say to each other, for both ends: the C
 * client includes it as the resident does, so nothing of it is written twice.
 *
 * The client connects to ZANFOR_RESIDENT_SOCKET in the user's private runtime
 * folder and sends ZANFOR_SHOW_HEADER, then these fields, each ended by a NUL byte:
 * its working directory; "umask=" and its file mode mask in octal; "nice=" and its
 * nice value; "limits=" and each resource limit as "resource:soft:hard", ";"
 * between them, "-" for no limit; "streams=" and the numbers of its standard
 * descriptors (0 to 2) that are open, "," between them, whose descriptors travel
 * with the header's bytes (SCM_RIGHTS); then every environment entry, "NAME=value";
 * then one more NUL.
 *
 * A resident that the service manager has just started for this connection (a
 * socket unit) first says ZANFOR_SHOW_STARTING: it is up but its toolkit is not
 * yet, and the client waits for the answer ZANFOR_SHOW_START_BUDGET_MS more.
 *
 * The resident answers ZANFOR_SHOW_READY when it will serve the request, or closes
 * the connection when it will not (another display, a malformed request). A client
 * that has the answer within its budget waits for ZANFOR_SHOW_STATUS and a number,
 * the launcher's exit status, ended by a newline. One whose budget is spent first
 * sends ZANFOR_SHOW_GIVING_UP, and only then looks once more for the answer: when it
 * has come meanwhile, the client waits for the status as above, else it closes and
 * starts zanfor itself. The resident, after its answer, looks whether anything has
 * come from the client (the giving up, or the end of the connection): then it closes
 * without a launcher, and a client that has seen the answer all the same finds the
 * connection closed without a status and starts zanfor itself; else the launcher is
 * the resident's, and what the client sends later is no giving up. Either way one
 * press gives exactly one launcher, and a client in time waits for no second
 * exchange before it is shown. */
#ifndef ZANFOR_SHOW_PROTOCOL_H
#define ZANFOR_SHOW_PROTOCOL_H

#define ZANFOR_RESIDENT_SOCKET "zanfor-resident.socket"
#define ZANFOR_SHOW_HEADER "zanfor-show 3\n"
#define ZANFOR_SHOW_STARTING "starting\n"
#define ZANFOR_SHOW_READY "ready\n"
#define ZANFOR_SHOW_GIVING_UP "giving up\n"
#define ZANFOR_SHOW_STATUS "status "

#define ZANFOR_SHOW_UMASK "umask="
#define ZANFOR_SHOW_NICE "nice="
#define ZANFOR_SHOW_LIMITS "limits="
#define ZANFOR_SHOW_STREAMS "streams="

enum {
    /* How long the client waits for a resident, from its start to the answer. */
    ZANFOR_SHOW_BUDGET_MS = 100,
    /* How long it waits for the answer of a resident that says it is starting: the
     * toolkit's start with cold disk caches, at the first press of a session. */
    ZANFOR_SHOW_START_BUDGET_MS = 3000,
    /* How long the resident waits to send its answer into a full connection. */
    ZANFOR_SHOW_ANSWER_MS = 1000,
    /* One request: more than any environment execve accepts (ARG_MAX is 2 MiB). */
    ZANFOR_SHOW_MAX_REQUEST = 4 * 1024 * 1024,
    /* All requests the resident holds at once. */
    ZANFOR_SHOW_MAX_HELD = 16 * 1024 * 1024
};

#endif
