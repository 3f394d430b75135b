/*
 * Checks the drive request rules against a drive list that holds only a drive 0. Each body or
 * query value must be accepted or refused with one exact message, and every refusal must leave a
 * 400 answer. Drive 0 must be refused when the list lacks it. checkFingerprint must reject a
 * fingerprint that differs only in letter case, with a message that names the listed drive.
 */
#include "app/disk_request.h"

#include <gtest/gtest.h>

#include "jobs/fingerprint.h"

namespace kel::app {
namespace {

// The fingerprint of this drive is number|serial|size|model. The accepted drive 0 case sends
// exactly that, and the case that writes the model in capitals is refused, so the comparison keeps
// letter case.
void storeDiskZero(drives::DiskList& list) {
  drives::Disk zero;
  zero.number = 0;
  zero.serial = "S4EWNX0R123456";
  zero.size = 500107862016;
  zero.model = "Samsung SSD 980 PRO 500GB";
  list.store({zero});
}

TEST(DecodeDiskReq, RefusesBeforeAnythingIsDone) {
  drives::DiskList disks;
  storeDiskZero(disks);
  struct Case {
    const char* body;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {R"({"disk": 3})", nullptr},
      {R"({"disk": 255, "extra": [1]})", nullptr},
      {R"({"disk": "3"})", kInvalidDrive},
      {R"({"disk": 3.5})", kInvalidDrive},
      {R"({"disk": -1})", kInvalidDrive},
      {R"({"disk": 256})", kInvalidDrive},
      {R"({"disk": 3e2})", kInvalidDrive},
      {R"({"disk": true})", kInvalidDrive},
      {R"({})", kNoDrive},
      {R"({"disk": null})", kNoDrive},
      {"", kMalformed},
      {"[3]", kMalformed},
      {R"({"disk": 3,)", kMalformed},
      {R"({"disk": 0})", kDiskZeroNeedsSelection},
      {R"({"disk": 0, "fp": ""})", kDiskZeroNeedsSelection},
      {R"({"disk": 0, "fp": "0|S4EWNX0R123456|500107862016|SAMSUNG SSD 980 PRO 500GB"})",
       kDiskZeroNeedsSelection},
      {R"({"disk": 0, "fp": "2|OTHER|1|Other"})", kDiskZeroNeedsSelection},
      {R"({"disk": 0, "fp": "0|S4EWNX0R123456|500107862016|Samsung SSD 980 PRO 500GB"})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    httplib::Request request;
    request.body = c.body;
    httplib::Response response;
    const auto decoded = decodeDiskReq(request, response, disks);
    if (!c.error) {
      ASSERT_TRUE(decoded);
      // The decoded number must equal the body's own `disk`, which shows that the whole body is
      // passed on.
      EXPECT_EQ(decoded->body["disk"], decoded->disk);
      continue;
    }
    ASSERT_FALSE(decoded);
    EXPECT_EQ(response.status, 400);
    // The answer body must be exactly {"error": message} and nothing more.
    EXPECT_EQ(nlohmann::json::parse(response.body), nlohmann::json({{"error", c.error}}));
  }
}

TEST(DecodeDiskReq, DiskZeroIsRefusedWhenTheListDoesNotHaveIt) {
  httplib::Request request;
  request.body = R"({"disk": 0, "fp": "0|S|1|M"})";
  httplib::Response response;
  // With an empty list there is no drive 0 to compare against, so even a well-formed fingerprint
  // is refused.
  EXPECT_FALSE(decodeDiskReq(request, response, drives::DiskList{}));
  EXPECT_EQ(nlohmann::json::parse(response.body)["error"], kDiskZeroNeedsSelection);
}

TEST(DiskFromQuery, NumbersFromTheQuery) {
  struct Case {
    const char* value;  // nullptr: no key
    std::optional<int> disk;
    const char* error;
  } cases[] = {{"7", 7, nullptr},      {" 12 ", 12, nullptr},   {nullptr, {}, kNoDrive},
               {"", {}, kNoDrive},     {"x", {}, kInvalidDrive}, {"300", {}, kInvalidDrive},
               {"0012", 12, nullptr}, {"99999999999", {}, kInvalidDrive}};
  // Padding and leading zeros are accepted, so " 12 " and "0012" both give 12. Eleven digits are
  // refused as invalid before any conversion.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(none)");
    httplib::Request request;
    if (c.value) request.params.emplace("disk", c.value);
    const auto disk = diskFromQuery(request);
    if (c.disk) {
      ASSERT_TRUE(disk) << disk.error().message;
      EXPECT_EQ(*disk, *c.disk);
    } else {
      ASSERT_FALSE(disk);
      EXPECT_EQ(disk.error().message, c.error);
    }
  }
}

TEST(CheckFingerprint, NamesTheDriveNowAtThatNumber) {
  drives::Disk listed;
  listed.number = 2;
  listed.serial = "WD-1";
  listed.size = 2000398934016;
  listed.model = "WDC WD20EZRZ";
  EXPECT_TRUE(jobs::checkFingerprint("2|WD-1|2000398934016|WDC WD20EZRZ", listed));
  // Only the case of the serial differs, and that alone fails the check.
  const auto changed = jobs::checkFingerprint("2|wd-1|2000398934016|WDC WD20EZRZ", listed);
  ASSERT_FALSE(changed);
  // The message gives the number and model now listed and the size in decimal terabytes, so
  // 2000398934016 bytes shows as 2.00 TB.
  EXPECT_EQ(changed.error().message,
            "The drive list changed since this screen was drawn (Windows disk 2 is now WDC "
            "WD20EZRZ, 2.00 TB). Refresh and check you have the right drive.");
}

}  // namespace
}  // namespace kel::app
