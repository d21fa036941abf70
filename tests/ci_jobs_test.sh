#!/usr/bin/env bash
# .ci/jobs.sh: a job's end is told right however long ago it came and
# whatever order the jobs end in, also once bash has forgotten the job,
# as it does when a new process of its own takes the job's process ID.
# A job is told from a subshell for that: bash there knows none of its
# parent's jobs, and its wait says that such a job is not its child, as
# bash says of one that it has forgotten.
#
# usage: tests/ci_jobs_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/jobs.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

# check NAME EXPECTED_STATUS EXPECTED_MESSAGE PID STATUS_FILE [forgotten]:
# job_ended on the job gives the status and the message on standard error
# expected. It runs in this shell, the jobs' parent, as in .ci/run, or
# with forgotten in a subshell, which does not know the job, once this
# shell has seen it end.
check() {
    local name=$1 expected=$2 message=$3 status=0 said
    if [ "${6:-}" = forgotten ]; then
        wait "$4" 2>/dev/null || true
        (job_ended "$4" "$5" "$name") 2>"$work/said" || status=$?
    else
        job_ended "$4" "$5" "$name" 2>"$work/said" || status=$?
    fi
    said=$(<"$work/said")
    if [ "$status" = "$expected" ] && [ "$said" = "$message" ]; then
        passed=$((passed + 1))
    else
        printf 'FAIL %s: status %s, said "%s"; expected %s, "%s"\n' \
            "$name" "$status" "$said" "$expected" "$message"
        failed=$((failed + 1))
    fi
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
check "a forgotten job that succeeded" 0 "" "$ok" "$work/ok" forgotten
check "a forgotten job that failed" 1 "CI: a forgotten job that failed failed, exit status 3" \
    "$fails" "$work/fails" forgotten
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
