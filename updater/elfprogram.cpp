/*
 * Decides whether a byte image is an ELF executable this machine runs and, if so, finds the
 * program mark in its loaded data. read checks the header against the build's class, byte order
 * and architecture and collects the file ranges of the PT_LOAD segments. It then walks the section
 * table and hands each allocated section that has file bytes and lies wholly in one loaded range
 * to ProgramMark::find, taking the first identity found. Structures are copied out through at, so
 * a short or damaged file ends in a fault, not a read past its end. readFile maps a file and reads
 * it the same way.
 */
#include "elfprogram.h"

#include <QFile>
#include <QList>
#include <cstring>
#include <elf.h>
#include <link.h>

namespace ElfProgram
{

namespace
{

constexpr unsigned char ThisClass = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char ThisByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
constexpr ElfW(Half) ThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr ElfW(Half) ThisMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr ElfW(Half) ThisMachine = EM_386;
#elif defined(__arm__)
constexpr ElfW(Half) ThisMachine = EM_ARM;
#elif defined(__riscv)
constexpr ElfW(Half) ThisMachine = EM_RISCV;
#else
#error "the ELF machine of this architecture is not listed"
#endif

// A structure of the file at `offset`; none when the file ends before it does.
template <class T> std::optional<T> at(QByteArrayView file, quint64 offset)
{
    const quint64 size = quint64(file.size());
    // Subtracting instead of adding cannot overflow: with a 100-byte file, offset 90 and a 16-byte
    // T, 10 bytes remain, so none.
    if (offset > size || size - offset < sizeof(T))
        return std::nullopt;
    T t;
    std::memcpy(&t, file.data() + offset, sizeof t);
    return t;
}

// Bytes of the file from `offset`, `length` long; false when they run past its end.
bool inFile(QByteArrayView file, quint64 offset, quint64 length)
{
    const quint64 size = quint64(file.size());
    return offset <= size && length <= size - offset;
}

// Half-open range of file offsets, end one past the last byte.
struct Span {
    quint64 begin = 0;
    quint64 end = 0;
};

// A file without an entry point is refused as well.
bool thisMachine(const ElfW(Ehdr) & h)
{
    return std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == ThisClass &&
           h.e_ident[EI_DATA] == ThisByteOrder && h.e_ident[EI_VERSION] == EV_CURRENT &&
           h.e_machine == ThisMachine && (h.e_type == ET_EXEC || h.e_type == ET_DYN) &&
           h.e_entry != 0;
}

// The file's bytes that the loader maps; none when the program headers are unreadable.
std::optional<QList<Span>> loadedSpans(QByteArrayView file, const ElfW(Ehdr) & h)
{
    // e_phnum is 16 bits wide, so the product cannot overflow; once the whole table is in the
    // file, every `p` below holds a value.
    if (h.e_phnum == 0 || h.e_phentsize != sizeof(ElfW(Phdr)) ||
        !inFile(file, h.e_phoff, quint64(h.e_phnum) * sizeof(ElfW(Phdr))))
        return std::nullopt;
    QList<Span> spans;
    for (quint64 i = 0; i < h.e_phnum; ++i) {
        const auto p = at<ElfW(Phdr)>(file, h.e_phoff + i * sizeof(ElfW(Phdr)));
        // A segment of memory only, with no file bytes, adds no span; the inFile check keeps
        // p_offset + p_filesz within the file size.
        if (p->p_type == PT_LOAD && p->p_filesz > 0 && inFile(file, p->p_offset, p->p_filesz))
            spans << Span{p->p_offset, p->p_offset + p->p_filesz};
    }
    return spans;
}

// A range counts only when one span holds all of it; one that crosses from one span into the next
// does not.
bool loaded(const QList<Span> &spans, quint64 begin, quint64 end)
{
    for (const Span &s : spans) {
        if (begin >= s.begin && end <= s.end)
            return true;
    }
    return false;
}

// The number of section headers; a file with more than fit in its header keeps the count in
// the first section's size.
quint64 sectionCount(QByteArrayView file, const ElfW(Ehdr) & h)
{
    // An e_shoff of 0 means there is no section table, and the count stays 0.
    if (h.e_shnum != 0 || h.e_shoff == 0)
        return h.e_shnum;
    const auto first = at<ElfW(Shdr)>(file, h.e_shoff);
    return first ? first->sh_size : 0;
}

} // namespace

Reading read(QByteArrayView file)
{
    const auto header = at<ElfW(Ehdr)>(file, 0);
    if (!header || !thisMachine(*header))
        return {Fault::NotThisMachine, {}};
    const std::optional<QList<Span>> spans = loadedSpans(file, *header);
    if (!spans)
        return {Fault::NotThisMachine, {}};
    const quint64 count = sectionCount(file, *header);
    // The division bounds the count first, so the product below cannot wrap: a 6400-byte file
    // allows at most 100 headers of 64 bytes.
    if (header->e_shentsize != sizeof(ElfW(Shdr)) ||
        count > quint64(file.size()) / sizeof(ElfW(Shdr)) ||
        !inFile(file, header->e_shoff, count * sizeof(ElfW(Shdr))))
        return {Fault::NoMark, {}};
    for (quint64 i = 0; i < count; ++i) {
        const auto s = at<ElfW(Shdr)>(file, header->e_shoff + i * sizeof(ElfW(Shdr)));
        if (!(s->sh_flags & SHF_ALLOC) || s->sh_type == SHT_NOBITS || s->sh_size == 0 ||
            !inFile(file, s->sh_offset, s->sh_size) ||
            !loaded(*spans, s->sh_offset, s->sh_offset + s->sh_size))
            continue;
        const auto identity =
            ProgramMark::find(file.sliced(qsizetype(s->sh_offset), qsizetype(s->sh_size)));
        // Sections are tried in table order, and a mark in a later section is not looked at.
        if (identity)
            return {Fault::None, *identity};
    }
    return {Fault::NoMark, {}};
}

Reading readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {Fault::NotThisMachine, {}};
    const uchar *data = file.map(0, file.size());
    if (!data)
        return {Fault::NotThisMachine, {}};
    return read(QByteArrayView(data, file.size()));
}

} // namespace ElfProgram
