/*
 * Exercises Win32Devices on a temporary file: a write, flush, seek and read round trip, closing on
 * destruction, share mode and access reaching CreateFileW, Windows error codes for missing paths,
 * a control request with empty buffers, and the form of volume names. The fixture builds a fresh
 * file name from eight bytes of secureRandom so that runs do not collide, and deletes the file
 * after each test.
 */
#include "platform/win32/devices.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <winioctl.h>

#include <array>
#include <cstring>

#include "platform/win32/host.h"
#include "platform/win32/utf16.h"
#include "platform/win_errors.h"

namespace kel::platform::win32 {
namespace {

constexpr OpenMode kCreateReadWrite{0xC0000000, 3, CREATE_ALWAYS, 0};
constexpr OpenMode kOpenRead{0x80000000, 3, OPEN_EXISTING, 0};

std::span<const std::byte> bytesOf(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

std::string textOf(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A file of its own in the temporary folder, removed afterwards.
class Win32DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::array<std::byte, 8> random;
    Win32Host().secureRandom(random);
    std::uint64_t tag = 0;
    // The eight random bytes become a 64-bit number, written in decimal into the file name.
    std::memcpy(&tag, random.data(), sizeof(tag));
    m_path = Win32Host().tempFolder() + "kel-devices-" + std::to_string(tag) + ".bin";
  }
  void TearDown() override { DeleteFileW(toUtf16(m_path).c_str()); }

  Win32Devices m_devices;
  std::string m_path;
};

TEST_F(Win32DevicesTest, WritesSeeksReadsAndFlushesAFile) {
  auto created = m_devices.open(m_path, kCreateReadWrite);
  ASSERT_TRUE(created) << created.error().message;
  // The reference stays valid while created lives, which is the rest of the test.
  Handle& file = **created;
  const std::string_view text = "the first sector of a drive";
  auto written = file.write(bytesOf(text));
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(*written, text.size());
  ASSERT_TRUE(file.flush());

  ASSERT_TRUE(file.seek(4));
  std::array<std::byte, 5> word;
  auto read = file.read(word);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, word.size());
  EXPECT_EQ(textOf(word), "first");

  // Seeking to the file's length and reading there gives success with zero bytes, which is how the
  // end shows.
  ASSERT_TRUE(file.seek(text.size()));
  auto atEnd = file.read(word);
  ASSERT_TRUE(atEnd);
  EXPECT_EQ(*atEnd, 0u);
}

TEST_F(Win32DevicesTest, TheHandleIsClosedWhenDestroyed) {
  // The returned Result is a temporary, so its handle closes at the end of this statement, before
  // the next open.
  ASSERT_TRUE(m_devices.open(m_path, kCreateReadWrite));
  // Sharing nothing succeeds only when no other handle to the file is open.
  EXPECT_TRUE(m_devices.open(m_path, OpenMode{0x80000000, 0, OPEN_EXISTING, 0}));
}

TEST_F(Win32DevicesTest, TheShareModeReachesWindows) {
  // This handle shares nothing and stays open for the whole test, so the read-only open must fail
  // with a sharing violation.
  auto first = m_devices.open(m_path, OpenMode{0xC0000000, 0, CREATE_ALWAYS, 0});
  ASSERT_TRUE(first);
  auto second = m_devices.open(m_path, kOpenRead);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, kel::win::kErrorSharingViolation);
}

TEST_F(Win32DevicesTest, AFileOpenedForReadingRefusesWrites) {
  // This handle closes at once; the file only has to exist for the read-only open.
  ASSERT_TRUE(m_devices.open(m_path, kCreateReadWrite));
  auto file = m_devices.open(m_path, kOpenRead);
  ASSERT_TRUE(file);
  auto written = (*file)->write(bytesOf("x"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, kel::win::kErrorAccessDenied);
  EXPECT_FALSE(written.error().message.empty());
}

TEST_F(Win32DevicesTest, OpeningWhatIsNotThereGivesTheWindowsCode) {
  const struct {
    const char* name;
    std::string path;
    std::uint32_t code;
  } cases[] = {
      {"missing file", m_path, kel::win::kErrorFileNotFound},
      {"missing folder", Win32Host().tempFolder() + "kel-no-such-folder\\file.bin",
       kel::win::kErrorPathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = m_devices.open(c.path, kOpenRead);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().code, c.code);
  }
}

TEST_F(Win32DevicesTest, AControlRequestWithoutBuffersPassesNullPointers) {
  auto file = m_devices.open(m_path, kCreateReadWrite);
  ASSERT_TRUE(file);
  // FSCTL_SET_SPARSE takes no input and gives no output.
  auto answered = (*file)->control(FSCTL_SET_SPARSE, {}, {});
  ASSERT_TRUE(answered) << answered.error().message;
  EXPECT_EQ(*answered, 0u);
}

TEST(Win32Devices, VolumeNamesAreGuidPathsWithTheTrailingBackslash) {
  Win32Devices devices;
  auto names = devices.volumeNames();
  ASSERT_TRUE(names) << names.error().message;
  ASSERT_FALSE(names->empty());
  for (const std::string& name : *names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(name.starts_with("\\\\?\\Volume{"));
    EXPECT_TRUE(name.ends_with("}\\"));
  }
}

}  // namespace
}  // namespace kel::platform::win32
