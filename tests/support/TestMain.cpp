/*
 * Initialises Google Test, runs every test inside the sandbox, then removes it.
 */
#include <gtest/gtest.h>

#include "support/TestFolders.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  velmora::test::SetUpSandbox();
  const int rc = RUN_ALL_TESTS();
  velmora::test::TearDownSandbox();
  return rc;
}
