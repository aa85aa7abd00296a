// The parser of the host's language: tokens to statements, by recursive descent.
#include "lang_parser.hpp"

#include <cmath>
#include <limits>

namespace tessel::lang {

namespace {

// expression() turns these names into values before it looks for a variable, so a program could
// not read back a variable called that. The match is case-sensitive: inf is an ordinary name.
bool is_literal_name(const std::string &s)
{
    return s == "true" || s == "false" || s == "NaN" || s == "Inf";
}

// Recursive descent over t_ with the cursor p_. tokenize() ends the list with Tok::End and the
// parser does not step past it, so cur() stays in range. t_ is not changed after construction,
// which lets methods hold Token references while p_ moves on.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    std::vector<Statement> program()
    {
        std::vector<Statement> out;
        for (;;) {
            while (is(Tok::Newline) || is(Tok::Semicolon) || is(Tok::Comma)) ++p_;
            if (is(Tok::End)) return out;
            Statement s = statement();
            // Of the separators, ';' alone suppresses the display. Two statements need one between
            // them: a = 1 b = 2 fails at b.
            if (is(Tok::Semicolon)) {
                s.show = false;
                ++p_;
            } else if (is(Tok::Comma) || is(Tok::Newline)) {
                ++p_;
            } else if (!is(Tok::End)) {
                fail(cur(), "expected ';', ',' or a new line after the statement, found " +
                                describe(cur()));
            }
            out.push_back(std::move(s));
        }
    }

private:
    const Token &cur() const { return t_[p_]; }
    // Clamped to the closing Tok::End, so looking ahead at the end of the input is allowed.
    const Token &peek(size_t k) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
    bool is(Tok k) const { return cur().kind == k; }

    [[noreturn]] static void fail(const Token &at, const std::string &detail)
    {
        throw SyntaxError(at.line, at.column, detail);
    }

    void expect(Tok k, const std::string &what)
    {
        if (!is(k)) fail(cur(), "expected " + what + ", found " + describe(cur()));
        ++p_;
    }

    Statement statement()
    {
        Statement s;
        s.line = cur().line;
        s.column = cur().column;
        if (is(Tok::Name) && peek(1).kind == Tok::Assign) {
            if (is_literal_name(cur().text)) fail(cur(), "'" + cur().text + "' cannot be assigned to");
            s.kind = Statement::Kind::Assign;
            s.names.push_back(cur().text);
            p_ += 2;
            s.expr = expression(false);
            return s;
        }
        // Tried before the matrix reading, since both begin with '['. On failure s.names is left
        // untouched and the bracket is read again as a bare statement.
        if (is(Tok::LBracket) && output_list(s.names)) {
            s.kind = Statement::Kind::MultiAssign;
            // Kept so that the error can point at the start of the right side after expression()
            // has moved on.
            const Token &at = cur();
            s.expr = expression(false);
            if (s.expr.kind != Expr::Kind::Call)
                fail(at, "the right side of [...] = must be a call NAME(...)");
            return s;
        }
        s.kind = Statement::Kind::Bare;
        s.expr = expression(false);
        return s;
    }

    // [N1, N2 ...] = : on success consumes it up to and including '='; otherwise
    // leaves the position alone so that the bracket reads as a matrix.
    bool output_list(std::vector<std::string> &names)
    {
        size_t q = p_ + 1;
        std::vector<std::string> got;
        while (t_[q].kind == Tok::Name) {
            got.push_back(t_[q].text);
            ++q;
            // A comma after a name is optional, so [a b], [a, b] and [a, b,] are all accepted.
            if (t_[q].kind == Tok::Comma) ++q;
        }
        // The order of the tests matters: t_[q + 1] is read only when t_[q] is ']', which cannot
        // be the last token.
        if (got.empty() || t_[q].kind != Tok::RBracket || t_[q + 1].kind != Tok::Assign) return false;
        // Checked only now that '=' was seen, because [true false] without it is a valid matrix.
        for (size_t k = p_ + 1; k < q; ++k)
            if (t_[k].kind == Tok::Name && is_literal_name(t_[k].text))
                fail(t_[k], "'" + t_[k].text + "' cannot be assigned to");
        names = std::move(got);
        p_ = q + 2;
        return true;
    }

    // in_brackets: the innermost group is [ ], where a space separates entries.
    Expr expression(bool in_brackets)
    {
        const Token &tok = cur();
        // Parsing and evaluation recurse once per level; bound the stack they use.
        if (depth_ >= kMaxDepth)
            fail(tok, "values are nested more than " + std::to_string(kMaxDepth) + " levels deep");
        // Raises depth_ for the lifetime of this call and lowers it on each return and on a throw.
        // Brackets and call inputs both come back through expression(), so f([f(1)]) reaches depth
        // 4.
        struct Level {
            int &d;
            explicit Level(int &x) : d(++x) {}
            ~Level() { --d; }
        } level(depth_);
        Expr e;
        e.line = tok.line;
        e.column = tok.column;
        switch (tok.kind) {
        case Tok::Plus:
        case Tok::Minus: {
            // The sign is folded into the number, not kept as an operation, so -x and --1 are
            // refused below.
            bool negative = tok.kind == Tok::Minus;
            ++p_;
            const Token &n = cur();
            // Turns [1 - 2] away, while [1 -2] is two entries; outside [ ], x = - 2 is accepted.
            if (in_brackets && n.space_before)
                fail(tok, "inside [ ] a sign must be written next to its number");
            double v;
            if (n.kind == Tok::Number)
                v = n.number;
            else if (n.kind == Tok::Name && n.text == "Inf")
                v = std::numeric_limits<double>::infinity();
            else if (n.kind == Tok::Name && n.text == "NaN")
                v = std::numeric_limits<double>::quiet_NaN();
            else
                fail(tok, "a sign can only stand before a number");
            ++p_;
            e.kind = Expr::Kind::Number;
            e.number = negative ? -v : v;
            return e;
        }
        case Tok::Number:
            ++p_;
            e.kind = Expr::Kind::Number;
            e.number = tok.number;
            return e;
        case Tok::String:
            ++p_;
            e.kind = Expr::Kind::String;
            e.text = tok.text;
            return e;
        case Tok::LBracket:
            return matrix();
        case Tok::Name:
            ++p_;
            if (tok.text == "true" || tok.text == "false") {
                e.kind = Expr::Kind::Bool;
                e.flag = tok.text == "true";
                return e;
            }
            if (tok.text == "Inf" || tok.text == "NaN") {
                e.kind = Expr::Kind::Number;
                e.number = tok.text == "Inf" ? std::numeric_limits<double>::infinity()
                                             : std::numeric_limits<double>::quiet_NaN();
                return e;
            }
            e.text = tok.text;
            // Inside [ ], "f (1)" is two entries and "f(1)" a call.
            if (is(Tok::LParen) && !(in_brackets && cur().space_before)) {
                e.kind = Expr::Kind::Call;
                ++p_;
                if (!is(Tok::RParen)) {
                    for (;;) {
                        // Parentheses switch back to plain spacing, so in [f(- 1) 2] the space
                        // after the sign is accepted. After a comma another input must follow:
                        // f(1,) fails on the ')'.
                        e.args.push_back(expression(false));
                        if (!is(Tok::Comma)) break;
                        ++p_;
                    }
                }
                expect(Tok::RParen, "',' or ')' in the inputs of " + e.text);
                return e;
            }
            e.kind = Expr::Kind::Name;
            return e;
        default:
            fail(tok, "expected a value, found " + describe(tok));
        }
    }

    // [ entries separated by spaces or commas; rows by ';' or new lines ]
    Expr matrix()
    {
        Expr e;
        e.kind = Expr::Kind::Matrix;
        e.line = cur().line;
        e.column = cur().column;
        ++p_;
        std::vector<Expr> row;
        bool after_comma = false;
        for (;;) {
            const Token &tok = cur();
            if (tok.kind == Tok::RBracket) {
                ++p_;
                break;
            }
            if (tok.kind == Tok::Semicolon || tok.kind == Tok::Newline) {
                // Empty rows vanish, so [1;;2] has two rows, as does a matrix with a line break
                // after its ';'. An empty [ ] keeps no rows at all, which the interpreter turns
                // into a 0-by-0 double.
                if (!row.empty()) e.rows.push_back(std::move(row));
                // A moved-from vector has an unspecified state; clear() makes it usable for the
                // next row.
                row.clear();
                after_comma = false;
                ++p_;
                continue;
            }
            if (tok.kind == Tok::Comma) {
                // A comma may end a row or the matrix, as in [1, 2,], but may not come first or
                // follow another comma.
                if (row.empty() || after_comma) fail(tok, "',' with no entry before it");
                after_comma = true;
                ++p_;
                continue;
            }
            if (tok.kind == Tok::End) fail(tok, "'[' is not closed");
            // Tokens can touch without a blank between them, so [1'a'] and [1-2] are stopped here.
            if (!row.empty() && !after_comma && !tok.space_before)
                fail(tok, "entries of [ ] must be separated by a space or a comma");
            row.push_back(expression(true));
            after_comma = false;
        }
        if (!row.empty()) e.rows.push_back(std::move(row));
        return e;
    }

    static constexpr int kMaxDepth = 256;
    std::vector<Token> t_;
    size_t p_ = 0;
    int depth_ = 0;
};

} // namespace

std::vector<Statement> parse(const std::string &text, int first_line)
{
    // Tokenizing finishes first, so a bad character on the last line is reported ahead of a
    // grammar error on the first.
    return Parser(tokenize(text, first_line)).program();
}

} // namespace tessel::lang
