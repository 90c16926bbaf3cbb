#pragma once
// The store's back ends as test fixtures: each gives a test case a fresh, empty store of
// its kind, installed as the process's store, and takes it away afterwards. The store
// contract tests run once over each of them.

#include "store_printing.h"

#include <memory>
#include <string>
#include <vector>

namespace lurm::test {

class BackEnd {
public:
    virtual ~BackEnd() = default;
    // The name the parameterized test cases carry ("Sqlite", ...).
    virtual std::string name() const = 0;
    // A fresh, empty store, installed; no table exists yet.
    virtual void start() = 0;
    // Closes every table and takes the store away.
    virtual void stop() = 0;
};

// Every back end the contract runs over.
std::vector<BackEnd*> backEnds();

} // namespace lurm::test
