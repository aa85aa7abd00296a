// The lexer of the host's language: text to tokens, with the bracket nesting that
// decides what a newline means.
#include "lang_lexer.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace tessel::lang {

namespace {

// The cast to unsigned char is required: std::isalpha is undefined for negative values, which
// bytes above 0x7F have where char is signed. An underscore cannot begin a name, so _x is refused
// as an unexpected character.
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_name_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Printable ASCII comes back in quotes; other bytes are spelled in hex, high four bits first, so a
// stray 0x01 reads as "byte 0x01".
std::string quote_char(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
    static const char hex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

// Decimal text to the nearest double. from_chars rounds correctly; for magnitudes
// beyond the double range it reports out_of_range, where strtod gives the
// correctly rounded ±Inf or ±0 (the program runs in the "C" locale).
double to_double(const std::string &lexeme)
{
    double d = 0;
    auto r = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), d);
    if (r.ec == std::errc::result_out_of_range) d = std::strtod(lexeme.c_str(), nullptr);
    return d;
}

// Walks the text once with i_. Each step() consumes at least one character or throws, so run()
// ends. start() stamps a token with the current position and so must be called before i_ moves;
// emit() appends the token and clears space_. run() moves out_ away, so an object is good for one
// run.
class Lexer {
public:
    Lexer(const std::string &text, int first_line) : s_(text), line_(first_line) {}

    // Tokens up to the end; with allow_open, an unclosed group at the end is
    // no error and open_at_end() tells about it.
    std::vector<Token> run(bool allow_open)
    {
        while (i_ < s_.size()) step();
        if (!open_.empty() && !allow_open) {
            // open_ is a stack, so its last token is the innermost unclosed group; for f([1 the
            // error points at the '['.
            const Token &o = open_.back();
            throw SyntaxError(o.line, o.column,
                              std::string(o.kind == Tok::LParen ? "'('" : "'['") +
                                  " is not closed");
        }
        Token end;
        end.kind = Tok::End;
        end.line = line_;
        end.column = column();
        end.space_before = space_;
        out_.push_back(end);
        return std::move(out_);
    }
    bool open_at_end() const { return !open_.empty(); }

private:
    int column() const { return static_cast<int>(i_ - line_start_) + 1; }

    [[noreturn]] void fail(const std::string &detail) const
    {
        throw SyntaxError(line_, column(), detail);
    }

    Token start(Tok kind) const
    {
        Token t;
        t.kind = kind;
        t.line = line_;
        t.column = column();
        t.space_before = space_ || out_.empty();
        return t;
    }

    void emit(Token t)
    {
        out_.push_back(std::move(t));
        space_ = false;
    }

    void step()
    {
        char c = s_[i_];
        if (c == ' ' || c == '\t' || c == '\r') {
            space_ = true;
            ++i_;
        } else if (c == '%') {
            while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            // The comment stops short of its newline, which the next step() handles as usual.
            space_ = true;
        } else if (c == '\n') {
            // The innermost group decides: a newline between the inputs of f in [f(1, 2)] is
            // dropped, but one in a [ ] that itself stands inside ( ) is kept.
            if (open_.empty() || open_.back().kind == Tok::LBracket) emit(start(Tok::Newline));
            ++i_;
            ++line_;
            line_start_ = i_;
            // Set after emit(), which clears it, so that the first token of the next line counts
            // as separated.
            space_ = true;
        } else if (is_digit(c) || (c == '.' && i_ + 1 < s_.size() && is_digit(s_[i_ + 1]))) {
            // A '.' begins a number when a digit follows; a lone one ends up as an unexpected
            // character.
            number();
        } else if (is_name_start(c)) {
            Token t = start(Tok::Name);
            size_t j = i_;
            while (j < s_.size() && is_name_char(s_[j])) ++j;
            t.text = s_.substr(i_, j - i_);
            i_ = j;
            emit(std::move(t));
        } else if (c == '\'') {
            string();
        } else if (c == '(' || c == '[') {
            Token t = start(c == '(' ? Tok::LParen : Tok::LBracket);
            open_.push_back(t);
            ++i_;
            emit(std::move(t));
        } else if (c == ')' || c == ']') {
            Tok want = c == ')' ? Tok::LParen : Tok::LBracket;
            if (open_.empty()) fail(quote_char(c) + " has no opening " + (c == ')' ? "'('" : "'['"));
            const Token &o = open_.back();
            if (o.kind != want)
                fail(quote_char(c) + " cannot close the " + (o.kind == Tok::LParen ? "'('" : "'['") +
                     " of line " + std::to_string(o.line) + ", column " + std::to_string(o.column));
            open_.pop_back();
            Token t = start(c == ')' ? Tok::RParen : Tok::RBracket);
            ++i_;
            emit(std::move(t));
        } else if (c == ',' || c == ';' || c == '=' || c == '+' || c == '-') {
            Tok k = c == ',' ? Tok::Comma
                    : c == ';' ? Tok::Semicolon
                    : c == '=' ? Tok::Assign
                    : c == '+' ? Tok::Plus
                               : Tok::Minus;
            // Signs are tokens of their own and number tokens hold none; the space_before flags
            // let the parser tell [1 -2] from [1 - 2].
            Token t = start(k);
            ++i_;
            emit(std::move(t));
        } else {
            fail("unexpected character " + quote_char(c));
        }
    }

    // digits [. digits] [e [+-] digits], or . digits [e ...]
    void number()
    {
        Token t = start(Tok::Number);
        size_t j = i_;
        while (j < s_.size() && is_digit(s_[j])) ++j;
        if (j < s_.size() && s_[j] == '.') {
            ++j;
            while (j < s_.size() && is_digit(s_[j])) ++j;
        }
        if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
            size_t k = j + 1;
            if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
            if (k >= s_.size() || !is_digit(s_[k])) {
                // fail() reports the column of i_, so i_ moves to the 'e' first: 12e+ at the start
                // of a line is reported at column 3.
                i_ = j;
                fail("the exponent of a number needs digits");
            }
            while (k < s_.size() && is_digit(s_[k])) ++k;
            j = k;
        }
        // Rejects a number that runs into more text instead of splitting it: 1.2.3 stops at the
        // second '.', and the message quotes all of '1.2.3'.
        if (j < s_.size() && (is_name_char(s_[j]) || s_[j] == '.')) {
            size_t k = j;
            while (k < s_.size() && (is_name_char(s_[k]) || s_[k] == '.')) ++k;
            fail("malformed number '" + s_.substr(i_, k - i_) + "'");
        }
        t.text = s_.substr(i_, j - i_);
        t.number = to_double(t.text);
        i_ = j;
        emit(std::move(t));
    }

    // 'text' on one line; '' stands for one quote.
    void string()
    {
        Token t = start(Tok::String);
        size_t j = i_ + 1;
        for (;;) {
            // i_ still stands on the opening quote, so that is the place reported.
            if (j >= s_.size() || s_[j] == '\n') fail("the char row is not closed on its line");
            if (s_[j] == '\'') {
                // The pair has to be tested before the close, or 'it''s' would end after it; as
                // written it yields it's.
                if (j + 1 < s_.size() && s_[j + 1] == '\'') {
                    t.text += '\'';
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            t.text += s_[j++];
        }
        i_ = j;
        emit(std::move(t));
    }

    // A reference, so the text must outlive the lexer; both functions below finish with it while
    // their argument is alive.
    const std::string &s_;
    size_t i_ = 0;
    int line_;
    // Index in s_ of the current line's first character; columns are counted in bytes from it,
    // starting at 1.
    size_t line_start_ = 0;
    bool space_ = false;
    std::vector<Token> open_;
    std::vector<Token> out_;
};

} // namespace

std::vector<Token> tokenize(const std::string &text, int first_line)
{
    return Lexer(text, first_line).run(false);
}

bool input_complete(const std::string &text)
{
    try {
        Lexer lx(text, 1);
        // An unclosed group is tolerated here, other faults still throw: [1 2 makes the function
        // return false, while (1] returns true, since further lines could not repair it.
        lx.run(true);
        return !lx.open_at_end();
    } catch (const SyntaxError &) {
        return true; // running it reports the fault
    }
}

std::string describe(const Token &t)
{
    switch (t.kind) {
    // Gives the number as it was written, so 1e3 is not turned into 1000.
    case Tok::Number: return "the number " + t.text;
    case Tok::Name: return "the name '" + t.text + "'";
    case Tok::String: return "a char row";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBracket: return "'['";
    case Tok::RBracket: return "']'";
    case Tok::Comma: return "','";
    case Tok::Semicolon: return "';'";
    case Tok::Newline: return "the end of the line";
    case Tok::Assign: return "'='";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::End: return "the end of the input";
    }
    return "a token";
}

} // namespace tessel::lang
