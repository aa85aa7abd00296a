// The statements of the host's language as a tree, and the parser that builds it.
#pragma once

#include <string>
#include <vector>

#include "lang_lexer.hpp"

namespace tessel::lang {

struct Expr {
    enum class Kind { Number, Bool, String, Matrix, Name, Call };
    Kind kind = Kind::Number;
    double number = 0;                   // Number
    bool flag = false;                   // Bool
    std::string text;                    // String: the characters; Name, Call: the name
    std::vector<std::vector<Expr>> rows; // Matrix: entries row by row (empty rows dropped)
    std::vector<Expr> args;              // Call
    int line = 1;
    int column = 1;
};

struct Statement {
    enum class Kind {
        Assign,      // NAME = EXPR
        MultiAssign, // [N1, N2, ...] = CALL
        Bare,        // EXPR: a variable name is shown, anything else assigned to ans
    };
    Kind kind = Kind::Bare;
    std::vector<std::string> names; // Assign: one; MultiAssign: one or more
    Expr expr;
    bool show = true; // false when the statement ends with ';'
    int line = 1;
    int column = 1;
};

// Parses a whole program; raises SyntaxError at the first fault.
std::vector<Statement> parse(const std::string &text, int first_line = 1);

} // namespace tessel::lang
