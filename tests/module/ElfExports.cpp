/*
 * Reads a 64-bit ELF file whole into memory and lists the symbol names its dynamic symbol table
 * exports, and builds the path of the Linux binary inside a VST3 bundle. exportedSymbols walks the
 * section headers and picks each SHT_DYNSYM section. It finds that section's string table through
 * sh_link and keeps each defined symbol with global, weak or GNU-unique binding and default or
 * protected visibility. Every structure is copied out through readAt, which throws
 * std::runtime_error when the bytes run past the end of the file.
 */
#include "module/ElfExports.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace brint::quorin47::testing
{
namespace
{
template <typename T>
T readAt (const std::vector<char>& bytes, size_t offset)
{
    // The test is split so it cannot wrap: the offset is first kept within the file, then the
    // bytes left are compared with sizeof (T). In a 100-byte file an 8-byte T at offset 93 has 7
    // bytes left and throws, while offset 92 succeeds.
    if (offset > bytes.size() || bytes.size() - offset < sizeof (T))
        throw std::runtime_error ("ELF structure beyond the end of the file");
    T value;
    // memcpy rather than a pointer cast, since the offset need not be aligned for T.
    std::memcpy (&value, bytes.data() + offset, sizeof (T));
    return value;
}
} // namespace

std::vector<std::string> exportedSymbols (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    if (! file)
        throw std::runtime_error ("cannot open " + path);
    // Reads the whole file. The extra parentheses around the first iterator keep the line from
    // parsing as a function declaration.
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());

    const auto header = readAt<Elf64_Ehdr> (bytes, 0);
    // Only the magic bytes and the 64-bit class are checked, so the fields are read in the host's
    // byte order.
    if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        throw std::runtime_error (path + " is not a 64-bit ELF file");

    std::vector<std::string> names;
    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        // Headers are stepped by the e_shentsize the file declares, not by sizeof (Elf64_Shdr).
        const auto section = readAt<Elf64_Shdr> (bytes, header.e_shoff + i * header.e_shentsize);
        if (section.sh_type != SHT_DYNSYM)
            continue;
        // sh_link of a dynamic symbol table is the index of its string table's section header;
        // only that header's sh_offset is used below.
        const auto strings = readAt<Elf64_Shdr> (bytes, header.e_shoff + section.sh_link * header.e_shentsize);
        // Only whole entries are read, so a trailing piece shorter than sizeof (Elf64_Sym) is
        // ignored.
        for (size_t offset = section.sh_offset; offset + sizeof (Elf64_Sym) <= section.sh_offset + section.sh_size;
             offset += sizeof (Elf64_Sym))
        {
            const auto symbol = readAt<Elf64_Sym> (bytes, offset);
            const auto binding = ELF64_ST_BIND (symbol.st_info);
            const auto visibility = ELF64_ST_VISIBILITY (symbol.st_other);
            const bool defined = symbol.st_shndx != SHN_UNDEF;
            const bool bound = binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE;
            const bool visible = visibility == STV_DEFAULT || visibility == STV_PROTECTED;
            // Imports, locals, hidden or internal symbols and nameless entries, such as the null
            // entry at index 0, are all dropped.
            if (defined && bound && visible && symbol.st_name != 0)
            {
                const auto start = strings.sh_offset + symbol.st_name;
                if (start >= bytes.size())
                    throw std::runtime_error ("symbol name beyond the end of the file");
                // strnlen is bounded by the end of the file, so a name without a terminator stops
                // at the last byte.
                names.emplace_back (bytes.data() + start, strnlen (bytes.data() + start, bytes.size() - start));
            }
        }
    }
    return names;
}

// Takes the last path component, cuts its last five characters by length and appends the result
// under Contents/x86_64-linux. For example, "/x/A.vst3" gives
// "/x/A.vst3/Contents/x86_64-linux/A.so".
std::string linuxModuleBinary (const std::string& bundle)
{
    const auto slash = bundle.find_last_of ('/');
    auto name = bundle.substr (slash == std::string::npos ? 0 : slash + 1);
    name = name.substr (0, name.size() - std::strlen (".vst3"));
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}
} // namespace brint::quorin47::testing
