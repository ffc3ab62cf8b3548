/*
 * Keeps figures in the order they were added and prints a verdict for each; a value equal to its
 * limit passes.
 */
#include "bench_checks.h"

#include <cstdio>

void Checks::Add(const std::string& what, double value, double limit, const char* unit) {
    checks_.push_back({what, value, limit, unit});
}

void Checks::Print() const {
    printf("\nchecks (median against the target)\n");
    for (const Check& check : checks_)
        printf("%s  %-52s %9.2f %s  <= %.2f %s\n", check.value <= check.limit ? "PASS" : "FAIL", check.what.c_str(),
               check.value, check.unit, check.limit, check.unit);
}
