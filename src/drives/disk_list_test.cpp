/*
 * Checks that update changes only the matching record, and that an unlisted number changes nothing
 * and is not found.
 */
#include "drives/disk_list.h"

#include <gtest/gtest.h>

namespace kel::drives {
namespace {

TEST(DiskList, UpdateChangesOnlyTheKeptRecordOfThatNumber) {
  DiskList list;
  list.store({Disk{.number = 1, .serial = "A"}, Disk{.number = 3, .serial = "B"}});

  list.update(3, [](Disk& disk) { disk.unlocked = true; });
  // Number 7 is not listed, so this call must neither add it nor touch the other records.
  list.update(7, [](Disk& disk) { disk.unlocked = true; });

  EXPECT_FALSE(list.find(1)->unlocked);
  EXPECT_TRUE(list.find(3)->unlocked);
  EXPECT_FALSE(list.find(7).has_value());
}

}  // namespace
}  // namespace kel::drives
