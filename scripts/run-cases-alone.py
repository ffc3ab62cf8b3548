#!/usr/bin/env python3
"""Runs every GoogleTest case of a build alone, each in a process of its own.

A case that passes in its program's usual run but fails alone depends on what
ran before it. Run after the build's ordinary test run (which sets up its wine
prefix), under a display for the Windows builds:

    xvfb-run -a -s "-screen 0 1280x1024x24" python3 scripts/run-cases-alone.py build/win32

Cases of tests that hold a resource lock (the wine prefix's registry, the
installed source) run one at a time, as CTest runs them; the others run side
by side. Prints each failure, then one line: "N passed, N failed".
"""
import concurrent.futures
import json
import os
import subprocess
import sys

CASE_TIMEOUT_S = 300


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def listed_cases(command, env, cwd):
    try:
        out = subprocess.run(command + ["--gtest_list_tests"], env=env, cwd=cwd, capture_output=True,
                             text=True, errors="replace", timeout=120).stdout
    except (OSError, subprocess.TimeoutExpired):
        return []
    cases, suite = [], None
    for line in out.splitlines():
        if not line.strip() or line.startswith("Note:") or line.startswith("Running main"):
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
        elif suite is not None:
            cases.append(suite + line.split("#")[0].strip())
    return cases


def run_case(name, command, env, cwd, case):
    try:
        result = subprocess.run(command + ["--gtest_filter=" + case], env=env, cwd=cwd, capture_output=True,
                                text=True, errors="replace", timeout=CASE_TIMEOUT_S)
        passed = result.returncode == 0
        output = result.stdout[-3000:] + result.stderr[-1000:]
    except subprocess.TimeoutExpired:
        passed, output = False, "timed out after %d s" % CASE_TIMEOUT_S
    return name, case, passed, output


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/win32"
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True, text=True,
                           check=True).stdout
    locked, free = [], []
    for test in json.loads(shown)["tests"]:
        props = properties(test)
        env = dict(os.environ)
        env.pop("GTEST_SHUFFLE", None)
        for item in props.get("ENVIRONMENT", []):
            key, _, value = item.partition("=")
            env[key] = value
        cwd = props.get("WORKING_DIRECTORY")
        command = test.get("command", [])
        if not command or not command[-1].endswith(("_test", "_test.exe")):
            continue
        jobs = [(test["name"], command, env, cwd, case) for case in listed_cases(command, env, cwd)]
        (locked if props.get("RESOURCE_LOCK") else free).extend(jobs)

    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, (os.cpu_count() or 2) // 2)) as pool:
        side_by_side = [pool.submit(run_case, *job) for job in free]
        results.extend(run_case(*job) for job in locked)
        results.extend(f.result() for f in side_by_side)
    failed = [r for r in results if not r[2]]
    for name, case, _, output in failed:
        print("FAILED alone: %s %s\n%s\n" % (name, case, output))
    print("%d passed, %d failed" % (len(results) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
