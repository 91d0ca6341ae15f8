/*
 * Scans a state's XML text once, without building anything. It refuses the text when nesting
 * depth, element count or attribute count passes the StateTextGuard limits, when a comment, CDATA
 * section, processing instruction, closing tag or opening tag is left unclosed, or when it holds
 * any other '<!' construct. run jumps from one '<' to the next, markup chooses by what follows it,
 * and element walks an opening tag to its '>', with depth and counters shared across the whole
 * text.
 */
#include "core/StateTextGuard.h"

#include <cstring>
#include <string_view>

namespace brint::quorin47
{
namespace
{
class Scanner
{
public:
    Scanner (const char* text, std::size_t length)
        : rest (text, length)
    {
    }

    bool run()
    {
        while (! rest.empty())
        {
            const auto open = rest.find ('<');
            // Text between tags is not inspected at all.
            if (open == std::string_view::npos)
                return true;
            rest.remove_prefix (open);
            if (! markup())
                return false;
        }
        return true;
    }

private:
    bool skipPast (std::string_view terminator)
    {
        const auto end = rest.find (terminator);
        if (end == std::string_view::npos)
            return false;
        rest.remove_prefix (end + terminator.size());
        return true;
    }

    bool markup()
    {
        if (rest.starts_with ("<!--"))
            return skipPast ("-->");
        if (rest.starts_with ("<![CDATA["))
            return skipPast ("]]>");
        if (rest.starts_with ("<?"))
            return skipPast ("?>");
        if (rest.starts_with ("<!"))
            return false; // document type declarations (and with them entity definitions) are never ours
        if (rest.starts_with ("</"))
        {
            // A stray closing tag at depth zero is clamped, so extra closers cannot bank room for
            // deeper nesting later; names are not matched.
            depth = depth > 0 ? depth - 1 : 0;
            return skipPast (">");
        }
        return element();
    }

    // An opening tag: attributes are counted, quoted values skipped whole.
    bool element()
    {
        if (++elements > StateTextGuard::maximumElements)
            return false;
        rest.remove_prefix (1);
        char previous = 0;
        while (! rest.empty())
        {
            const char c = rest.front();
            // Quoted values are jumped over whole, so a '>', '<' or '=' inside them neither ends
            // the tag nor counts as an attribute.
            if (c == '"' || c == '\'')
            {
                const auto close = rest.find (c, 1);
                if (close == std::string_view::npos)
                    return false;
                rest.remove_prefix (close + 1);
                previous = c;
                continue;
            }
            rest.remove_prefix (1);
            // Each '=' outside quotes counts as one attribute.
            if (c == '=' && ++attributes > StateTextGuard::maximumAttributes)
                return false;
            if (c == '>')
            {
                // previous holds the character before '>' (a closing quote counts), so '<a/>'
                // leaves the depth alone while '<a>' raises it; the 33rd open level is refused.
                if (previous != '/' && ++depth > StateTextGuard::maximumDepth)
                    return false;
                return true;
            }
            // A '<' inside a tag, like text that ends before '>', is an unclosed tag and is
            // refused.
            if (c == '<')
                return false;
            previous = c;
        }
        return false;
    }

    std::string_view rest;
    int depth = 0, elements = 0, attributes = 0;
};
} // namespace

bool StateTextGuard::accepts (const char* text, std::size_t length)
{
    // The length check comes first, so text over 1048576 bytes is never scanned.
    return length <= maximumBytes && Scanner (text, length).run();
}
} // namespace brint::quorin47
