#pragma once

// Constants and byte helpers of the Jet 4 file format (Access 2000-2003 .mdb files).
// Every multi-byte number in the format is little-endian.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mdbwriter::jet {

inline constexpr int kPageSize = 4096;

/// Page types (first byte of a page).
inline constexpr std::uint8_t kPageHeader = 0x00;
inline constexpr std::uint8_t kPageData = 0x01;
inline constexpr std::uint8_t kPageTableDef = 0x02;
inline constexpr std::uint8_t kPageUsageBitmap = 0x05;

/// Data and long-value pages: header size and where the row offsets start.
inline constexpr int kDataRowCountOffset = 12;
inline constexpr int kDataHeaderSize = 14;
/// A row pointer holds the row number in 8 bits.
inline constexpr int kMaxRowsPerPage = 255;
/// The largest row one data page can hold (the page minus its header and one row offset).
inline constexpr int kMaxRowSize = kPageSize - kDataHeaderSize - 2;
/// The smallest row Access writes.
inline constexpr int kMinRowSize = 9;

/// Table definition layout.
inline constexpr int kTdefColumnsOffset = 63;
inline constexpr int kTdefColumnEntrySize = 25;
inline constexpr int kTdefContinuationHeader = 8;
inline constexpr std::uint8_t kTableTypeUser = 0x4e;
inline constexpr std::uint8_t kTableTypeSystem = 0x53;
/// A number Access writes both in the table definition header and in each column entry.
inline constexpr std::uint32_t kTdefStamp = 0x0659;
/// Sort order "General" (0x409) written into each column entry.
inline constexpr std::uint16_t kGeneralSortOrder = 0x0409;

/// Column flags.
inline constexpr std::uint8_t kColumnFixed = 0x01;
inline constexpr std::uint8_t kColumnNullable = 0x02;
inline constexpr std::uint8_t kColumnSystem = 0x10;
inline constexpr std::uint8_t kColumnCompressedUnicode = 0x01; ///< in the second flag byte

/// Memo / long-value reference (12 bytes in the row).
inline constexpr int kLongValueHeaderSize = 12;
inline constexpr std::uint32_t kLongValueInline = 0x80000000u;
inline constexpr std::uint32_t kLongValueSinglePage = 0x40000000u;
/// Long values of at most this many bytes are kept inside the row.
inline constexpr int kMaxInlineLongValue = 64;
/// Payload of one row of a long-value page (single-page values).
inline constexpr int kMaxSinglePageLongValue = kMaxRowSize - 4;
/// Payload of one link of a multi-page chain (4 bytes go to the next pointer).
inline constexpr int kLongValueChunk = kMaxRowSize - 4;
/// Text longer than this many characters is not compressed in long values.
inline constexpr int kMaxCompressedLongText = 1024;

/// Usage maps: one row of 69 bytes, inline bitmap (type 0) or page references (type 1).
inline constexpr int kUsageMapRowSize = 69;
inline constexpr int kInlineMapBits = (kUsageMapRowSize - 5) * 8;
inline constexpr int kReferenceMapPages = (kUsageMapRowSize - 1) / 4;
inline constexpr int kBitmapPageBits = (kPageSize - 4) * 8;

/// Column types as stored in a table definition.
enum class ColumnCode : std::uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Money = 0x05,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
};

inline void put16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

inline void put32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

inline void put64(std::uint8_t *p, std::uint64_t v)
{
    put32(p, std::uint32_t(v));
    put32(p + 4, std::uint32_t(v >> 32));
}

inline void putDouble(std::uint8_t *p, double d)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    put64(p, bits);
}

/// A pointer to a row: page number in the upper 24 bits, row number in the lower 8.
inline std::uint32_t pageRow(std::uint32_t page, int row)
{
    return (page << 8) | std::uint32_t(row & 0xff);
}

} // namespace mdbwriter::jet
