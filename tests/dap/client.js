// Drives GDB's DAP server as an editor does, through the DAP client that
// editors' debug adapters test with, and prints what it answered as JSON.
//
// usage: node client.js PLAN
//
// PLAN is a JSON file: {"modules": the folder that npm ci filled,
// "runtime", "executable": what the client starts, "attach": the attach
// request's arguments, "function": where the program is to stop,
// "steps": [...]}. A step is one of
//   {"evaluate": EXPRESSION, "context": CONTEXT, "expand": TREE}
//       evaluate in the top frame, then the variables of the result and,
//       for each child named in TREE ({NAME: TREE, ...}), of that child;
//   {"continue": true}  continue, and wait for the next stop;
//   {"time": [STEP...], "runs": N}  the median ms of each step, run N times
//       in turn.
// It prints one line: {"results": [one for each step], "stops": [...]}, with
// the reason of each stop and the name of its top frame, the first the
// attach's, or {"error": TEXT}.
"use strict";
const fs = require("fs");
const path = require("path");

const plan = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const { DebugClient } = require(path.join(plan.modules, "@vscode/debugadapter-testsupport"));
// A loaded 2-core machine must not fail a request by chance.
const TIMEOUT = 60000;
const stops = [];

async function stoppedAt(client) {
    const stopped = await client.waitForEvent("stopped", TIMEOUT);
    const trace = await client.stackTraceRequest({ threadId: stopped.body.threadId });
    const top = trace.body.stackFrames[0];
    stops.push({ reason: stopped.body.reason, frame: top.name });
    return { threadId: stopped.body.threadId, frameId: top.id };
}

async function variables(client, reference, expand) {
    const response = await client.variablesRequest({ variablesReference: reference });
    const found = [];
    for (const variable of response.body.variables) {
        const child = { name: variable.name, value: variable.value };
        for (const key of ["type", "namedVariables", "indexedVariables"]) {
            if (key in variable) child[key] = variable[key];
        }
        child.expandable = variable.variablesReference > 0;
        if (expand && variable.name in expand && variable.variablesReference > 0) {
            child.children = await variables(client, variable.variablesReference,
                                             expand[variable.name]);
        }
        found.push(child);
    }
    return found;
}

async function evaluate(client, where, step) {
    const response = await client.evaluateRequest({
        expression: step.evaluate, context: step.context, frameId: where.frameId,
    });
    const body = response.body;
    const result = { result: body.result, expandable: body.variablesReference > 0 };
    for (const key of ["type", "namedVariables", "indexedVariables"]) {
        if (key in body) result[key] = body[key];
    }
    if (step.expand && body.variablesReference > 0) {
        result.children = await variables(client, body.variablesReference, step.expand);
    }
    return result;
}

async function run(client, where, step) {
    if ("evaluate" in step) {
        try {
            return await evaluate(client, where, step);
        } catch (error) {
            return { failed: error.message };
        }
    }
    if ("continue" in step) {
        const stopped = stoppedAt(client);
        await client.continueRequest({ threadId: where.threadId });
        Object.assign(where, await stopped);
        return {};
    }
    const times = step.time.map(() => []);
    for (let k = 0; k < step.runs; k++) {
        for (let i = 0; i < step.time.length; i++) {
            const start = process.hrtime.bigint();
            await run(client, where, step.time[i]);
            times[i].push(Number(process.hrtime.bigint() - start) / 1e6);
        }
    }
    return { ms: times.map((t) => t.sort((a, b) => a - b)[Math.floor(t.length / 2)]) };
}

async function main() {
    const client = new DebugClient(plan.runtime, plan.executable, "gdb");
    client.defaultTimeout = TIMEOUT;
    await client.start();
    try {
        const initialized = client.waitForEvent("initialized", TIMEOUT);
        await client.initializeRequest();
        await initialized;
        // GDB answers attach once the configuration is done.
        const attached = client.attachRequest(plan.attach);
        await client.setFunctionBreakpointsRequest({ breakpoints: [{ name: plan.function }] });
        // The program stops where it is as GDB attaches, then at the
        // function.
        const attach = stoppedAt(client);
        await client.configurationDoneRequest();
        await attached;
        const where = await attach;
        await run(client, where, { continue: true });
        const results = [];
        for (const step of plan.steps) {
            results.push(await run(client, where, step));
        }
        process.stdout.write(JSON.stringify({ results, stops }) + "\n");
    } finally {
        await client.stop();
    }
}

// A request that fails leaves the waits for events begun before it, whose
// timers would keep node, and so the test, for a minute: exit at once.
main().catch((error) => {
    process.stdout.write(JSON.stringify({ error: String(error && error.message || error) }) + "\n");
    process.exit(1);
});
