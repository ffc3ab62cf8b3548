// The targets source_bench measures against, printed at its end as one PASS
// or FAIL line each.
#pragma once

#include <string>
#include <vector>

struct Check {
    std::string what;
    double value;
    double limit;
    const char* unit;
};

class Checks {
public:
    void Add(const std::string& what, double value, double limit, const char* unit);
    void Print() const;

private:
    std::vector<Check> checks_;
};
