# Sourced by .ci/run and tests/ci_jobs_test.sh: jobs in the background
# whose end cannot be lost, in whatever order they end.
#
# bash forgets a job that ended long before it is waited for as soon as a
# new process of its own takes the same process ID, which on a busy machine
# happens within minutes; wait then says that the job is not its child. So
# each job writes its exit status into a file of its own as it ends, and
# bash waits only for a job whose file is not there yet: one that still
# runs, or has just ended and is not forgotten, since no new process was
# started in between.

# job STATUS COMMAND...: COMMAND in the background; its exit status goes to
# STATUS, which is left missing only where the job is killed. The job
# closes file descriptor 9, the lock that .ci/run holds while it starts a
# job that must wait for it.
job() {
    local status=$1
    shift
    rm -f "$status"
    (
        exec 9>&-
        # The file's name goes into the trap as it is now: where set -e ends
        # the job inside a function, bash may run the trap after it has
        # dropped this function's variables.
        trap "echo \$? >$(printf %q "$status.part"); mv $(printf '%q %q' "$status.part" "$status")" EXIT
        "$@"
    ) &
}
# job_ended PID STATUS NAME: waits for the job PID, whose status goes to
# STATUS; fails unless it exited 0, saying so on standard error, naming
# the job as NAME.
job_ended() {
    local pid=$1 status=$2 name=$3 code
    [ -e "$status" ] || wait "$pid" 2>/dev/null || true
    code=$(cat "$status" 2>/dev/null) || code=
    case $code in
    0) return 0 ;;
    '') printf 'CI: %s ended with no exit status: it was killed\n' "$name" >&2 ;;
    *) printf 'CI: %s failed, exit status %s\n' "$name" "$code" >&2 ;;
    esac
    return 1
}

# timed NAME COMMAND...: COMMAND, and then a line that says how long it
# took, naming it as NAME.
timed() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    printf '%s: %d s, exit status %d\n' "$name" $((SECONDS - start)) "$status"
    return "$status"
}
