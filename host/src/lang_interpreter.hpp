// The evaluator of the host's language: runs statements against a set of variables.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "tessel/host.hpp"

namespace tessel {

namespace lang {
struct Expr;
struct Statement;
} // namespace lang

class Interpreter {
public:
    // Exit statuses of run().
    static constexpr int kOk = 0;
    static constexpr int kError = 1;
    static constexpr int kSyntaxError = 2;

    // Parses all of text, then runs its statements in order. Shown values go to out
    // as "NAME = VALUE" lines, the first error to err as "error: ID: TEXT", which
    // ends the run. The host's "fprintf" and "waitbar" write to out and err for
    // the duration. first_line numbers the first line of text in syntax errors.
    // Variables persist from one run to the next.
    int run(const std::string &text, std::ostream &out, std::ostream &err, int first_line = 1);

    // A variable's value; an empty Value when it is not defined.
    Value variable(const std::string &name) const;

private:
    void execute(const lang::Statement &s, std::ostream &out);
    Value evaluate(const lang::Expr &e);
    Value concatenate(const lang::Expr &e);
    std::vector<Value> call(const lang::Expr &e, int n_out);
    void assign(const std::string &name, Value v, bool show, std::ostream &out);
    static void display(const std::string &name, const Value &v, std::ostream &out);

    std::map<std::string, Value> vars_;
};

} // namespace tessel
