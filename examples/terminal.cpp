// A calculator in a window used as a terminal: the program writes prompts
// and results through a stream on unit 0 and reads the lines the user types
// (or pastes) through a stream on unit 5. Each result also goes to standard
// output.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include <ravendel/ravendel.h>

namespace {

// Expressions: numbers, + - * /, unary minus and parentheses.
class Parser {
public:
    // The parser copies the line and starts at position 0 with no error, so each Parser object is
    // meant to parse its text once.
    explicit Parser(const std::string& text) : s_(text) {}

    // Recursive descent: sum handles + and -, product handles * and /, and factor handles unary
    // minus, parentheses and numbers. Each error is set only while error_ is empty, so the first
    // one found is the one reported. For example, with "2 3" sum returns 2, skip stops at '3', and
    // the result is "unexpected '3'".
    bool parse(double& value, std::string& error) {
        value = sum();
        skip();
        if (error_.empty() && pos_ < s_.size()) error_ = "unexpected '" + std::string(1, s_[pos_]) + "'";
        error = error_;
        return error_.empty();
    }

private:
    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    bool take(char c) {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    double sum() {
        double v = product();
        for (;;) {
            if (take('+'))
                v += product();
            else if (take('-'))
                v -= product();
            else
                return v;
        }
    }
    double product() {
        double v = factor();
        for (;;) {
            if (take('*')) {
                v *= factor();
            } else if (take('/')) {
                double d = factor();
                // Dividing by zero records the error but yields 0, so parsing carries on to the
                // end without producing an infinity.
                if (d == 0 && error_.empty()) error_ = "division by zero";
                v = d == 0 ? 0 : v / d;
            } else {
                return v;
            }
        }
    }
    double factor() {
        // Unary minus recurses, so "--4" gives 4 and "-(1+2)" gives -3.
        if (take('-')) return -factor();
        if (take('(')) {
            double v = sum();
            if (!take(')') && error_.empty()) error_ = "missing ')'";
            return v;
        }
        skip();
        size_t used = 0;
        double v = 0;
        try {
            // std::stod reads as much of the rest as forms a number, such as 1e3 giving 1000. It
            // throws when nothing there is a number or the value is out of range, and the catch
            // below handles both cases.
            v = std::stod(s_.substr(pos_), &used);
        } catch (...) {
            if (error_.empty()) error_ = pos_ < s_.size() ? "unexpected '" + std::string(1, s_[pos_]) + "'" : "number expected";
            // Jumping to the end makes every later take fail and leaves nothing for parse's check
            // for leftover characters.
            pos_ = s_.size();
            return 0;
        }
        pos_ += used;
        return v;
    }

    std::string s_;
    size_t pos_ = 0;
    std::string error_;
};

int initial_settings() {
    menu_append(1, 4, "&File", cb_none);
    menu_append(1, 4, "E&xit", cb_exit);
    menu_append(2, 4, "&Edit", cb_none);
    menu_append(2, 4, "&Paste\tShift+Ins", cb_paste);
    menu_append(2, 4, "&Clear Paste", cb_clear_paste);
    menu_append(2, 4, "Select &Text", cb_select_text);
    menu_append(2, 4, "C&opy\tCtrl+Ins", cb_copy);
    menu_append(3, 4, "&Window", cb_none);
    menu_append(3, 4, "&Input", cb_input);
    menu_append(3, 4, "&Status Bar", cb_status_bar);
    menu_append(4, 4, "&Help", cb_none);
    menu_append(4, 4, "&About", cb_about);
    return 1;
}

void main_program() {
    about_set_text("Terminal example\nA calculator in a window used as a terminal.");
    std::iostream& out = rv::unit_stream(0);
    std::iostream& in = rv::unit_stream(5);
    out << "Calculator: type an expression such as 12 * (3 + 4), or quit." << '\n';
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    for (;;) {
        out << "> " << std::flush;
        // The loop ends when the input stream ends or the line is exactly "quit".
        if (!std::getline(in, line) || line == "quit") break;
        // Lines made only of spaces are skipped. A line holding a tab still reaches the parser.
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        double value = 0;
        std::string error;
        if (Parser(line).parse(value, error)) {
            char text[64];
            // %.10g keeps ten significant digits, so 1/3 prints as 0.3333333333.
            std::snprintf(text, sizeof text, "%.10g", value);
            out << "= " << text << '\n';
            std::printf("%s = %s\n", line.c_str(), text);
        } else {
            out << "error: " << error << '\n';
            std::printf("%s: error: %s\n", line.c_str(), error.c_str());
        }
        std::fflush(stdout);
    }
    out << "Bye." << '\n';
    std::printf("bye\n");
    std::fflush(stdout);
}

}  // namespace

RAVENDEL_PROGRAM(initial_settings, main_program)
