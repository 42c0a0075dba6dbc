#pragma once

#include <functional>
#include <string>
#include <string_view>

// Checking a typed answer against a meaning. Both are Windows-1250 bytes and
// are compared exactly: case, accents and blanks inside the text count.
class AnswerMatch
{
public:
    AnswerMatch() = delete;

    // The text without blanks (space, tab, line ends) at either end.
    static std::string_view trimBlanks(std::string_view text);

    // Gives `take` each form of the meaning an answer may have: the whole
    // meaning, then each comma part, all without notes and outer blanks, until
    // `take` returns true. True when it did.
    static bool anyAnswerForm(std::string_view meaning, const std::function<bool(std::string_view form)> &take);
};

// The text without its parenthesised stretches. Parentheses do not nest: the
// first ")" ends a stretch, an unclosed "(" drops the rest, and a ")" outside
// a stretch stays.
std::string StripParentheses(std::string_view text);

// True when the answer is the whole meaning or one of its comma parts, once
// parenthesised notes are gone. Blanks around the answer and around each part
// do not count, and an empty answer is never right.
bool MatchAnswer(std::string_view meaning, std::string_view answer);
