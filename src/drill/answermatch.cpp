/*
 * Decides whether a typed answer matches a meaning: parenthesised notes are dropped, then the
 * whole meaning and each comma part, trimmed of outer blanks, are compared byte for byte with the
 * trimmed answer.
 */
#include "answermatch.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string_view AnswerMatch::trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string StripParentheses(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool skipping = false;
    // The ")" that ends a stretch is dropped too: "dog (animal), hound" becomes "dog , hound".
    for (char c : text) {
        if (skipping)
            skipping = c != ')';
        else if (c == '(')
            skipping = true;
        else
            out.push_back(c);
    }
    return out;
}

bool AnswerMatch::anyAnswerForm(std::string_view meaning, const std::function<bool(std::string_view form)> &take)
{
    const std::string stripped = StripParentheses(meaning);
    const std::string_view m = trimBlanks(stripped);
    if (take(m))
        return true;
    // A blank typed after a comma is no part of the word that follows it.
    size_t start = 0;
    for (;;) {
        const size_t comma = m.find(',', start);
        // The last part has no comma; substr() clamps the npos length to the rest, so "dog ,
        // hound" gives "dog" then "hound".
        if (take(trimBlanks(m.substr(start, comma - start))))
            return true;
        if (comma == std::string_view::npos)
            return false;
        start = comma + 1;
    }
}

bool MatchAnswer(std::string_view meaning, std::string_view answer)
{
    answer = AnswerMatch::trimBlanks(answer);
    // Checked first, since an empty part, as in "a,,b", would otherwise match an empty answer.
    return !answer.empty()
           && AnswerMatch::anyAnswerForm(meaning, [answer](std::string_view form) { return form == answer; });
}
