// Tokens of the host's language, and the syntax error every stage of reading raises.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tessel::lang {

// A fault in the text of a program, at a 1-based line and column.
class SyntaxError : public std::runtime_error {
public:
    SyntaxError(int line, int column, const std::string &detail)
        : std::runtime_error(detail), line_(line), column_(column) {}
    int line() const { return line_; }
    int column() const { return column_; }

private:
    int line_;
    int column_;
};

enum class Tok {
    Number,    // value in Token::number
    Name,      // text in Token::text
    String,    // 'text': the characters, doubled quotes undone, in Token::text
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Semicolon,
    Newline,   // ends a statement at top level, a row inside [ ]; never inside ( )
    Assign,
    Plus,
    Minus,
    End,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;
    double number = 0;
    int line = 1;
    int column = 1;
    bool space_before = false; // blanks or a comment between this token and the one before
};

// Splits text into tokens ending with Tok::End. Newlines inside ( ) are dropped,
// brackets must pair up. first_line numbers the first line of text.
std::vector<Token> tokenize(const std::string &text, int first_line = 1);

// False when text ends inside an open ( or [, so that more lines are needed to
// finish its last statement.
bool input_complete(const std::string &text);

// A human name of a token for error texts: "')'", "a number", "the end of the input".
std::string describe(const Token &t);

} // namespace tessel::lang
