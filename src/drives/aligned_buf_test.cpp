/*
 * Checks that alignedBuf's window is aligned, zeroed and starts inside the first 4096 bytes of its
 * allocation, and that it stays valid after the buffer is moved.
 */
#include "drives/aligned_buf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kel::drives {
namespace {

TEST(AlignedBuf, WindowStartsOnABoundaryInsideItsAllocationAndSurvivesAMove) {
  // One byte, exactly one boundary and 4 MiB cover the smallest, exact-fit and large cases.
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{4 << 20}}) {
    SCOPED_TRACE(size);
    AlignedBuf buffer = alignedBuf(size);
    const std::byte* start = buffer.storage.get();
    ASSERT_EQ(buffer.bytes.size(), size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.bytes.data()) % 4096, 0u);
    // The first boundary, so the window always fits in the extra 4096 bytes.
    EXPECT_GE(buffer.bytes.data(), start);
    EXPECT_LT(buffer.bytes.data(), start + 4096);
    EXPECT_TRUE(std::ranges::all_of(buffer.bytes, [](std::byte b) { return b == std::byte{0}; }));

    // Marking the last byte shows that the moved span still points into the same allocation, which
    // the move did not relocate.
    buffer.bytes.back() = std::byte{0x5A};
    const AlignedBuf moved = std::move(buffer);
    EXPECT_EQ(moved.storage.get(), start);
    EXPECT_EQ(moved.bytes.back(), std::byte{0x5A});
  }
}

}  // namespace
}  // namespace kel::drives
