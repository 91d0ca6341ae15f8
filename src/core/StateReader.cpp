/*
 * Parses a saved state's XML text into a value tree by recursive descent over a string_view that
 * only moves forward. read first bounds the length and checks strict UTF-8, then a Reader walks
 * the document: an optional byte-order mark and declaration, space and comments, exactly one root
 * element, and nothing after it. element recurses once per child and shares its element and
 * attribute counters with the whole document, so the caps hold across all nesting levels. Any
 * failure anywhere returns nothing and discards the partial tree.
 */
#include "core/StateReader.h"

#include <string>
#include <string_view>

namespace brint::quorin47
{
namespace
{
bool isSpace (char c)
{
    // Only XML's four white-space characters count, so any other control character outside a
    // quoted value makes the read fail.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameStart (char c)
{
    // ASCII letters and underscore only: a name starting with a non-ASCII letter is refused.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '.';
}

// Encodes one code point as one to four UTF-8 bytes; for example, U+00E9 becomes 0xC3 0xA9.
void appendUtf8 (std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char> (c);
    else if (c < 0x800)
    {
        out += static_cast<char> (0xC0 | (c >> 6));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char> (0xE0 | (c >> 12));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char> (0xF0 | (c >> 18));
        out += static_cast<char> (0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
}

class Reader
{
public:
    explicit Reader (std::string_view text)
        : rest (text)
    {
    }

    std::optional<juce::ValueTree> document()
    {
        if (rest.starts_with ("\xEF\xBB\xBF"))
            rest.remove_prefix (3);
        skipSpace();
        // A declaration counts only when '<?xml' is followed by white space. It is skipped whole
        // up to '?>' without its content being checked, and one without '?>' fails the read.
        if (rest.starts_with ("<?xml") && rest.size() > 5 && isSpace (rest[5]) && ! skipPast ("?>"))
            return std::nullopt;
        if (! skipMisc())
            return std::nullopt;
        // Depth counts from 1 at the root, so maximumDepth 32 allows the root and 31 levels below
        // it.
        auto root = element (1);
        // Comments and space may follow the root, but any other text, a second root included,
        // refuses the whole document.
        if (! root || ! skipMisc() || ! rest.empty())
            return std::nullopt;
        return root;
    }

private:
    void skipSpace()
    {
        while (! rest.empty() && isSpace (rest.front()))
            rest.remove_prefix (1);
    }

    // Moves past the first occurrence of the terminator; when there is none, rest is left
    // unchanged and the call fails.
    bool skipPast (std::string_view terminator)
    {
        const auto end = rest.find (terminator);
        if (end == std::string_view::npos)
            return false;
        rest.remove_prefix (end + terminator.size());
        return true;
    }

    // White space and comments, which may stand between elements.
    bool skipMisc()
    {
        for (skipSpace(); rest.starts_with ("<!--"); skipSpace())
            if (! skipPast ("-->"))
                return false;
        return true;
    }

    bool take (char c)
    {
        if (rest.empty() || rest.front() != c)
            return false;
        rest.remove_prefix (1);
        return true;
    }

    std::optional<std::string_view> name()
    {
        if (rest.empty() || ! isNameStart (rest.front()))
            return std::nullopt;
        // Starts at 1 because the first character was already checked by isNameStart.
        std::size_t n = 1;
        while (n < rest.size() && isNameChar (rest[n]))
            ++n;
        const auto found = rest.substr (0, n);
        rest.remove_prefix (n);
        return found;
    }

    // The value between the quotes, its character references resolved.
    std::optional<std::string> quotedValue()
    {
        // The value ends at the first matching quote, so the other kind of quote may appear inside
        // it. A raw '<' is refused, and every '&' must begin a reference that resolve knows, so a
        // lone ampersand fails the read.
        if (rest.empty() || (rest.front() != '"' && rest.front() != '\''))
            return std::nullopt;
        const char quote = rest.front();
        rest.remove_prefix (1);
        const auto end = rest.find (quote);
        if (end == std::string_view::npos)
            return std::nullopt;
        const auto raw = rest.substr (0, end);
        rest.remove_prefix (end + 1);

        std::string value;
        for (std::size_t i = 0; i < raw.size();)
        {
            const char c = raw[i];
            if (c == '<')
                return std::nullopt;
            if (c != '&')
            {
                value += c;
                ++i;
                continue;
            }
            // Takes the nearest ';' after the '&': for raw "&amp;" with i 0 the semicolon is at 4,
            // and substr (1, 3) passes "amp" to resolve.
            const auto semicolon = raw.find (';', i);
            if (semicolon == std::string_view::npos)
                return std::nullopt;
            const auto reference = resolve (raw.substr (i + 1, semicolon - i - 1));
            if (! reference)
                return std::nullopt;
            appendUtf8 (value, *reference);
            i = semicolon + 1;
        }
        return value;
    }

    // Accepts only the five predefined entities and numeric references. The hex marker must be a
    // lowercase 'x', while hex digits may be either case. Eight digits at most keep the sum within
    // 32 bits before the range check; for example, "#x41" yields 65.
    static std::optional<char32_t> resolve (std::string_view reference)
    {
        if (reference == "lt")
            return U'<';
        if (reference == "gt")
            return U'>';
        if (reference == "amp")
            return U'&';
        if (reference == "quot")
            return U'"';
        if (reference == "apos")
            return U'\'';
        if (! reference.starts_with ("#") || reference.size() < 2)
            return std::nullopt;
        const bool hex = reference[1] == 'x';
        const auto digits = reference.substr (hex ? 2 : 1);
        // Catches "#x" or "#" with no digits, as well as overlong digit runs.
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        char32_t code = 0;
        for (const char d : digits)
        {
            int digit = -1;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            if (digit < 0)
                return std::nullopt;
            code = code * (hex ? 16u : 10u) + static_cast<char32_t> (digit);
        }
        // A string holds no zero, and no surrogate or code point past Unicode's end is a character.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return std::nullopt;
        return code;
    }

    std::optional<juce::ValueTree> element (int depth)
    {
        // The element counter rises before '<' is checked and spans the whole document, so the
        // 4096 cap counts every element opened, not the children of one parent.
        if (depth > StateReader::maximumDepth || ++elements > StateReader::maximumElements || ! take ('<'))
            return std::nullopt;
        const auto type = name();
        if (! type)
            return std::nullopt;
        juce::ValueTree tree{ juce::Identifier (juce::String (type->data(), type->size())) };

        for (;;)
        {
            // The length before skipping shows whether white space preceded the attribute, which
            // XML requires, so '<a b="1"c="2">' is refused.
            const auto before = rest.size();
            skipSpace();
            // A '/' must be followed at once by '>', giving an element with no children.
            if (take ('/'))
                return take ('>') ? std::optional (tree) : std::nullopt;
            if (take ('>'))
                break;
            const bool spaced = rest.size() != before;
            const auto attribute = name();
            if (! spaced || ! attribute || ++attributes > StateReader::maximumAttributes)
                return std::nullopt;
            skipSpace();
            if (! take ('='))
                return std::nullopt;
            skipSpace();
            const auto value = quotedValue();
            const juce::Identifier key (juce::String (attribute->data(), attribute->size()));
            // A repeated attribute name refuses the document rather than keeping either value.
            if (! value || tree.hasProperty (key))
                return std::nullopt;
            tree.setProperty (key, juce::String::fromUTF8 (value->data(), static_cast<int> (value->size())), nullptr);
        }

        // Content: child elements, with white space and comments between them, and nothing else.
        for (;;)
        {
            if (! skipMisc())
                return std::nullopt;
            // The closing name must match the opening one exactly; space is allowed before '>' but
            // not between '</' and the name.
            if (rest.starts_with ("</"))
            {
                rest.remove_prefix (2);
                const auto closing = name();
                skipSpace();
                if (! closing || *closing != *type || ! take ('>'))
                    return std::nullopt;
                return tree;
            }
            // Each child's failure propagates straight up, so one bad element anywhere empties the
            // whole result.
            auto child = element (depth + 1);
            if (! child)
                return std::nullopt;
            tree.appendChild (*child, nullptr);
        }
    }

    std::string_view rest;
    // Shared by every level of the recursion, so the caps apply to the document as a whole.
    int elements = 0, attributes = 0;
};
} // namespace

// Fully decodes each multibyte sequence: the lead byte fixes how many continuation bytes follow
// and the smallest code point that length may encode. For example, 0xC0 0x80 decodes to 0, below
// the two-byte minimum of 0x80, so that overlong form is refused.
bool StateReader::isValidUtf8 (const char* text, std::size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    for (std::size_t i = 0; i < length;)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        char32_t code = 0, smallest = 0;
        if ((lead & 0xE0) == 0xC0)
            extra = 1, code = lead & 0x1Fu, smallest = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, code = lead & 0x0Fu, smallest = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, code = lead & 0x07u, smallest = 0x10000;
        else
            return false;
        // length - i counts the bytes from the lead on, so it must exceed extra; a sequence cut
        // off by the end of the text is refused before any byte past the end is read.
        if (length - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3Fu);
        }
        // The upper bound also refuses leads 0xF5 to 0xF7, whose sequences decode above U+10FFFF,
        // for example 0xF5 gives at least 0x140000.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<juce::ValueTree> StateReader::read (const char* text, std::size_t length)
{
    // Size and encoding are checked before any parsing, so the Reader compares only ASCII
    // punctuation and copies every other byte through.
    if (text == nullptr || length > maximumBytes || ! isValidUtf8 (text, length))
        return std::nullopt;
    return Reader ({ text, length }).document();
}
} // namespace brint::quorin47
