#!/usr/bin/env bash
# .ci/jobs.sh: a job's end is told right however long ago it came and
# whatever order the jobs end in, also once bash has forgotten the job,
# as it does when a new process of its own takes the job's process ID.
#
# usage: tests/ci_jobs_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# bash keeps the status of as many ended jobs as the soft limit on the
# user's processes, and forgets the oldest past it. With that limit lowered
# to what the user runs now and a thousand more, which bash checks only at
# its start, a few more jobs than the limit make it forget a job.
if [ "${1:-}" != --limited ]; then
    limit=1000
    # A process may end while it is counted.
    for process in /proc/[0-9]*; do
        if [ -O "$process" ]; then limit=$((limit + 1)); fi
    done
    hard=$(ulimit -H -u)
    [ "$hard" = unlimited ] || [ "$hard" -gt "$limit" ] || limit=$hard
    ulimit -S -u "$limit"
    exec bash "$0" --limited
fi
. .ci/jobs.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

# check NAME EXPECTED_STATUS EXPECTED_MESSAGE PID STATUS_FILE: job_ended
# on the job gives the status and the message on standard error expected.
# It runs in this shell, the jobs' parent, as in .ci/run: a subshell could
# not wait for them.
check() {
    local name=$1 expected=$2 message=$3 status=0 said
    job_ended "$4" "$5" "$name" 2>"$work/said" || status=$?
    said=$(<"$work/said")
    if [ "$status" = "$expected" ] && [ "$said" = "$message" ]; then
        passed=$((passed + 1))
    else
        printf 'FAIL %s: status %s, said "%s"; expected %s, "%s"\n' \
            "$name" "$status" "$said" "$expected" "$message"
        failed=$((failed + 1))
    fi
}

# known PID: bash still knows the job PID.
known() {
    if wait "$1" 2>/dev/null; then return 0; else [ $? != 127 ]; fi
}

# forgotten PID...: bash no longer knows the jobs PID..., which have ended;
# it forgets them once it has kept as many newer ones as its limit, which
# it rounds up.
forgotten() {
    local pid i
    for pid; do wait "$pid" 2>/dev/null || true; done
    for ((i = 0; i <= 4 * $(ulimit -u); i++)); do
        true &
        wait $!
        ((i % 256 == 0)) || continue
        for pid; do ! known "$pid" || continue 2; done
        return 0
    done
    echo "FAIL: bash still knows the jobs $*"
    exit 1
}

# A step whose command fails stops there, as under set -e anywhere else.
stops_at_failure() {
    false
    echo "past the failure" >"$work/past"
}

job "$work/ok" true
ok=$!
job "$work/fails" sh -c 'exit 3'
fails=$!
job "$work/stops" stops_at_failure
stops=$!
forgotten "$ok" "$fails" "$stops"
check "a forgotten job that succeeded" 0 "" "$ok" "$work/ok"
check "a forgotten job that failed" 1 "CI: a forgotten job that failed failed, exit status 3" \
    "$fails" "$work/fails"
check "a step that failed" 1 "CI: a step that failed failed, exit status 1" "$stops" "$work/stops"
[ ! -e "$work/past" ] || { echo "FAIL: the step went on past its failure"; failed=$((failed + 1)); }

# A job started by a function with its output sent to a log, as .ci/run's
# later starts them, whose step stops at a program that fails, with a
# space in its status file's path.
program_fails() {
    sh -c 'exit 4'
    echo "past the failure" >"$work/past"
}
start() {
    local name=$1
    job "$work/sp ace/$name" program_fails >"$work/$name.log" 2>&1
}
mkdir "$work/sp ace"
start program
program=$!
check "a step whose program failed" 1 "CI: a step whose program failed failed, exit status 4" \
    "$program" "$work/sp ace/program"
[ ! -e "$work/past" ] || { echo "FAIL: the step went on past its program"; failed=$((failed + 1)); }

# The job waited for first ends last: it reads from a pipe that nothing
# writes to until the second job has been told ended.
mkfifo "$work/pipe"
job "$work/last" sh -c 'read -r line <"$1"; [ "$line" = go ]' sh "$work/pipe"
last=$!
job "$work/first" true
first=$!
check "the job that ends first" 0 "" "$first" "$work/first"
echo go >"$work/pipe"
check "the job that ends last" 0 "" "$last" "$work/last"

# The job's subshell is killed, before it can write its status, while it
# waits, itself, for a writer to the pipe that never comes.
never_written() { read -r _ <"$work/never"; }
mkfifo "$work/never"
job "$work/killed" never_written
killed=$!
kill -KILL "$killed"
check "a killed job" 1 "CI: a killed job ended with no exit status: it was killed" \
    "$killed" "$work/killed"

# The job does not hold the lock that its starter holds on descriptor 9.
exec 9>"$work/lock"
flock 9
job "$work/locked" flock -w 60 "$work/lock" true
locked=$!
exec 9>&-
check "a job that takes its starter's lock" 0 "" "$locked" "$work/locked"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
